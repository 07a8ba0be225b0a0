# Runs "stirwen-gedcom export" on a tree made by "stirwen-gedcom import" and
# compares what it wrote after the HEAD record (whose date, time and version
# change) with the expected file, byte for byte; or, without a tree, checks the
# exit status of a failed or wrong call.
#   -DTOOL= -DWORK= -DEXIT= [-DGED= -DEXPECTED= -DSET=]
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/boom")
if(GED)
  execute_process(COMMAND "${TOOL}" import "${GED}" "${WORK}/boom/Familie.stwf"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "import: exit ${rc}:\n${out}${err}")
  endif()
endif()
# The golden files hold every person: the privacy filter is left out.
set(options --no-privacy)
if(NOT "${SET}" STREQUAL "")
  list(APPEND options --set ${SET})
endif()
execute_process(COMMAND "${TOOL}" export "${WORK}/boom/Familie.stwf" "${WORK}/uit/export.ged" ${options}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "${EXIT}")
  message(FATAL_ERROR "export: exit ${rc}, expected ${EXIT}:\n${out}${err}")
endif()
if(NOT EXPECTED)
  if(EXISTS "${WORK}/uit/export.ged")
    message(FATAL_ERROR "a file was written:\n${out}${err}")
  endif()
  return()
endif()
# The bytes from the first record after HEAD on.
function(after_head file var)
  file(READ "${file}" hex HEX)
  string(FIND "${hex}" "0d0a3020" at)
  if(at LESS 0)
    message(FATAL_ERROR "no record after HEAD in ${file}")
  endif()
  string(SUBSTRING "${hex}" ${at} -1 rest)
  set(${var} "${rest}" PARENT_SCOPE)
endfunction()
after_head("${WORK}/uit/export.ged" got)
after_head("${EXPECTED}" want)
if(NOT got STREQUAL want)
  file(READ "${WORK}/uit/export.ged" text)
  message(FATAL_ERROR "the export differs from ${EXPECTED}:\n${text}")
endif()

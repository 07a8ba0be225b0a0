# Runs "stirwen-gedcom import" on one file into a fresh folder and checks its
# exit status, a message in its output, and what it left: the tree or nothing,
# never a working folder or a build folder.
#   -DTOOL= -DGED= -DWORK= -DEXIT= -DMESSAGE= -DTREE=0|1 [-DOPTIONS=--tel]
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/doel")
execute_process(COMMAND "${TOOL}" import "${GED}" "${WORK}/doel/Familie.stwf" ${OPTIONS}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(NOT rc STREQUAL "${EXIT}")
  message(FATAL_ERROR "exit ${rc}, expected ${EXIT}:\n${all}")
endif()
string(FIND "${all}" "${MESSAGE}" at)
if(at LESS 0)
  message(FATAL_ERROR "no \"${MESSAGE}\" in:\n${all}")
endif()
if(TREE AND NOT EXISTS "${WORK}/doel/Familie.stwf")
  message(FATAL_ERROR "no tree made:\n${all}")
endif()
if(NOT TREE AND EXISTS "${WORK}/doel/Familie.stwf")
  message(FATAL_ERROR "a tree was made:\n${all}")
endif()
file(GLOB left LIST_DIRECTORIES true RELATIVE "${WORK}/doel" "${WORK}/doel/*" "${WORK}/doel/.*")
list(FILTER left INCLUDE REGEX "(_0x5C3E1350_|^\\.stirwen-import\\.)")
if(left)
  message(FATAL_ERROR "left behind: ${left}")
endif()

# Helpers that turn each source folder into a library and each test folder
# into one GoogleTest binary. Sources are found by glob so that a new file
# needs no edit here.

set(STW_FOLDER_LIBS "" CACHE INTERNAL "")

function(stw_folder name)
  cmake_parse_arguments(F "" "" "USES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp ${CMAKE_SOURCE_DIR}/src/${name}/*.h)
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp)
  endif()
  add_library(stw_${name} STATIC ${srcs})
  target_link_libraries(stw_${name} PUBLIC stw_options)
  foreach(dep IN LISTS F_USES)
    target_link_libraries(stw_${name} PUBLIC stw_${dep})
  endforeach()
  target_precompile_headers(stw_${name} REUSE_FROM stw_pch)
  set(STW_FOLDER_LIBS ${STW_FOLDER_LIBS} stw_${name} CACHE INTERNAL "")
endfunction()

# One test binary per folder under tests/ (except support), linked with the
# library of the source folder of the same name.
function(stw_folder_tests)
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
  foreach(dir IN LISTS dirs)
    get_filename_component(name ${dir} NAME)
    if(NOT IS_DIRECTORY ${dir} OR name STREQUAL "support" OR name STREQUAL "asan")
      continue()
    endif()
    file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    if(NOT srcs)
      continue()
    endif()
    add_executable(test_${name} ${srcs})
    if(TARGET stw_${name})
      target_link_libraries(test_${name} PRIVATE stw_${name})
    else()
      target_link_libraries(test_${name} PRIVATE stirwen_core)
    endif()
    target_link_libraries(test_${name} PRIVATE stw_testsupport)
    target_precompile_headers(test_${name} REUSE_FROM stw_pch)
    gtest_discover_tests(test_${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;STIRWEN_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
                 TIMEOUT 600)
  endforeach()
endfunction()

# A randomized test of a reader of outside files (damaged tree members, GEDCOM,
# archives, templates), built with AddressSanitizer and UBSan. The reader's own
# sources are compiled into the test with the sanitizers; the rest of the program
# is linked as usual. Such tests carry the CTest label "asan".
#   stw_asan_test(fuzz_txtfile SOURCES tests/asan/TxtFileFuzz.cpp src/store/TxtFile.cpp USES store)
function(stw_asan_test name)
  cmake_parse_arguments(A "" "" "SOURCES;USES" ${ARGN})
  list(TRANSFORM A_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
  add_executable(${name} ${A_SOURCES})
  set(flags -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_compile_options(${name} PRIVATE ${flags})
  target_link_options(${name} PRIVATE -fsanitize=address,undefined)
  foreach(dep IN LISTS A_USES)
    target_link_libraries(${name} PRIVATE stw_${dep})
  endforeach()
  target_link_libraries(${name} PRIVATE stw_testsupport)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS asan
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1;STIRWEN_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
               TIMEOUT 600)
endfunction()

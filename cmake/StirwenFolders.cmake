# Helpers that turn each source folder into a library and each test folder
# into one GoogleTest binary. Sources are found by glob so that a new file
# needs no edit here.

set(STW_FOLDER_LIBS "" CACHE INTERNAL "")

# stw_folder(name [USES folder...] [QT module...])
# A library of src/<name>/ (sub-folders included) that uses the named folders
# and Qt modules. Qt Core is always there. A library that does not name Gui or
# Widgets finds a header in their place that stops the build, so nothing below
# the window layer can reach a window by accident.
function(stw_folder name)
  cmake_parse_arguments(F "" "" "USES;QT" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp ${CMAKE_SOURCE_DIR}/src/${name}/*.h)
  # A folder's main.cpp is an executable's entry, never part of its library, and
  # a module/ sub-folder is a module of its own, loaded at run time.
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  list(FILTER srcs EXCLUDE REGEX "/module/")
  add_library(stw_${name} STATIC ${srcs})
  target_link_libraries(stw_${name} PUBLIC stw_options Qt6::Core)
  foreach(module IN LISTS F_QT)
    target_link_libraries(stw_${name} PUBLIC Qt6::${module})
  endforeach()
  foreach(dep IN LISTS F_USES)
    target_link_libraries(stw_${name} PUBLIC stw_${dep})
  endforeach()
  if(NOT "Widgets" IN_LIST F_QT)
    target_include_directories(stw_${name} BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/cmake/layer-guard/no-widgets)
  endif()
  if(NOT "Gui" IN_LIST F_QT)
    target_include_directories(stw_${name} BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/cmake/layer-guard/no-gui)
  endif()
  if("Widgets" IN_LIST F_QT)
    target_precompile_headers(stw_${name} REUSE_FROM stw_pch_ui)
  elseif(NOT F_QT)
    target_precompile_headers(stw_${name} REUSE_FROM stw_pch_core)
  else()
    target_precompile_headers(stw_${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch_core.h)
  endif()
  set(STW_FOLDER_LIBS ${STW_FOLDER_LIBS} stw_${name} CACHE INTERNAL "")
endfunction()

# The environment of every test a test binary holds, set once its tests are
# discovered. An ENVIRONMENT list handed through gtest_discover_tests reaches
# CTest split into separate arguments, so only its first variable arrived; this
# sets the whole list from a file CTest reads after the discovered tests.
#   stw_test_environment(test_store QT_QPA_PLATFORM=offscreen STIRWEN_SOURCE_DIR=/src)
function(stw_test_environment target)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake")
  file(GENERATE OUTPUT "${file}" CONTENT
    "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT \"${ARGN}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()

# One test binary per folder under tests/ (except support and asan), linked with
# the library of the source folder of the same name. A folder's shared fixtures
# (*Support.cpp, *Fixture.cpp) form a small library of their own, which the
# tests of another folder can use: set(STW_TEST_USES_<folder> <folder>...).
function(stw_folder_tests)
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
  set(names "")
  foreach(dir IN LISTS dirs)
    get_filename_component(name ${dir} NAME)
    if(NOT IS_DIRECTORY ${dir} OR name STREQUAL "support" OR name STREQUAL "asan")
      continue()
    endif()
    file(GLOB support CONFIGURE_DEPENDS ${dir}/*Support.cpp ${dir}/*Fixture.cpp)
    if(support)
      add_library(stw_testsupport_${name} STATIC ${support})
      target_link_libraries(stw_testsupport_${name} PUBLIC stw_testsupport)
      if(TARGET stw_${name})
        target_link_libraries(stw_testsupport_${name} PUBLIC stw_${name})
      endif()
      target_precompile_headers(stw_testsupport_${name} REUSE_FROM stw_pch_test)
    endif()
    list(APPEND names ${name})
  endforeach()

  foreach(name IN LISTS names)
    set(dir ${CMAKE_SOURCE_DIR}/tests/${name})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(FILTER srcs EXCLUDE REGEX "(Support|Fixture)\\.cpp$")
    if(NOT srcs)
      continue()
    endif()
    add_executable(test_${name} ${srcs})
    if(TARGET stw_${name})
      target_link_libraries(test_${name} PRIVATE stw_${name})
    endif()
    foreach(used IN ITEMS ${name} ${STW_TEST_USES_${name}})
      if(TARGET stw_testsupport_${used})
        target_link_libraries(test_${name} PRIVATE stw_testsupport_${used})
      endif()
    endforeach()
    target_link_libraries(test_${name} PRIVATE stw_testsupport ${STW_TEST_LIBS_${name}})
    target_precompile_headers(test_${name} REUSE_FROM stw_pch_test)
    # The GEDCOM tests of these folders import the committed fixture files, and
    # the import refuses a file another process has open: they run one at a time.
    set(lock)
    if(name STREQUAL "gedcom" OR name STREQUAL "ui")
      set(lock RESOURCE_LOCK gedcom_fixtures)
    endif()
    gtest_discover_tests(test_${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 600 ${lock})
    stw_test_environment(test_${name} QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
      STIRWEN_SOURCE_DIR=${CMAKE_SOURCE_DIR})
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
  # Some of these binaries run tests of a folder's own binary: the prefix keeps
  # their names, labels and environment apart.
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS asan TIMEOUT 600)
  stw_test_environment(${name} QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    UBSAN_OPTIONS=print_stacktrace=1 STIRWEN_SOURCE_DIR=${CMAKE_SOURCE_DIR})
endfunction()

# A test of code that runs on worker threads, built with ThreadSanitizer. As with
# stw_asan_test, only the named sources (the threads' own code and the test) are
# compiled with the sanitizer; the rest of the program is linked as usual. Such
# tests carry the CTest label "tsan".
#   stw_tsan_test(tsan_quarn SOURCES tests/online/QuarnTest.cpp src/online/Quarn.cpp USES online)
function(stw_tsan_test name)
  cmake_parse_arguments(T "" "" "SOURCES;USES" ${ARGN})
  list(TRANSFORM T_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
  add_executable(${name} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/asan/TsanStandaard.cpp)
  target_compile_definitions(${name} PRIVATE STW_TSAN_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/tests/asan/tsan.supp")
  target_compile_options(${name} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(${name} PRIVATE -fsanitize=thread)
  foreach(dep IN LISTS T_USES)
    target_link_libraries(${name} PRIVATE stw_${dep})
  endforeach()
  target_link_libraries(${name} PRIVATE stw_testsupport)
  # The tests also run in their folder's own binary: the prefix tells them apart.
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS tsan
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 600)
endfunction()

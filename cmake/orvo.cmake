# Shared build helpers.

find_package(GTest REQUIRED)
include(GoogleTest)

# orvo_add_test_suite(<name> LIBS <libs...> [DIR <tests dir>])
# One test executable per folder of tests; every *.cpp under it is a test source.
# Its main is the suite main of testkit/test_main.cpp (orvo_test_main), which
# sets SQLite up before any test runs; a folder with a main of its own keeps
# it (the archive's main is then not linked) and calls StartSqlite() itself.
function(orvo_add_test_suite name)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  if(NOT ORVO_BUILD_TESTS)
    return()
  endif()
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  add_executable(${name} ${test_sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} orvo_test_main GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE ORVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             ORVO_PROGRAM_DIR="${ORVO_PROGRAM_DIR}"
                                             ORVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# orvo_add_test_suites(<prefix> LIBS <libs...>)
# One test executable per subfolder of ./tests (tests/json -> <prefix>_json_tests),
# so a suite under construction never blocks the others from building.
function(orvo_add_test_suites prefix)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB subdirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*)
  foreach(dir ${subdirs})
    if(IS_DIRECTORY ${dir})
      get_filename_component(sub ${dir} NAME)
      file(GLOB_RECURSE probe CONFIGURE_DEPENDS ${dir}/*.cpp)
      if(probe)
        orvo_add_test_suite(${prefix}_${sub}_tests LIBS ${ARG_LIBS} DIR ${dir})
      endif()
    endif()
  endforeach()
endfunction()

# orvo_add_plugin(<code> SOURCES <files...> [TEST_ONLY])
# Builds the module package Plug_<code> into the program folder and records
# it in the program folder's registry, so a built program folder loads every
# plug-in at start. TEST_ONLY packages go to the tests' own folder instead.
function(orvo_add_plugin code)
  cmake_parse_arguments(ARG "TEST_ONLY" "" "SOURCES" ${ARGN})
  set(target Plug_${code})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ORVO_Base)
  if(ARG_TEST_ONLY)
    orvo_core_plugin_properties(${target})
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testplugins)
  else()
    orvo_core_plugin(${target})
  endif()
endfunction()

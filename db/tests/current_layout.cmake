# cmake -DBUILT=<built layout> -DKEPT=<db/current.sql> -DBUILD_DIR=<build tree> -P current_layout.cmake
#
# Fails when the layout the build printed for the delivered book is not the
# one the repository keeps in db/current.sql, showing the difference and
# how to write the new layout there once it is the change meant.
cmake_minimum_required(VERSION 3.20)
if(NOT EXISTS "${BUILT}")
  message(FATAL_ERROR "${BUILT} is missing: build the target delivered_db first")
endif()
if(NOT EXISTS "${KEPT}")
  message(FATAL_ERROR "${KEPT} is missing: write it with `cmake --build ${BUILD_DIR} --target current_layout`")
endif()
file(READ "${BUILT}" built)
file(READ "${KEPT}" kept)
if(built STREQUAL kept)
  return()
endif()
find_program(DIFF diff)
if(DIFF)
  execute_process(COMMAND ${DIFF} -u "${KEPT}" "${BUILT}" OUTPUT_VARIABLE difference)
  string(LENGTH "${difference}" length)
  if(length GREATER 20000)
    string(SUBSTRING "${difference}" 0 20000 difference)
    string(APPEND difference "\n... (the rest left out)\n")
  endif()
  message("${difference}")
endif()
message(FATAL_ERROR
  "db/current.sql is not the layout the steps build (above: what the build has, against the file).\n"
  "Once the change is the one meant, write it there with\n"
  "  cmake --build ${BUILD_DIR} --target current_layout\n"
  "and commit db/current.sql with the step that changes the layout.")

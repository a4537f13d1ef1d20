# Checks that every source file under tests/ is built: cmake -DBUILT=<file> -DTESTS_DIR=<tests>
# -P check_test_sources.cmake. BUILT lists, one a line, the files the source lists of
# tests/CMakeLists.txt and tests/support/CMakeLists.txt name; a file on disk that none names would
# never run, and is reported.
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${BUILT} built)
file(GLOB_RECURSE on_disk ${TESTS_DIR}/*.cpp)
set(missing "")
foreach(file IN LISTS on_disk)
  if(NOT file IN_LIST built)
    file(RELATIVE_PATH shown ${TESTS_DIR} ${file})
    string(APPEND missing "\n  tests/${shown}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "in no source list of tests/CMakeLists.txt or tests/support/CMakeLists.txt, "
                      "so never built:${missing}")
endif()

# zelt_add_suite_tests(<target> [WORKING_DIRECTORY <dir>])
#
# Registers one ctest test per GoogleTest suite of <target> (named after the suite, run with
# --gtest_filter=<Suite>.*), found when ctest starts, as gtest_discover_tests does per test.
# A sanitizer build's test executable takes a second or more just to start (its instrumented
# globals), and starting it once per test cost more than the tests themselves.
#
# A suite whose tests all skip themselves shows as skipped: the executable ends with
# ZELT_TEST_SKIPPED_EXIT_CODE when no test passed, none failed and some skipped.
set(ZELT_SUITE_TESTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ZeltSuiteTestsList.cmake)

function(zelt_add_suite_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "WORKING_DIRECTORY" "")
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites)
  set(exe $<TARGET_FILE:${target}>)
  # Listing again only when the executable changed since the last list.
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT
"if(EXISTS \"${exe}\")
  if(NOT EXISTS \"${base}_tests.cmake\" OR NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"${exe}\")
    execute_process(COMMAND \"${CMAKE_COMMAND}\" -DEXECUTABLE=${exe}
      \"-DWORKING_DIRECTORY=${arg_WORKING_DIRECTORY}\" -DOUTPUT=${base}_tests.cmake
      -P \"${ZELT_SUITE_TESTS_SCRIPT}\" RESULT_VARIABLE listed)
    if(NOT listed EQUAL 0)
      message(FATAL_ERROR \"Could not list the test suites of ${exe}\")
    endif()
  endif()
  include(\"${base}_tests.cmake\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# zelt_add_suite_tests(<target> [WORKING_DIRECTORY <dir>])
#
# Registers <target>'s GoogleTest suites with ctest, found when ctest starts as
# gtest_discover_tests finds tests: one ctest test per ZELT_SUITES_PER_TEST suites in listing
# order, named "<target> <first suite>..<last suite>", run with --gtest_filter=<Suite>.*:...,
# and labelled with each of its suites (`ctest -L <Suite>` runs the test that holds a suite).
# A sanitizer build's executable takes about half a second of CPU to start (its instrumented
# globals) and an application suite as much again for its QApplication and fonts: started once
# per suite, the starts cost more than the tests themselves.
#
# A test whose tests all skip themselves shows as skipped: the executable ends with
# ZELT_TEST_SKIPPED_EXIT_CODE when no test passed, none failed and some skipped.
set(ZELT_SUITES_PER_TEST 12 CACHE STRING "GoogleTest suites run by one ctest test")
set(ZELT_SUITE_TESTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ZeltSuiteTestsList.cmake)

function(zelt_add_suite_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "WORKING_DIRECTORY" "")
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites)
  set(exe $<TARGET_FILE:${target}>)
  # Listing again only when the executable, this file (the suites per test) or the listing
  # script changed since the last list.
  set(list ${base}_tests.cmake)
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT
"if(EXISTS \"${exe}\")
  if(NOT EXISTS \"${list}\" OR NOT \"${list}\" IS_NEWER_THAN \"${exe}\"
     OR NOT \"${list}\" IS_NEWER_THAN \"${base}_include.cmake\"
     OR NOT \"${list}\" IS_NEWER_THAN \"${ZELT_SUITE_TESTS_SCRIPT}\")
    execute_process(COMMAND \"${CMAKE_COMMAND}\" -DEXECUTABLE=${exe}
      \"-DWORKING_DIRECTORY=${arg_WORKING_DIRECTORY}\" -DSUITES_PER_TEST=${ZELT_SUITES_PER_TEST}
      -DOUTPUT=${list}
      -P \"${ZELT_SUITE_TESTS_SCRIPT}\" RESULT_VARIABLE listed)
    if(NOT listed EQUAL 0)
      message(FATAL_ERROR \"Could not list the test suites of ${exe}\")
    endif()
  endif()
  include(\"${list}\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# Writes the ctest file of one test executable: one test per GoogleTest suite. Run by ctest
# (through zelt_add_suite_tests) with -DEXECUTABLE=... -DWORKING_DIRECTORY=... -DOUTPUT=...
cmake_minimum_required(VERSION 3.25)

# A loaded machine can take many seconds to start a sanitizer build's executable.
execute_process(COMMAND ${EXECUTABLE} --gtest_list_tests
  WORKING_DIRECTORY ${WORKING_DIRECTORY}
  TIMEOUT 120
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

# Suite lines start in the first column and end with "." (typed and parameterised suites add
# a comment after it); test lines are indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    set(suite ${CMAKE_MATCH_1})
    string(REGEX REPLACE "^DISABLED_" "" name "${suite}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
      " ENVIRONMENT ZELT_TEST_SKIPPED_EXIT_CODE=77 SKIP_RETURN_CODE 77)\n")
  endif()
endforeach()
if(script STREQUAL "")
  message(FATAL_ERROR "${EXECUTABLE} lists no tests")
endif()
file(WRITE ${OUTPUT} "${script}")

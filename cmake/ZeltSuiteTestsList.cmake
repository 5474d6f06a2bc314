# Writes the ctest file of one test executable: one test per SUITES_PER_TEST GoogleTest suites.
# Run by ctest (through zelt_add_suite_tests) with -DEXECUTABLE=... -DWORKING_DIRECTORY=...
# -DSUITES_PER_TEST=... -DOUTPUT=...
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
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    list(APPEND suites ${CMAKE_MATCH_1})
  endif()
endforeach()
if(NOT suites)
  message(FATAL_ERROR "${EXECUTABLE} lists no tests")
endif()

# One test per SUITES_PER_TEST suites, in listing order, named after the executable and its
# first and last suite and labelled with every suite's name (ctest -L <Suite> runs it).
get_filename_component(program ${EXECUTABLE} NAME)
list(LENGTH suites count)
set(script "")
set(start 0)
while(start LESS count)
  math(EXPR stop "${start} + ${SUITES_PER_TEST}")
  if(stop GREATER count)
    set(stop ${count})
  endif()
  math(EXPR length "${stop} - ${start}")
  list(SUBLIST suites ${start} ${length} chunk)
  list(TRANSFORM chunk REPLACE "^DISABLED_" "" OUTPUT_VARIABLE labels)
  list(GET labels 0 first)
  list(GET labels -1 last)
  if(length EQUAL 1)
    set(name "${program} ${first}")
  else()
    set(name "${program} ${first}..${last}")
  endif()
  list(TRANSFORM chunk APPEND ".*" OUTPUT_VARIABLE patterns)
  string(JOIN ":" filter ${patterns})
  string(APPEND script
    "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " LABELS [==[${labels}]==] ENVIRONMENT ZELT_TEST_SKIPPED_EXIT_CODE=77 SKIP_RETURN_CODE 77)\n")
  set(start ${stop})
endwhile()
# Written beside and renamed into place: several ctest runs in one build folder (scripts/stress-tests)
# may list at once, and one that reads a half-written list runs only part of the tests.
string(RANDOM LENGTH 12 unique)
file(WRITE "${OUTPUT}.${unique}" "${script}")
file(RENAME "${OUTPUT}.${unique}" "${OUTPUT}")

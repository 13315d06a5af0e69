# Turns the GoogleTest suite's list of tests into CTest tests (cmake -P, after each link):
# one CTest test for each plain suite, all its tests in one process, since starting the
# program's libraries again for every small test costs more than the test; and one for each
# test of a parameterised suite ("Prefix/Suite.Test/Param"), whose runs are the long ones and
# run in parallel that way.
#
#   cmake -D EXECUTABLE=... -D OUTPUT=... -D LABEL=... -P gtest_ctest.cmake
execute_process(COMMAND ${EXECUTABLE} --gtest_list_tests OUTPUT_VARIABLE listing
                RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${status}): ${listing}")
endif()

set(script "")
# The parameters' descriptions ("  # GetParam() = ...") go first: they may hold anything.
string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite ${CMAKE_MATCH_1})
    string(FIND "${suite}" "/" slash)
    if(slash EQUAL -1)
      string(APPEND script
             "add_test([==[${suite}]==] ${EXECUTABLE} [==[--gtest_filter=${suite}.*]==])\n"
             "set_tests_properties([==[${suite}]==] PROPERTIES LABELS ${LABEL})\n")
    endif()
  elseif(line MATCHES "^  ([^ ]+)" AND NOT slash EQUAL -1)
    set(test "${suite}.${CMAKE_MATCH_1}")
    string(APPEND script
           "add_test([==[${test}]==] ${EXECUTABLE} [==[--gtest_filter=${test}]==])\n"
           "set_tests_properties([==[${test}]==] PROPERTIES LABELS ${LABEL}"
           " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${script}")

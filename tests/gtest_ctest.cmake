# Turns the GoogleTest suite's list of tests into CTest tests (cmake -P, after each link).
# Starting the program's libraries again for every small test costs more than the test, so a
# plain suite's tests run a few to a process: one CTest test for each CHUNK of them, in the
# suite's order ("Suite" when one is enough, else "Suite.1-of-3"...), so that a suite of
# slow tests still runs in parallel. The names hold no blank: CTest's record of each test's
# time, by which it starts the longest first, cannot read a name with one. Each test of a parameterised suite
# ("Prefix/Suite.Test/Param"), whose runs are the long ones, is a CTest test of its own.
#
#   cmake -D EXECUTABLE=... -D OUTPUT=... -D LABEL=... [-D CHUNK=4] -P gtest_ctest.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT CHUNK)
  set(CHUNK 4)
endif()
execute_process(COMMAND ${EXECUTABLE} --gtest_list_tests OUTPUT_VARIABLE listing
                RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${status}): ${listing}")
endif()

set(script "")
# One CTest test running the tests named in filter. A test of its own that GoogleTest skips
# shows as skipped; in a chunk it does not (a skip pattern there could hide a failure).
macro(add_one name filter alone)
  string(APPEND script
         "add_test([==[${name}]==] ${EXECUTABLE} [==[--gtest_filter=${filter}]==])\n"
         "set_tests_properties([==[${name}]==] PROPERTIES LABELS ${LABEL})\n")
  if(${alone})
    string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES"
           " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
  endif()
endmacro()
# The plain suite gathered in `tests`, a chunk to a CTest test.
macro(flush_suite)
  list(LENGTH tests count)
  if(count GREATER 0)
    math(EXPR chunks "(${count} + ${CHUNK} - 1) / ${CHUNK}")
    foreach(chunk RANGE 1 ${chunks})
      math(EXPR first "(${chunk} - 1) * ${CHUNK}")
      list(SUBLIST tests ${first} ${CHUNK} part)
      list(TRANSFORM part PREPEND "${suite}.")
      list(JOIN part ":" filter)
      if(chunks EQUAL 1)
        add_one("${suite}" "${filter}" FALSE)
      else()
        add_one("${suite}.${chunk}-of-${chunks}" "${filter}" FALSE)
      endif()
    endforeach()
  endif()
  set(tests "")
endmacro()

# The parameters' descriptions ("  # GetParam() = ...") go first: they may hold anything.
string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(tests "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ].*)\\.$")
    flush_suite()
    set(suite ${CMAKE_MATCH_1})
    string(FIND "${suite}" "/" slash)
  elseif(line MATCHES "^  ([^ ]+)")
    if(slash EQUAL -1)
      list(APPEND tests ${CMAKE_MATCH_1})
    else()
      add_one("${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}" TRUE)
    endif()
  endif()
endforeach()
flush_suite()
file(WRITE ${OUTPUT} "${script}")

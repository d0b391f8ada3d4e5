# Run after a Qt Test executable is built (cmake -P): asks it for its test
# functions and their data rows (-datatags) and writes a file of ctest entries,
# one per function, or one per row where a function has rows, so that ctest
# spreads a window test's cases over the cores.
#
# Input: TEST_EXECUTABLE, TEST_PREFIX (the entries' name before "."),
# TEST_FILE (the file written), TEST_TIMEOUT, TEST_LABELS, TEST_ENVIRONMENT
# (both lists joined with "|"), TEST_COST (may be empty).
set(ENV{QT_QPA_PLATFORM} offscreen)
# Listing runs only the data functions: the rows' names they allocate are
# freed by the test functions, which do not run here, so a sanitizer build's
# leak check at exit is not asked (any other sanitizer report still fails).
if(DEFINED ENV{ASAN_OPTIONS})
  set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")
else()
  set(ENV{ASAN_OPTIONS} "detect_leaks=0")
endif()
execute_process(COMMAND "${TEST_EXECUTABLE}" -datatags
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status
                TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} -datatags failed (${status}):\n${errors}")
endif()

string(REPLACE "|" ";" environment "${TEST_ENVIRONMENT}")
string(REPLACE "|" ";" labels "${TEST_LABELS}")
set(out "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # "Class function" or "Class function row tag"
  if(NOT line MATCHES "^[A-Za-z_][A-Za-z0-9_]* ([A-Za-z_][A-Za-z0-9_]*)( (.+))?$")
    continue()
  endif()
  set(function "${CMAKE_MATCH_1}")
  set(row "${CMAKE_MATCH_3}")
  if(row STREQUAL "")
    set(selector "${function}")
  else()
    set(selector "${function}:${row}")
  endif()
  set(name "${TEST_PREFIX}.${selector}")
  string(APPEND out "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[${selector}]==])\n")
  string(APPEND out "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${TEST_TIMEOUT}"
                    " ENVIRONMENT [==[${environment}]==]")
  if(labels)
    string(APPEND out " LABELS [==[${labels}]==]")
  endif()
  if(TEST_COST)
    string(APPEND out " COST ${TEST_COST}")
  endif()
  string(APPEND out ")\n")
endforeach()
if(out STREQUAL "")
  message(FATAL_ERROR "${TEST_EXECUTABLE} -datatags listed no test function")
endif()
file(WRITE "${TEST_FILE}" "${out}")

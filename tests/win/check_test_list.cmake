# The Windows test programs' tests are registered from their sources at configure time (so that
# listing or configuring them starts no Wine). This test runs a program with --gtest_list_tests
# and checks that the registered names are exactly the ones the program has.
#   -DEMULATOR=<wine64 or empty> -DPROGRAM=<test program> -DEXPECTED=<Suite.Name,...>
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --gtest_list_tests
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests: exit status ${rc}\n${err}")
endif()
string(REPLACE "\r" "" out "${out}")
string(REPLACE "\n" ";" lines "${out}")
set(listed "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ].*)\\.$")
    # "Suite." or "Instance/Suite." for parameterised suites
    string(REGEX REPLACE "^.*/" "" suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([A-Za-z0-9_]+)")
    list(APPEND listed "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES listed)
list(SORT listed)
string(REPLACE "," ";" expected "${EXPECTED}")
list(SORT expected)
if(NOT listed STREQUAL expected)
  message(FATAL_ERROR "registered tests differ from the program's\n"
                      "registered: ${expected}\nprogram:    ${listed}")
endif()

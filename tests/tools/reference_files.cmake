# Included by the command test scripts. When REFERENCE_DIR (the reference files a test reads) is
# given and absent, the test prints "SKIPPED: <why>" and stops (its SKIP_REGULAR_EXPRESSION), or
# fails when the environment variable CI is set, as tests/support/reference_files.h does.
if(DEFINED REFERENCE_DIR AND NOT IS_DIRECTORY "${REFERENCE_DIR}")
  set(why "reference files not found in ${REFERENCE_DIR} (point at the fixtures with cmake -DOMFX_FIXTURES_DIR=<folder>)")
  if(NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "0" AND NOT "$ENV{CI}" STREQUAL "false")
    message(FATAL_ERROR "${why}; CI is set, where these tests must run")
  endif()
  message("SKIPPED: ${why}")
  return()
endif()

# The long run: an unpaced test run of a million value sets, stopped with "s",
# with the data file and the peak resident size checked (tests/e2e/long_run.sh).
# It runs in every build. In the sanitizer build it is the search for leaks and
# memory errors over hours of station time (about 4 minutes on two cores); in
# the normal build (about 1 minute) the resident size is the program's own,
# without the sanitizer's quarantine, so growth shows down to a few kilobytes.
# Leave it out with `ctest -LE long`.
add_test(NAME long_run
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/long_run.sh $<TARGET_FILE:wx42> ${CMAKE_SOURCE_DIR}/station)
set_tests_properties(long_run PROPERTIES
  LABELS long
  TIMEOUT 900
  ENVIRONMENT "LONG_RUN_TIME_LIMIT=840")

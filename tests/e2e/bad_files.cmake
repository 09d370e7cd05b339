# wx42 on damaged station files: one clear line and status 1, or a normal run.
add_test(NAME e2e_bad_files
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/bad_files.sh $<TARGET_FILE:wx42> ${CMAKE_SOURCE_DIR}/station)
set_tests_properties(e2e_bad_files PROPERTIES LABELS e2e TIMEOUT 300)

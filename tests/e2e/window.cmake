# wx42 in its window under Xvfb; skipped (77) where Xvfb or xdotool is missing.
add_test(NAME e2e_window
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window_e2e.sh $<TARGET_FILE:wx42> ${CMAKE_SOURCE_DIR}/station)
set_tests_properties(e2e_window PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e TIMEOUT 180)

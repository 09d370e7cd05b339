# End-to-end scenarios of wx42 against stationsim: each script checks the data
# file, the screen (the text snapshot) and the exit status.
if(TARGET wx42 AND TARGET stationsim)
  # name and time limit (seconds); every wait inside a script is bounded below it
  set(wx42_e2e_scenarios
    wx42_day 420
    wx42_faults 300
    wx42_short_periods 90
    wx42_silence 90
    wx42_device 90
    wx42_restart 150
    wx42_full 90
    wx42_signals 90
    wx42_real_pace 120
    wx42_unclean_ends 240
    wx42_two_recorders 90
    wx42_log 150
    wx42_answers 120
    wx42_http_clients 120
    wx42_mqtt 150
    wx42_web 150
    wx42_history 180
    wx42_network_failures 60
  )
  while(wx42_e2e_scenarios)
    list(POP_FRONT wx42_e2e_scenarios name limit)
    add_test(NAME e2e_${name}
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/${name}.sh $<TARGET_FILE:wx42> $<TARGET_FILE:stationsim>
              ${CMAKE_SOURCE_DIR}/station)
    set_tests_properties(e2e_${name} PROPERTIES LABELS e2e TIMEOUT ${limit} SKIP_RETURN_CODE 77)
  endwhile()
  # The history's year view, as Chromium drew it, is kept for a look.
  set_tests_properties(e2e_wx42_history PROPERTIES ENVIRONMENT E2E_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/e2e-artifacts)
endif()

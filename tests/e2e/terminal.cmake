# wx42 and brismon in a real terminal, driven through tmux (skipped without it).
set(_wx_terminal_script ${CMAKE_CURRENT_LIST_DIR}/terminal_presenter.sh)
set(_wx_terminal_tests)
foreach(rows 60 40)
  add_test(NAME e2e_terminal_wx42_${rows}
    COMMAND bash ${_wx_terminal_script} $<TARGET_FILE_DIR:wx42> ${CMAKE_SOURCE_DIR}/station wx42 ${rows})
  list(APPEND _wx_terminal_tests e2e_terminal_wx42_${rows})
endforeach()
if(TARGET brismon AND TARGET stationsim)
  add_test(NAME e2e_terminal_brismon
    COMMAND bash ${_wx_terminal_script} $<TARGET_FILE_DIR:brismon> ${CMAKE_SOURCE_DIR}/station brismon 60)
  list(APPEND _wx_terminal_tests e2e_terminal_brismon)
endif()
set_tests_properties(${_wx_terminal_tests} PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e TIMEOUT 180)

# KTSYSOP on games from the real KT-INIT and KTMAINT.
if(TARGET ktsysop AND TARGET kt_init AND TARGET ktmaint AND TARGET kt_game AND TARGET ktconfig AND TARGET kt_reinit
   AND TARGET ktleague)
  add_executable(sysop_tests
    sysop_check_test.cc
    sysop_mend_test.cc
    sysop_players_test.cc
    sysop_lock_test.cc
    sysop_snapshot_test.cc
    first_hour_test.cc
    game_folder.cc
    pty_process.cc
  )
  target_link_libraries(sysop_tests PRIVATE sysop test_support GTest::gtest_main util)
  target_compile_definitions(sysop_tests PRIVATE
    KT_BINARY="$<TARGET_FILE:kt_game>"
    KT_INIT_BINARY="$<TARGET_FILE:kt_init>"
    KTMAINT_PATH="$<TARGET_FILE:ktmaint>"
    KTSYSOP_BINARY="$<TARGET_FILE:ktsysop>"
    KTCONFIG_BINARY="$<TARGET_FILE:ktconfig>"
    KTREINIT_BINARY="$<TARGET_FILE:kt_reinit>"
    KTLEAGUE_BINARY="$<TARGET_FILE:ktleague>"
    GAMEFILES_DIR="${CMAKE_SOURCE_DIR}/gamefiles")
  add_dependencies(sysop_tests kt_game kt_init ktmaint ktsysop ktconfig kt_reinit ktleague)
  gtest_discover_tests(sysop_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)
endif()

add_executable(gamecore_tests
  star_map_test.cc
  scoreboard_test.cc
  planet_growth_test.cc
  ship_death_test.cc
)
target_link_libraries(gamecore_tests PRIVATE gamecore test_support GTest::gtest_main)
gtest_discover_tests(gamecore_tests DISCOVERY_TIMEOUT 120)

# The game's commands driven in-process over a socketpair.
if(TARGET door)
  add_executable(game_tests
    game_combat_attack_test.cc
    game_combat_encounter_test.cc
    game_combat_fighters_test.cc
    game_combat_hangup_test.cc
    game_combat_missiles_test.cc
    game_commerce_earth_test.cc
    game_commerce_ownership_test.cc
    game_commerce_trading_test.cc
    game_kill_test.cc
    game_harness.cc
    game_computer_dispatch_test.cc
    game_computer_reports_test.cc
    game_genesis_test.cc
    game_login_test.cc
    game_loop_test.cc
    game_navigation_test.cc
    game_planets_landing_test.cc
    game_planets_menu_test.cc
    game_radio_send_test.cc
    game_teams_menu_test.cc
  )
  target_link_libraries(game_tests PRIVATE game test_support GTest::gtest_main)
  gtest_discover_tests(game_tests DISCOVERY_TIMEOUT 120)
endif()

# Whole calls of the real programs on a pseudo-terminal.
if(TARGET kt_game AND TARGET kt_init AND TARGET ktconfig)
  # Makes chosen record reads or writes of a real program fail (io_fault_preload.cc).
  add_library(io_fault_preload SHARED io_fault_preload.cc)
  target_link_libraries(io_fault_preload PRIVATE ${CMAKE_DL_LIBS})
  add_executable(game_call_tests game_call_test.cc game_combat_call_test.cc game_planets_call_test.cc
    game_teams_call_test.cc game_lock_call_test.cc game_review_call_test.cc game_names_call_test.cc
    game_nodes_call_test.cc game_presence_call_test.cc game_races_call_test.cc game_line_race_test.cc
    game_folder.cc pty_process.cc pty_child.cc)
  target_link_libraries(game_call_tests PRIVATE gamedata leaguecore test_support GTest::gtest_main util)
  target_compile_definitions(game_call_tests PRIVATE
    KT_BINARY="$<TARGET_FILE:kt_game>"
    KTLEAGUE_BINARY="$<TARGET_FILE:ktleague>"
    KT_INIT_BINARY="$<TARGET_FILE:kt_init>"
    KTCONFIG_BINARY="$<TARGET_FILE:ktconfig>"
    KTMAINT_BINARY="$<TARGET_FILE:ktmaint>"
    IO_FAULT_PRELOAD="$<TARGET_FILE:io_fault_preload>"
    GAMEFILES_DIR="${CMAKE_SOURCE_DIR}/gamefiles")
  add_dependencies(game_call_tests kt_game kt_init ktconfig ktmaint kt_reinit ktleague io_fault_preload)
  gtest_discover_tests(game_call_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)

  # A call of many actions, KTREINIT and KTSYSOP met with every fault at each write.
  if(TARGET ktsysop AND TARGET kt_reinit)
    add_executable(fault_sweep_tests fault_sweep_test.cc game_folder.cc pty_process.cc pty_child.cc)
    target_link_libraries(fault_sweep_tests PRIVATE gamedata test_support GTest::gtest_main util)
    target_compile_definitions(fault_sweep_tests PRIVATE
      KT_BINARY="$<TARGET_FILE:kt_game>"
      KT_INIT_BINARY="$<TARGET_FILE:kt_init>"
      KTREINIT_BINARY="$<TARGET_FILE:kt_reinit>"
      KTSYSOP_BINARY="$<TARGET_FILE:ktsysop>"
      IO_FAULT_PRELOAD="$<TARGET_FILE:io_fault_preload>"
      GAMEFILES_DIR="${CMAKE_SOURCE_DIR}/gamefiles")
    add_dependencies(fault_sweep_tests kt_game kt_init kt_reinit ktsysop io_fault_preload)
    gtest_discover_tests(fault_sweep_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 900)
  endif()

  # Every writing program against what the door's user plants, as root.
  if(TARGET ktsysop AND TARGET kt_reinit AND TARGET ktleague AND TARGET ktconfig AND TARGET ktmaint)
    add_executable(boundary_tests boundary_test.cc game_folder.cc pty_process.cc pty_child.cc)
    target_link_libraries(boundary_tests PRIVATE gamedata test_support GTest::gtest_main util)
    target_compile_definitions(boundary_tests PRIVATE
      KT_BINARY="$<TARGET_FILE:kt_game>"
      KT_INIT_BINARY="$<TARGET_FILE:kt_init>"
      KTREINIT_BINARY="$<TARGET_FILE:kt_reinit>"
      KTMAINT_BINARY="$<TARGET_FILE:ktmaint>"
      KTCONFIG_BINARY="$<TARGET_FILE:ktconfig>"
      KTLEAGUE_BINARY="$<TARGET_FILE:ktleague>"
      KTSYSOP_BINARY="$<TARGET_FILE:ktsysop>"
      GAMEFILES_DIR="${CMAKE_SOURCE_DIR}/gamefiles")
    add_dependencies(boundary_tests kt_game kt_init kt_reinit ktmaint ktconfig ktleague ktsysop)
    gtest_discover_tests(boundary_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)
  endif()
endif()

# Many callers in one universe at once: the load test, and the same driver as a
# program for longer runs and the benchmark (scripts/bench_load.sh).
if(TARGET kt_game AND TARGET kt_init)
  add_library(load_callers STATIC load_prompts.cc load_run.cc load_check.cc decision_log_check.cc game_folder.cc pty_child.cc)
  target_link_libraries(load_callers PUBLIC gamedata test_support)
  target_compile_definitions(load_callers PRIVATE
    KT_INIT_BINARY="$<TARGET_FILE:kt_init>"
    GAMEFILES_DIR="${CMAKE_SOURCE_DIR}/gamefiles")
  find_package(Threads REQUIRED)
  target_link_libraries(load_callers PUBLIC Threads::Threads)
  add_executable(load_tests load_test.cc)
  target_link_libraries(load_tests PRIVATE load_callers GTest::gtest_main)
  target_compile_definitions(load_tests PRIVATE KT_BINARY="$<TARGET_FILE:kt_game>")
  add_dependencies(load_tests kt_game kt_init)
  gtest_discover_tests(load_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 900)
  add_executable(load_bench load_bench.cc)
  target_link_libraries(load_bench PRIVATE load_callers)
  target_compile_definitions(load_bench PRIVATE KT_BINARY="$<TARGET_FILE:kt_game>")
  add_dependencies(load_bench kt_game kt_init)
endif()

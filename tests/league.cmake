# The InterBBS league: packets, settings, send and receive on a small
# universe, and two BBSes with their own real binkd.
if(TARGET league)
  add_executable(league_tests league_test.cc)
  target_link_libraries(league_tests PRIVATE league maint test_support GTest::gtest_main)
  gtest_discover_tests(league_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)
endif()

if(TARGET ktleague AND TARGET kt_game AND TARGET kt_init AND TARGET ktmaint AND TARGET ktsysop)
  add_executable(league_binkd_tests league_binkd_test.cc game_folder.cc pty_process.cc)
  target_link_libraries(league_binkd_tests PRIVATE gamedata test_support GTest::gtest_main util)
  target_compile_definitions(league_binkd_tests PRIVATE
    KT_BINARY="$<TARGET_FILE:kt_game>"
    KT_INIT_BINARY="$<TARGET_FILE:kt_init>"
    KTLEAGUE_BINARY="$<TARGET_FILE:ktleague>"
    KTMAINT_BINARY="$<TARGET_FILE:ktmaint>"
    KTSYSOP_BINARY="$<TARGET_FILE:ktsysop>"
    GAMEFILES_DIR="${CMAKE_SOURCE_DIR}/gamefiles"
    SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(league_binkd_tests kt_game kt_init ktleague ktmaint ktsysop)
  gtest_discover_tests(league_binkd_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)
endif()

# The benchmark of receive and send against writing their bytes once:
# scripts/bench_league.sh builds and runs it.
if(TARGET league)
  add_executable(league_bench league_bench.cc)
  target_link_libraries(league_bench PRIVATE league test_support)
endif()

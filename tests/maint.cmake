# The daily maintenance run and the two computer factions.
add_executable(maint_tests
  maint_image_test.cc
  maint_run_test.cc
  maint_fault_test.cc
  maint_steps_test.cc
  maint_universe.cc
  maint_xannor_test.cc
  universe_consistency.cc
  maint_mercenary_test.cc
)
target_link_libraries(maint_tests PRIVATE maint test_support GTest::gtest_main)
target_compile_definitions(maint_tests PRIVATE KTMAINT_PATH="$<TARGET_FILE:ktmaint>")
add_dependencies(maint_tests ktmaint)
if(TARGET io_fault_preload)
  target_compile_definitions(maint_tests PRIVATE IO_FAULT_PRELOAD="$<TARGET_FILE:io_fault_preload>")
  add_dependencies(maint_tests io_fault_preload)
endif()
gtest_discover_tests(maint_tests)

# The benchmark of a whole run: scripts/bench_maint.sh builds and runs it.
add_executable(maint_bench maint_bench.cc maint_universe.cc)
target_link_libraries(maint_bench PRIVATE maint test_support)

# The game and KTMAINT on one folder, the real programs on a pseudo-terminal.
if(TARGET kt_game AND TARGET kt_init)
  add_executable(maint_game_tests maint_game_test.cc game_folder.cc pty_process.cc)
  target_link_libraries(maint_game_tests PRIVATE gamedata test_support GTest::gtest_main util)
  target_compile_definitions(maint_game_tests PRIVATE
    KT_BINARY="$<TARGET_FILE:kt_game>"
    KT_INIT_BINARY="$<TARGET_FILE:kt_init>"
    KTMAINT_PATH="$<TARGET_FILE:ktmaint>"
    GAMEFILES_DIR="${CMAKE_SOURCE_DIR}/gamefiles")
  add_dependencies(maint_game_tests kt_game kt_init ktmaint)
  gtest_discover_tests(maint_game_tests PROPERTIES TIMEOUT 180)
endif()

# The benchmark of the batch programs against their floors:
# scripts/bench_batch.sh builds and runs it.
if(TARGET kt_init)
  add_executable(batch_bench batch_bench.cc maint_universe.cc)
  target_link_libraries(batch_bench PRIVATE maint test_support)
  target_compile_definitions(batch_bench PRIVATE KTMAINT_PATH="$<TARGET_FILE:ktmaint>"
                                                 KT_INIT_PATH="$<TARGET_FILE:kt_init>")
  add_dependencies(batch_bench ktmaint kt_init)
endif()

add_executable(init_tests
  universe_checks.cc
  universe_invariants_test.cc
  universe_options_test.cc
  universe_progress_test.cc
  universe_warps_test.cc
  init_program_test.cc
)
target_link_libraries(init_tests PRIVATE kt_init_lib universe test_support GTest::gtest_main)
target_compile_definitions(init_tests PRIVATE KT_INIT_PATH="$<TARGET_FILE:kt_init>")
add_dependencies(init_tests kt_init)
gtest_discover_tests(init_tests DISCOVERY_TIMEOUT 120)

if(TARGET kt_reinit_lib)
  add_executable(reinit_tests universe_checks.cc reinit_program_test.cc)
  target_link_libraries(reinit_tests PRIVATE kt_reinit_lib kt_init_lib test_support GTest::gtest_main)
  gtest_discover_tests(reinit_tests DISCOVERY_TIMEOUT 120)
endif()

# Genesis end to end: kt hands the call over to the real KTREINIT.
if(TARGET kt_game AND TARGET kt_reinit)
  add_executable(genesis_call_tests genesis_call_test.cc game_folder.cc pty_child.cc universe_checks.cc)
  target_link_libraries(genesis_call_tests PRIVATE universe test_support GTest::gtest_main)
  target_compile_definitions(genesis_call_tests PRIVATE
    KT_BINARY="$<TARGET_FILE:kt_game>"
    KT_INIT_BINARY="$<TARGET_FILE:kt_init>"
    KTREINIT_BINARY="$<TARGET_FILE:kt_reinit>"
    GAMEFILES_DIR="${CMAKE_SOURCE_DIR}/gamefiles")
  add_dependencies(genesis_call_tests kt_game kt_init kt_reinit)
  gtest_discover_tests(genesis_call_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)
endif()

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

add_executable(game_tests
  star_map_test.cc
  scoreboard_test.cc
)
target_link_libraries(game_tests PRIVATE gamecore test_support GTest::gtest_main)
gtest_discover_tests(game_tests)

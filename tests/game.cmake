add_executable(gamecore_tests
  star_map_test.cc
  scoreboard_test.cc
)
target_link_libraries(gamecore_tests PRIVATE gamecore test_support GTest::gtest_main)
gtest_discover_tests(gamecore_tests)

# The game's commands driven in-process over a socketpair.
if(TARGET door)
  add_executable(game_tests
    game_harness.cc
    game_login_test.cc
    game_loop_test.cc
    game_navigation_test.cc
  )
  target_link_libraries(game_tests PRIVATE game test_support GTest::gtest_main)
  gtest_discover_tests(game_tests)
endif()

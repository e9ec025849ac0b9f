# The InterBBS league: packets, settings, send and receive on a small
# universe, and two BBSes with their own real binkd.
if(TARGET league)
  add_executable(league_tests league_test.cc)
  target_link_libraries(league_tests PRIVATE league test_support GTest::gtest_main)
  gtest_discover_tests(league_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)
endif()

# The game's web site: pages from the game's state, the real KTMAINT writing
# them, kt at the end of a call, and the pages in a real browser.
if(TARGET web AND TARGET ktmaint AND TARGET game)
  add_library(web_test_support STATIC html_check.cc web_site_fixture.cc maint_universe.cc)
  target_link_libraries(web_test_support PUBLIC maint test_support)
  target_compile_definitions(web_test_support PRIVATE KTMAINT_PATH="$<TARGET_FILE:ktmaint>")

  add_executable(web_tests web_test.cc)
  target_link_libraries(web_tests PRIVATE web_test_support game GTest::gtest_main)
  add_dependencies(web_tests ktmaint)
  gtest_discover_tests(web_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
endif()

# Headless Chromium on the real KTMAINT's pages.
if(TARGET web AND TARGET ktmaint)
  add_executable(web_browser_tests web_browser_test.cc)
  target_link_libraries(web_browser_tests PRIVATE web_test_support GTest::gtest_main)
  target_compile_definitions(web_browser_tests PRIVATE KT_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/web_screenshots")
  add_dependencies(web_browser_tests ktmaint)
  gtest_discover_tests(web_browser_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 1500)
endif()

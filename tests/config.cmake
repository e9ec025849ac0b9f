add_executable(config_tests
  config_editor_test.cc
  config_terminal_test.cc
)
target_link_libraries(config_tests PRIVATE config_editor test_support GTest::gtest_main)
target_compile_definitions(config_tests PRIVATE KTCONFIG_PATH="$<TARGET_FILE:ktconfig>")
add_dependencies(config_tests ktconfig)
gtest_discover_tests(config_tests DISCOVERY_TIMEOUT 120)

# The door: in-process tests over real descriptors, and the kt program end to end.
add_executable(door_tests
  door_fixture.cc
  door_output_test.cc
  door_input_test.cc
  door_sysop_test.cc
  door_action_scope_test.cc
  door_startup_test.cc
  door_cp437_test.cc
  door_telnet_test.cc
)
target_link_libraries(door_tests PRIVATE door test_support GTest::gtest_main util)
gtest_discover_tests(door_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)

add_executable(door_kt_tests
  door_kt_test.cc
  pty_child.cc
)
target_link_libraries(door_kt_tests PRIVATE gamedata test_support GTest::gtest_main)
target_compile_definitions(door_kt_tests PRIVATE KT_BINARY="$<TARGET_FILE:kt_game>")
add_dependencies(door_kt_tests kt_game)
gtest_discover_tests(door_kt_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)

# Whole calls in tmux at 80x24, read with capture-pane: a real telnet client
# through socat, and a local call whose window is resized (scripts/deps.sh
# installs tmux, socat and telnet).
if(TARGET kt_game AND TARGET kt_init)
  foreach(script telnet_call_test console_resize_test telnetd_call_test)
    add_test(NAME ${script}
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/${script}.sh $<TARGET_FILE:kt_game> $<TARGET_FILE:kt_init>
              ${CMAKE_SOURCE_DIR}/gamefiles)
    set_tests_properties(${script} PROPERTIES TIMEOUT 600)
  endforeach()
endif()

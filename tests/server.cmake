# The door server: its parts in-process, and the real KTSERVER --listen with
# rlogin clients written in the tests, the real kt for every call.
if(TARGET server)
  add_executable(server_tests server_test.cc)
  target_link_libraries(server_tests PRIVATE server test_support GTest::gtest_main)
  gtest_discover_tests(server_tests DISCOVERY_TIMEOUT 120)
endif()

if(TARGET ktserver AND TARGET kt_game AND TARGET kt_init AND TARGET ktsysop)
  add_executable(server_call_tests server_call_test.cc door_server.cc rlogin_client.cc game_folder.cc pty_process.cc)
  target_link_libraries(server_call_tests PRIVATE servercore test_support GTest::gtest_main util)
  target_compile_definitions(server_call_tests PRIVATE
    KTSERVER_BINARY="$<TARGET_FILE:ktserver>"
    KT_BINARY="$<TARGET_FILE:kt_game>"
    KT_INIT_BINARY="$<TARGET_FILE:kt_init>"
    KTSYSOP_BINARY="$<TARGET_FILE:ktsysop>"
    GAMEFILES_DIR="${CMAKE_SOURCE_DIR}/gamefiles")
  add_dependencies(server_call_tests ktserver kt_game kt_init ktsysop)
  gtest_discover_tests(server_call_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)
endif()

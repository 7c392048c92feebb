# Tests of the control classes, in-process over the headless test driver.
add_executable(platform_controls_test
  ${CMAKE_CURRENT_SOURCE_DIR}/test_controls_button.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_controls_combo.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_controls_dialog.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_controls_edit.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_controls_listbox.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_controls_support.cpp)
target_link_libraries(platform_controls_test PRIVATE lexaro_testdriver lexaro_program_resources
                      GTest::gtest_main
                      lexaro_warnings)
gtest_discover_tests(platform_controls_test DISCOVERY_MODE PRE_TEST)

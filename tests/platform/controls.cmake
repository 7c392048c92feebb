# Tests of the control classes, in-process over the headless test driver.
file(GLOB LEXARO_CONTROLS_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_controls*.cpp)
if(LEXARO_CONTROLS_TESTS)
  add_executable(platform_controls_test ${LEXARO_CONTROLS_TESTS})
  target_link_libraries(platform_controls_test PRIVATE lexaro_testdriver GTest::gtest_main
                        lexaro_warnings)
  gtest_discover_tests(platform_controls_test DISCOVERY_MODE PRE_TEST)
endif()

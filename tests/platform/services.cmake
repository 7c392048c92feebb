# The layer's services (profile files, files and the module, clipboard and global memory, the
# Windows-1252 converter, resources and icons) and the resource compiler.
add_executable(platform_services_test
  ${CMAKE_CURRENT_SOURCE_DIR}/test_cp1252.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_profile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_files.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_clipboard.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_resources.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_rc.cpp)
target_link_libraries(platform_services_test PRIVATE lexaro_testdriver lexaro_platform
                      lexaro_program_resources lxrc_core lexaro_test_support GTest::gtest_main lexaro_warnings)
target_compile_definitions(platform_services_test PRIVATE
                           LEXARO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" LXRC_PATH="$<TARGET_FILE:lxrc>")
add_dependencies(platform_services_test lxrc)
gtest_discover_tests(platform_services_test DISCOVERY_MODE PRE_TEST)

# The Apertium converter's tests (included by the tools tests). The converter is compiled in
# directly, so that these tests need nothing of lxdict but its source interfaces.
get_filename_component(_lexaro_root ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
find_program(LEXARO_LT_COMP_EXE lt-comp)
find_program(LEXARO_LT_PRINT_EXE lt-print)
set(_lt_comp "")
set(_lt_print "")
if(LEXARO_LT_COMP_EXE AND LEXARO_LT_PRINT_EXE)
  set(_lt_comp ${LEXARO_LT_COMP_EXE})
  set(_lt_print ${LEXARO_LT_PRINT_EXE})
endif()

add_executable(tools_apertium_test
  ${CMAKE_CURRENT_LIST_DIR}/apertium_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ranking_test.cpp
  ${_lexaro_root}/tools/lxdict/apertium.cpp)
target_include_directories(tools_apertium_test PRIVATE ${_lexaro_root})
target_compile_definitions(tools_apertium_test PRIVATE
  LEXARO_APERTIUM_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/data"
  LEXARO_LT_COMP="${_lt_comp}"
  LEXARO_LT_PRINT="${_lt_print}")
target_link_libraries(tools_apertium_test PRIVATE lexaro_morph lexaro_platform lexaro_test_support
                      GTest::gtest_main lexaro_warnings)
gtest_discover_tests(tools_apertium_test)

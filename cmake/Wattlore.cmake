# Helpers shared by every component's CMakeLists.txt.

# wattlore_test(<name> SOURCES ... LIBS ... [OWN_MAIN]): one GoogleTest executable,
# discovered by CTest. OWN_MAIN: the sources define main() (a Qt application, say).
# Tests run with their own program folder and IPC prefix so parallel runs never meet.
function(wattlore_test name)
  if(NOT WATTLORE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} WattloreTesting GTest::gtest GTest::gmock Threads::Threads)
  if(NOT T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300
    ENVIRONMENT "WATTLORE_TEST_BIN=${CMAKE_BINARY_DIR}/bin"
    ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=set:suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp")
endfunction()

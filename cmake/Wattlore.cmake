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

# Every program and library carries a version record in the ELF section
# ".wattlore_version" (read by CVxFileVersion): "WLVER1", then key=value texts.
# A target may set WATTLORE_FILE_VERSION / WATTLORE_PRODUCT_NAME to differ, and
# WATTLORE_PRODUCT_VERSION / WATTLORE_FILE_DESCRIPTION.
set(WATTLORE_COPYRIGHT "Copyright (C) 2004-2026 Orvane")
function(wattlore_add_version_record target)
  get_target_property(_type ${target} TYPE)
  if(NOT _type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
    return()
  endif()
  get_target_property(_imported ${target} IMPORTED)
  if(_imported)
    return()
  endif()
  get_target_property(_file_version ${target} WATTLORE_FILE_VERSION)
  if(NOT _file_version)
    set(_file_version "${PROJECT_VERSION}.0")
  endif()
  get_target_property(_product ${target} WATTLORE_PRODUCT_NAME)
  if(NOT _product)
    set(_product "Wattlore")
  endif()
  get_target_property(_product_version ${target} WATTLORE_PRODUCT_VERSION)
  if(NOT _product_version)
    set(_product_version "${PROJECT_VERSION}.0")
  endif()
  get_target_property(_description ${target} WATTLORE_FILE_DESCRIPTION)
  set(_extra "")
  if(_description)
    set(_extra "FileDescription=${_description}\\0")
  endif()
  set(_file ${CMAKE_BINARY_DIR}/version/${target}_version.c)
  file(CONFIGURE OUTPUT ${_file} CONTENT
"/* Generated: the version record of ${target}. */
__attribute__((used, section(\".wattlore_version\"), aligned(1)))
static const char wattlore_version_record[] =
    \"WLVER1\\0ProductName=${_product}\\0LegalCopyright=${WATTLORE_COPYRIGHT}\\0\"
    \"FileVersion=${_file_version}\\0ProductVersion=${_product_version}\\0${_extra}\";
")
  target_sources(${target} PRIVATE ${_file})
endfunction()

function(wattlore_add_version_records dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t IN LISTS _targets)
    wattlore_add_version_record(${_t})
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_d IN LISTS _subdirs)
    wattlore_add_version_records(${_d})
  endforeach()
endfunction()

# wattlore_bench(<name> SOURCES ... LIBS ...): a Google Benchmark program; its sources
# live in bench/. Components call it from their own CMakeLists.txt.
function(wattlore_bench name)
  if(NOT WATTLORE_BUILD_BENCH OR NOT TARGET benchmark::benchmark)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  list(TRANSFORM B_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/bench/)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
endfunction()

# A self-registering display-control library <name>.so: its controls in the static
# <name>Core (hidden like the library, so a test that links it and opens the library
# sees two separate copies), the module with the class factories, and its tests, which
# get the module's and VxRegSvr's paths as <NAME>_MODULE and KIT_REGSVR.
function(wattlore_control_library name)
  cmake_parse_arguments(ARG "" "VERSION;DESCRIPTION" "CORE;MODULE;TESTS;TEST_INCLUDES" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  add_library(${name}Core STATIC ${ARG_CORE})
  set_target_properties(${name}Core PROPERTIES AUTOMOC ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name}Core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}Core PUBLIC ControlKit VxGUI Qt6::Widgets)

  add_library(${name} MODULE ${ARG_MODULE} ${name}.qrc)
  set_target_properties(${name} PROPERTIES PREFIX "" AUTORCC ON CXX_VISIBILITY_PRESET hidden
                        WATTLORE_FILE_VERSION ${ARG_VERSION} WATTLORE_PRODUCT_VERSION ${ARG_VERSION}
                        WATTLORE_FILE_DESCRIPTION "${ARG_DESCRIPTION}")
  target_link_libraries(${name} PRIVATE ${name}Core)

  wattlore_test(${name}_tests SOURCES ${ARG_TESTS} ${name}.qrc
                ${CMAKE_SOURCE_DIR}/Source/VxGUI/tests/TestMain.cpp LIBS ${name}Core VxShell OWN_MAIN)
  if(TARGET ${name}_tests)
    string(TOUPPER ${name} _upper)
    set_target_properties(${name}_tests PROPERTIES AUTORCC ON)
    target_include_directories(${name}_tests PRIVATE ${ARG_TEST_INCLUDES} ${CMAKE_SOURCE_DIR}/Controls/Kit/tests)
    add_dependencies(${name}_tests ${name} VxRegSvr)
    target_compile_definitions(${name}_tests PRIVATE ${_upper}_MODULE="$<TARGET_FILE:${name}>"
                               KIT_REGSVR="$<TARGET_FILE:VxRegSvr>")
  endif()
endfunction()

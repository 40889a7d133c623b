# wtx_page_library(<name>): one of the monitor's dialog libraries. A shared library
# linked by the monitor: every source of the calling folder is part of it, every
# tests/*.cpp part of its test (with its own main), its pictures res/<name>.qrc.
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)
function(wtx_page_library name)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  add_library(${name} SHARED ${_sources} res/${name}.qrc)
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  set(_private VxSettingsQt VxSettings VxDB VxMsgEng10 VxTranslate VxAPI)
  # The pages' headers use the kit's types.
  target_link_libraries(${name} PUBLIC MonitorInclude WtxPageKit VxGUI Qt6::Widgets Qt6::PrintSupport
                        PRIVATE ${_private} VxWriteTrace)
  if(_tests)
    wattlore_test(${name}_tests SOURCES ${_tests} LIBS ${name} ${_private} WattloreTestingDB OWN_MAIN)
  endif()
endfunction()

# The alarm actions' sounds are generated into the program folder, never downloaded.
find_program(WATTLORE_ESPEAK espeak-ng)
if(NOT WATTLORE_ESPEAK)
  message(FATAL_ERROR "espeak-ng is needed to make the alarm sounds (scripts/install-deps installs it)")
endif()
set(_sound_outputs ${CMAKE_BINARY_DIR}/bin/Number/device.wav ${CMAKE_BINARY_DIR}/bin/sound/alarm.wav)
foreach(_d RANGE 9)
  list(APPEND _sound_outputs ${CMAKE_BINARY_DIR}/bin/Number/${_d}.wav)
endforeach()
add_custom_command(OUTPUT ${_sound_outputs}
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/sounds ${CMAKE_BINARY_DIR}/bin
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/sounds
  COMMENT "Making the alarm sounds")
add_custom_target(alarm_sounds ALL DEPENDS ${_sound_outputs})

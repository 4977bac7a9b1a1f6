# Copies the shipped resources into the build tree's share/vexora, where a
# program run from the build tree finds them. The readable script sources
# (*.source.js) are not shipped: their escaped form is made beside them.
#   cmake -DSOURCE=<resources> -DDESTINATION=<share/vexora> -P StageResources.cmake
file(MAKE_DIRECTORY "${DESTINATION}")
file(GLOB _entries RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(_entry ${_entries})
  if(_entry STREQUAL "demo")
    continue()
  endif()
  file(COPY "${SOURCE}/${_entry}" DESTINATION "${DESTINATION}"
       PATTERN "*.source.js" EXCLUDE)
endforeach()

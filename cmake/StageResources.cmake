# Copies the shipped resources into the build tree's share/vexora, where a
# program run from the build tree finds them. The readable script sources
# (*.source.js) are not shipped: their escaped form is made beside them. A
# PHP script's line "//@include NAME" is replaced by the file NAME (relative to
# the script's folder, *.part.php), and a link to a file shared by several
# template sets becomes a copy, so that shared code is written once.
#   cmake -DSOURCE=<resources> -DDESTINATION=<share/vexora> -P StageResources.cmake
file(MAKE_DIRECTORY "${DESTINATION}")
file(GLOB _entries RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(_entry ${_entries})
  if(_entry STREQUAL "demo" OR _entry STREQUAL "desktop")
    continue()
  endif()
  file(COPY "${SOURCE}/${_entry}" DESTINATION "${DESTINATION}"
       PATTERN "*.source.js" EXCLUDE
       PATTERN "*.part.php" EXCLUDE)
endforeach()

# A file shared by several template sets is kept once and linked from the
# others; the staged copy is a plain file, as a user's template set would be.
file(GLOB_RECURSE _staged LIST_DIRECTORIES false "${DESTINATION}/*")
foreach(_file ${_staged})
  if(IS_SYMLINK "${_file}")
    file(RELATIVE_PATH _relative "${DESTINATION}" "${_file}")
    get_filename_component(_target "${SOURCE}/${_relative}" REALPATH)
    file(REMOVE "${_file}")
    file(COPY_FILE "${_target}" "${_file}")
  endif()
endforeach()

file(GLOB_RECURSE _php RELATIVE "${SOURCE}" "${SOURCE}/*.php")
foreach(_relative ${_php})
  if(_relative MATCHES "\\.part\\.php$")
    continue()
  endif()
  file(READ "${SOURCE}/${_relative}" _text)
  if(NOT _text MATCHES "//@include ")
    continue()
  endif()
  get_filename_component(_folder "${SOURCE}/${_relative}" DIRECTORY)
  string(REGEX MATCHALL "//@include [^\r\n]+" _includes "${_text}")
  foreach(_include ${_includes})
    string(REPLACE "//@include " "" _name "${_include}")
    file(READ "${_folder}/${_name}" _part)
    string(REGEX REPLACE "\n$" "" _part "${_part}")
    string(REPLACE "${_include}" "${_part}" _text "${_text}")
  endforeach()
  file(WRITE "${DESTINATION}/${_relative}" "${_text}")
endforeach()

# Fails when one of the built files FILES holds the path of the folder it was built in or built
# from (SOURCE_DIR, BINARY_DIR, as given and with links resolved, the build folder relative to the
# sources, and its name as a part of a path): a program's bytes must not depend on where it was
# built, nor point there.
# Run by CTest: cmake -DFILES=a;b -DSOURCE_DIR=... -DBINARY_DIR=... -P NoBuildPath.cmake

set(needles "${SOURCE_DIR}" "${BINARY_DIR}")
foreach(dir SOURCE_DIR BINARY_DIR)
  file(REAL_PATH "${${dir}}" real)
  list(APPEND needles "${real}")
endforeach()
file(RELATIVE_PATH inside "${SOURCE_DIR}" "${BINARY_DIR}")
if(NOT inside MATCHES "^\\.\\.")
  list(APPEND needles "${inside}")
endif()
# The build folder's own name as a part of any path.
get_filename_component(name "${BINARY_DIR}" NAME)
list(APPEND needles "/${name}/")
list(REMOVE_DUPLICATES needles)

set(pattern "")
foreach(needle ${needles})
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" escaped "${needle}")
  if(pattern)
    string(APPEND pattern "|")
  endif()
  string(APPEND pattern "${escaped}")
endforeach()

set(failed OFF)
foreach(file ${FILES})
  if(NOT EXISTS "${file}")
    message(SEND_ERROR "${file} is missing")
    set(failed ON)
    continue()
  endif()
  file(STRINGS "${file}" found REGEX "${pattern}")
  if(found)
    list(LENGTH found count)
    list(GET found 0 first)
    message(SEND_ERROR "${file} holds a build path in ${count} strings, the first: ${first}")
    set(failed ON)
  endif()
endforeach()
if(NOT failed)
  message(STATUS "No build path in ${FILES} (looked for: ${needles})")
endif()

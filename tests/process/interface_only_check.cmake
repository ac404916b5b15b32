# Fails, naming each file and line, when a file outside process/ and tests/ includes a header of
# one of process/'s own folders (core/, posix/, win32/, linux/, fallback/): the rest of the house
# reaches the process layer through the headers at the top of process/ alone, so that a port
# changes nothing above it. Build trees (a folder with a CMakeCache.txt) and hidden folders are
# passed over.
#   cmake -DROOT=<project folder> -P interface_only_check.cmake
if(NOT ROOT)
  message(FATAL_ERROR "name the project folder: cmake -DROOT=<folder> -P ${CMAKE_SCRIPT_MODE_FILE}")
endif()
set(inside "[ \t]*#[ \t]*include[ \t]*[\"<]process/(core|posix|win32|linux|fallback)/")
set(found "")
file(GLOB entries RELATIVE ${ROOT} ${ROOT}/*)
foreach(entry IN LISTS entries)
  if(NOT IS_DIRECTORY ${ROOT}/${entry} OR entry MATCHES "^(\\.|process$|tests$)"
     OR EXISTS ${ROOT}/${entry}/CMakeCache.txt)
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${entry}/*.cpp ${ROOT}/${entry}/*.h
       ${ROOT}/${entry}/*.inc)
  foreach(source IN LISTS sources)
    file(STRINGS ${ROOT}/${source} lines REGEX "^${inside}")
    foreach(line IN LISTS lines)
      string(APPEND found "\n  ${source}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "only process/ and tests/ may include the headers of process/'s own "
                      "folders; use the headers at the top of process/:${found}")
endif()

# The layers that call the system (process/ and the reference tool's vorl/) keep their platform
# files in one folder per platform family beside the neutral ones: posix/ for every POSIX system,
# win32/ for Windows. A system may add overlays: folders that are no family but hold the
# system's own forms of a few of its family's files, built in place of the files of the same
# names (linux/ for Linux). Everything a port needs is said here, a line or two per system or
# family; nothing of it reaches the layers' other files.
#
# The family of each system CMake builds for that is not POSIX, one line each: a port to another
# family adds its line here. Every other system is built from posix/.
set(vorl_family_of_Windows win32)
if(DEFINED vorl_family_of_${CMAKE_SYSTEM_NAME})
  set(VORL_PLATFORM_FAMILY ${vorl_family_of_${CMAKE_SYSTEM_NAME}})
else()
  set(VORL_PLATFORM_FAMILY posix)
endif()

# What a family's files are compiled with, private to them (the neutral files and the layers
# above never see it): for win32 the wide (...W) API throughout, and Windows 10's declarations
# (POSIX-semantics deletes), which fall back at run time where the system is older.
set(vorl_family_definitions_of_win32
    UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)

# The overlays of each system that has any, in the order they are laid over the family: a port
# to a system with calls of its own (darwin/, kqueue/, ...) adds its line here. Linux's are left
# out with -DVORL_LINUX_EXTRAS=OFF, which builds the portable POSIX code as macOS and the BSDs
# would.
set(vorl_overlays_of_Linux linux)
set(VORL_PLATFORM_OVERLAYS "")
if(VORL_LINUX_EXTRAS OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(VORL_PLATFORM_OVERLAYS ${vorl_overlays_of_${CMAKE_SYSTEM_NAME}})
endif()

# vorl_platform_library(TARGET ROOMS room... [FALLBACKS room...]): an object library TARGET of
# every .cpp file of the calling folder's family folder (<family>/), with each overlay's files in
# place of the family's of the same name, compiled with the family's definitions as its own. The
# calling layer links TARGET into its library. Each room must have its file,
# <family>/<room>.cpp, but for a room named under FALLBACKS, for which a family whose system has
# none of what the room needs takes the shared fallback/<room>.cpp instead; a missing file stops
# the configure step and names the path, and so does an overlay's file that replaces none. Beside
# its rooms a family may keep helpers of its own, which are built too.
#
# The portable POSIX build (posix/ without overlays) compiles each file it builds that
# includes a header of the system (<name.h>) or C++'s form of a C header that declares functions
# (<csignal>, <cstdlib>, ...; not the few of types and limits alone, such as <cstddef>) as POSIX
# 2008 with its XSI part and nothing beyond, as macOS and the BSDs have it: g++ defines
# _GNU_SOURCE for C++ by default, which would let Linux-only calls slip in unnoticed. libstdc++'s
# <memory>, <mutex> and <thread> need _GNU_SOURCE on glibc, so a file that needs them (a loop on
# a thread of its own, say) includes no such header: it reaches the system through the folder's
# own headers, and builds as the neutral files do.
function(vorl_platform_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ROOMS;FALLBACKS")
  set(here ${CMAKE_CURRENT_SOURCE_DIR})
  file(RELATIVE_PATH layer ${CMAKE_SOURCE_DIR} ${here})
  set(family ${VORL_PLATFORM_FAMILY})
  file(GLOB sources CONFIGURE_DEPENDS RELATIVE ${here} ${here}/${family}/*.cpp)
  foreach(room IN LISTS arg_ROOMS)
    if(EXISTS ${here}/${family}/${room}.cpp)
      continue()
    elseif(room IN_LIST arg_FALLBACKS AND EXISTS ${here}/fallback/${room}.cpp)
      list(APPEND sources fallback/${room}.cpp)
    else()
      message(FATAL_ERROR "${layer}/${family}/${room}.cpp is missing: every platform family "
                          "has a file for each room that ${layer}/CMakeLists.txt lists")
    endif()
  endforeach()
  foreach(overlay IN LISTS VORL_PLATFORM_OVERLAYS)
    file(GLOB overlay_sources CONFIGURE_DEPENDS RELATIVE ${here} ${here}/${overlay}/*.cpp)
    foreach(source IN LISTS overlay_sources)
      string(REGEX REPLACE "^${overlay}/" "" name ${source})
      set(replaced "")
      foreach(candidate IN LISTS sources)
        string(REGEX REPLACE "^[^/]+/" "" candidate_name ${candidate})
        if(candidate_name STREQUAL name)
          list(APPEND replaced ${candidate})
        endif()
      endforeach()
      if(NOT replaced)
        message(FATAL_ERROR "${layer}/${source} replaces no file of the ${family} family: "
                            "${overlay}/ holds only its system's forms of the family's files")
      endif()
      list(REMOVE_ITEM sources ${replaced})
      list(APPEND sources ${source})
    endforeach()
  endforeach()
  if(family STREQUAL "posix" AND NOT VORL_PLATFORM_OVERLAYS)
    set(system_header "[a-z0-9_/]+\\.h|c(ctype|errno|fenv|inttypes|locale|math|setjmp|signal|stdio")
    string(APPEND system_header "|stdlib|string|time|uchar|wchar|wctype)")
    foreach(source IN LISTS sources)
      # Read again when it changes: an include added or taken away changes the rule's verdict.
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
      file(STRINGS ${here}/${source} system_headers REGEX "^#include <(${system_header})>")
      if(system_headers)
        set_source_files_properties(${source} PROPERTIES
          COMPILE_OPTIONS "-U_GNU_SOURCE"
          COMPILE_DEFINITIONS "_POSIX_C_SOURCE=200809L;_XOPEN_SOURCE=700")
      endif()
    endforeach()
  endif()
  add_library(${target} OBJECT ${sources})
  target_compile_definitions(${target} PRIVATE ${vorl_family_definitions_of_${family}})
endfunction()

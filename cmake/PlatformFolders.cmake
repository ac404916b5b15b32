# The layers that call the system (process/ and the reference tool's vorl/) keep their platform
# files in one folder per platform family beside the neutral ones: posix/ for every POSIX system,
# win32/ for Windows. linux/ is no family: it holds Linux's own file for a few of the POSIX
# family's rooms, built in place of the file of the same name when VORL_LINUX_EXTRAS is on.
#
# The family of each system CMake builds for that is not POSIX, one line each: a port to another
# family adds its line here. Every other system is built from posix/.
set(vorl_family_of_Windows win32)
if(DEFINED vorl_family_of_${CMAKE_SYSTEM_NAME})
  set(VORL_PLATFORM_FAMILY ${vorl_family_of_${CMAKE_SYSTEM_NAME}})
else()
  set(VORL_PLATFORM_FAMILY posix)
endif()

# vorl_platform_sources(OUT_VAR ROOMS room... [FALLBACKS room...]): every .cpp file of the calling
# folder's family folder (<family>/), with linux/'s files in place of the POSIX family's when the
# Linux extras are on. Each room must have its file, <family>/<room>.cpp, but for a room named
# under FALLBACKS, for which a family whose system has none of what the room needs takes the
# shared fallback/<room>.cpp instead; a missing file stops the configure step and names the
# path. Beside its rooms a family may keep helpers of its own, which are built too.
#
# The portable POSIX build (posix/ without the Linux extras) compiles each file it builds that
# includes a header of the system (<name.h>) or C++'s form of a C header that declares functions
# (<csignal>, <cstdlib>, ...; not the few of types and limits alone, such as <cstddef>) as POSIX
# 2008 with its XSI part and nothing beyond, as macOS and the BSDs have it: g++ defines
# _GNU_SOURCE for C++ by default, which would let Linux-only calls slip in unnoticed. libstdc++'s
# <memory>, <mutex> and <thread> need _GNU_SOURCE on glibc, so a file that needs them (a loop on
# a thread of its own, say) includes no such header: it reaches the system through the folder's
# own headers, and builds as the neutral files do.
function(vorl_platform_sources out)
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
  if(family STREQUAL "posix" AND VORL_LINUX_EXTRAS)
    file(GLOB linux_sources CONFIGURE_DEPENDS RELATIVE ${here} ${here}/linux/*.cpp)
    foreach(source IN LISTS linux_sources)
      string(REGEX REPLACE "^linux/" "" name ${source})
      if(NOT "posix/${name}" IN_LIST sources AND NOT "fallback/${name}" IN_LIST sources)
        message(FATAL_ERROR "${layer}/${source} replaces no file of the POSIX family: "
                            "linux/ holds only Linux's forms of its files")
      endif()
      list(REMOVE_ITEM sources posix/${name} fallback/${name})
    endforeach()
    list(APPEND sources ${linux_sources})
  elseif(family STREQUAL "posix")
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
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

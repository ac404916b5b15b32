# In a cross build, the header-only libraries Debian installs for the build machine serve the
# target too. Only their own folders are put on the include path, never the build machine's
# /usr/include, whose C library headers would shadow the target's.
#
# vorl_host_header_library(TARGET HEADER_FOLDER): an imported target TARGET whose include path
# holds /usr/include/HEADER_FOLDER alone, unless TARGET exists already.
function(vorl_host_header_library target folder)
  if(TARGET ${target})
    return()
  endif()
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: install its Debian package")
  endif()
  set(root "${CMAKE_BINARY_DIR}/host-headers/${folder}")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK /usr/include/${folder} "${root}/${folder}" SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${root}")
endfunction()

# vorl_find_nlohmann_json(): the target nlohmann_json::nlohmann_json, from Debian's package, or
# in a cross build from the build machine's headers.
macro(vorl_find_nlohmann_json)
  if(CMAKE_CROSSCOMPILING)
    vorl_host_header_library(nlohmann_json::nlohmann_json nlohmann)
  else()
    find_package(nlohmann_json REQUIRED)
  endif()
endmacro()

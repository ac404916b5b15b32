# GoogleTest built from the sources Debian's libgtest-dev ships, for cross builds, where the
# build machine's libraries do not fit the target. Defines GTest::gtest and GTest::gtest_main
# as find_package(GTest) does.
set(googletest_sources /usr/src/googletest)
if(NOT EXISTS ${googletest_sources}/CMakeLists.txt)
  message(FATAL_ERROR "${googletest_sources} is missing: install libgtest-dev")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${googletest_sources} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Not our code: our warning flags (and -Werror) are not its business.
foreach(target gtest gtest_main)
  target_compile_options(${target} PRIVATE -w)
endforeach()
# Recent GoogleTest sources name them so themselves.
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()

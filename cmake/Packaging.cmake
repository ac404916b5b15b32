# `cmake --install` and `cpack -G DEB`: the suite and vorl-suite-report in bin/, the reference
# vorl outside the user's PATH in libexec/vorl-suite/, where the installed suite looks for it by
# default; the manual pages, completion and documents of packaging/ beside them.
install(TARGETS vorl-suite-installed RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(installed_programs "${CMAKE_INSTALL_BINDIR}/vorl-suite${CMAKE_EXECUTABLE_SUFFIX}")
if(VORL_BUILD_REPORT)
  install(TARGETS vorl-suite-report RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(APPEND installed_programs "${CMAKE_INSTALL_BINDIR}/vorl-suite-report${CMAKE_EXECUTABLE_SUFFIX}")
endif()
if(VORL_BUILD_REFERENCE)
  install(TARGETS vorl-installed RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/vorl-suite)
  list(APPEND installed_programs
              "${CMAKE_INSTALL_LIBEXECDIR}/vorl-suite/vorl${CMAKE_EXECUTABLE_SUFFIX}")
endif()
# Stripped (cpack, `cmake --install --strip`) as Debian strips: the compiler's .comment and
# .note sections go too.
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program ${installed_programs})
        execute_process(COMMAND [[${CMAKE_STRIP}]] --remove-section=.comment
                                --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\")
      endforeach()
    endif()")
endif()

# The package's changelog must have an entry for the version it ships.
file(STRINGS "${PROJECT_SOURCE_DIR}/packaging/changelog" changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^vorl-suite \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with '${changelog_head}': "
                      "add an entry for version ${PROJECT_VERSION} at its top")
endif()

set(VORL_PACKAGE_MAINTAINER "vorl-suite developers <vorl-suite@vorl-suite.example>" CACHE STRING
    "The Maintainer of the Debian package: a name and a mail address")
set(CPACK_PACKAGE_NAME vorl-suite)
set(CPACK_PACKAGE_VENDOR "vorl-suite developers")
set(CPACK_PACKAGE_CONTACT "${VORL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "conformance suite for vorl command-line tools")
set(CPACK_PACKAGE_DESCRIPTION
    "vorl-suite proves from the outside that a vorl executable keeps its
contract: 22 integration tests judge the tool only by its exit codes, its
output and the files it leaves in throw-away home folders. A built-in test
runner runs them in parallel, with console, JSON and JUnit reports, filters,
shards, retries and time-outs.

A reference vorl is installed with it, outside PATH, and is tested by
default; name your own tool with --vorl PATH or VORL_EXE.

vorl-suite-report reads the results files of runs (vorl-suite --json): one
self-contained HTML page for a run or a matrix of runs, shards merged only
when none is missing, two runs compared, and a summary for CI job pages.")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Versioned dependencies, as dpkg-shlibdeps reads them off the binaries; binaries stripped.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

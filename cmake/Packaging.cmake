# `cmake --install` and `cpack -G DEB`: the suite in bin/, the reference vorl outside the
# user's PATH in libexec/vorl-suite/, where the installed suite looks for it by default.
install(TARGETS vorl-suite-installed RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(VORL_BUILD_REFERENCE)
  install(TARGETS vorl RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/vorl-suite)
endif()

set(CPACK_PACKAGE_NAME vorl-suite)
set(CPACK_PACKAGE_VENDOR "vorl-suite developers")
set(CPACK_PACKAGE_CONTACT "vorl-suite developers <vorl-suite@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
include(CPack)

# Fails unless CHECKED_IN (docs/tests.md in the sources) holds what the build wrote from the
# registry into GENERATED, and says how to bring it up to date.
file(READ "${CHECKED_IN}" checked_in)
file(READ "${GENERATED}" generated)
if(NOT checked_in STREQUAL generated)
  message(FATAL_ERROR "${CHECKED_IN} is not what the registry says: a test's description "
                      "changed. Copy ${GENERATED} over it.")
endif()

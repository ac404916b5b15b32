# Runs at every build: writes OUTPUT, a C++ source holding the project's VERSION and the source
# revision (`git describe --always --dirty`) when SOURCE_DIR is the top of a git checkout and
# GIT names a git that can describe it; otherwise the first line of the file REVISION at the top
# of SOURCE_DIR (a release's source archive), else empty. Nothing here fails the build.
# OUTPUT is rewritten only when its text changes, so an unchanged revision rebuilds
# nothing. Inputs: SOURCE_DIR, VERSION, GIT (may be empty), OUTPUT.
set(revision "")
if(GIT)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE top RESULT_VARIABLE status
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  # A source tree without .git of its own (an unpacked tarball) may lie inside another
  # checkout, whose revision says nothing about these sources.
  if(status EQUAL 0)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
  endif()
  if(status EQUAL 0 AND top STREQUAL source)
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" describe --always --dirty
                    OUTPUT_VARIABLE described RESULT_VARIABLE status
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(status EQUAL 0)
      set(revision "${described}")
    endif()
  endif()
endif()

# A source archive of a release has no .git: its revision is written in its file REVISION.
if(revision STREQUAL "" AND EXISTS "${SOURCE_DIR}/REVISION")
  file(STRINGS "${SOURCE_DIR}/REVISION" revision LIMIT_COUNT 1)
endif()

set(text "// Generated at build time by version/project_version.cmake.
#include \"version/project_version.h\"

namespace version {

const std::string_view PROJECT_VERSION = R\"project_version(${VERSION})project_version\";
const std::string_view SOURCE_REVISION = R\"project_version(${revision})project_version\";

}  // namespace version
")
set(old_text "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old_text)
endif()
if(NOT old_text STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()

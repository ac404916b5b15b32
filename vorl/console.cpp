#include "vorl/console.h"

#include <cerrno>

#include "vorl/tool_error.h"
#include "vorl/unique_handle.h"

namespace vorl {

void note(std::string_view text) {
    std::string line(text);
    line += '\n';
    // Nothing sensible is left to do when standard error itself cannot be written.
    (void)write_fully(standard_error(), line);
}

void print(std::string_view bytes) {
    if (!write_fully(standard_output(), bytes)) {
        throw ToolError{ExitCode::failure, system_error_text("write standard output", errno)};
    }
}

}  // namespace vorl

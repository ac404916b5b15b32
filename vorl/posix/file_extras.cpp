#include "vorl/posix/file_extras.h"

namespace vorl {

int open_below(int dir_fd, std::string_view relative, int flags) {
    return open_below_stepwise(dir_fd, relative, flags);
}

int open_unnamed_temp_file(const char* dir) {
    return open_unlinked_temp_file(dir);
}

}  // namespace vorl

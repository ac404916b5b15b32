#include <unistd.h>

#include "vorl/process_stamp.h"

namespace vorl {

long current_process_id() {
    return static_cast<long>(::getpid());
}

long parent_process_id() {
    return static_cast<long>(::getppid());
}

}  // namespace vorl

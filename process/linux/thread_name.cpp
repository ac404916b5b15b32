#include "process/thread_name.h"

#include <pthread.h>

namespace process {

void name_this_thread(std::string_view name) noexcept {
    // A longer name is refused, not cut.
    char kept[16] = {};
    name.copy(kept, sizeof kept - 1);
    pthread_setname_np(pthread_self(), kept);
}

}  // namespace process

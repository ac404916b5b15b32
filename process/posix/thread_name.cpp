#include "process/thread_name.h"

namespace process {

void name_this_thread(std::string_view) noexcept {
    // Each system names threads its own way (pthread_setname_np takes other arguments on macOS,
    // the BSDs have pthread_set_name_np), and a name only helps a debugger: the portable build
    // leaves threads unnamed.
}

}  // namespace process

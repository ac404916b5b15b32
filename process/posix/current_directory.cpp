#include "process/current_directory.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace process {

std::string current_directory() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return "";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace process

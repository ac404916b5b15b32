#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "process/os_error.h"
#include "process/tree_removal.h"

namespace support {

TempFolder::TempFolder(std::string_view prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error(process::os_error("make " + pattern, errno).description);
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // A test's leftovers are not its verdict: what cannot be removed stays.
    (void)process::remove_tree(path_.string());
}

}  // namespace support

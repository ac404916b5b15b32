// What the probe does alike on every system, through the families' own calls and the process
// layer.

#include "tests/process/probe.h"

#include <cstdio>
#include <random>

#include "process/environment.h"

namespace contract {

namespace fs = std::filesystem;

std::string unique_suffix() {
    std::random_device random;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, " %06x", random() & 0xFFFFFFu);
    return suffix;
}

ScratchFolder::ScratchFolder(std::string_view utf8_name)
    : path_(fs::temp_directory_path() / path_of(std::string(utf8_name) + unique_suffix())) {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // Entries a row made read-only would stop the removal.
    for (auto entry = fs::recursive_directory_iterator(path_, ignored);
         entry != fs::recursive_directory_iterator(); entry.increment(ignored)) {
        if (!entry->is_symlink(ignored)) make_writable(entry->path());
    }
    fs::remove_all(path_, ignored);
}

ScopedVariable::ScopedVariable(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), previous_(process::environment_variable(name_)) {
    set_variable(name_, value);
}

ScopedVariable::~ScopedVariable() {
    set_variable(name_, previous_);
}

}  // namespace contract

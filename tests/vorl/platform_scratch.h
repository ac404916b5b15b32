#pragma once

// What the tests of the tool's platform layer share: a scratch folder made and removed by the
// layer itself.

#include <filesystem>

#include "vorl/private_files.h"
#include "vorl/process_stamp.h"

namespace platform_tests {

/// A fresh folder in the system's temporary folder, removed on release.
class Scratch {
  public:
    Scratch()
        : path_(std::filesystem::temp_directory_path() /
                ("vorl-platform-" + vorl::unique_name_part())) {
        vorl::make_private_dir(path_);
    }
    ~Scratch() { vorl::remove_tree(path_); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace platform_tests

#pragma once

#include <filesystem>
#include <string_view>

namespace support {

/// A fresh private folder in the system's temporary folder, its name `prefix` and six random
/// characters, removed with everything in it on release: locked folders inside are opened
/// first, and links are removed as links, never followed.
class TempFolder {
  public:
    /// Throws std::runtime_error when the folder cannot be made.
    explicit TempFolder(std::string_view prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace support

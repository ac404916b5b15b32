#pragma once

#include <string>

#include "suite/fixture/tool_output.h"

namespace suite_tests {

/// Runs `command` with /bin/sh in `folder` and returns what it did; throws when it cannot run.
fixture::ToolOutput shell(const std::string& folder, const std::string& command);

/// `text` quoted for /bin/sh.
std::string quoted(const std::string& text);

/// A fresh private folder, removed with everything in it when released.
class TempFolder {
  public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace suite_tests

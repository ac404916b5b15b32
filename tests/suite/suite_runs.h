#pragma once

#include <string>

#include "suite/fixture/tool_output.h"
#include "tests/support/temp_folder.h"

namespace suite_tests {

/// Runs `command` with /bin/sh in `folder` and returns what it did; throws when it cannot run.
fixture::ToolOutput shell(const std::string& folder, const std::string& command);

/// A fresh private folder, removed with everything in it when released.
class TempFolder {
  public:
    const std::string& path() const { return path_; }

  private:
    support::TempFolder folder_{"suite-test-"};
    std::string path_ = folder_.path().string();
};

}  // namespace suite_tests

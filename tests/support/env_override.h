#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

#include "process/environment.h"

namespace support {

/// Sets an environment variable of the test process for its lifetime, then restores it.
class EnvOverride {
  public:
    EnvOverride(std::string name, const std::string& value)
        : name_(std::move(name)), previous_(process::environment_variable(name_)) {
        ::setenv(name_.c_str(), value.c_str(), 1);
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;
    ~EnvOverride() {
        if (previous_) {
            ::setenv(name_.c_str(), previous_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace support

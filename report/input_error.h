#pragma once

#include <stdexcept>
#include <string>

namespace report {

/// Input the report cannot use (a file that is not a results file, a refused merge, a bad
/// command line): its message is one line that names the file and says what is wrong, and the
/// program exits with status 2 without writing any output.
class InputError : public std::runtime_error {
  public:
    explicit InputError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace report

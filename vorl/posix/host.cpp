#include "vorl/host.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace vorl {

void prepare_process() {
    std::signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> command_line_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

std::optional<std::string> environment_variable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::vector<std::string> home_variables() {
    return {"HOME"};
}

std::filesystem::path file_system_path(const std::filesystem::path& path) {
    return path;
}

std::string describe_system_error(int code) {
    return std::strerror(code);
}

}  // namespace vorl

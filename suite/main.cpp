#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/run_tests.h"
#include "suite/fixture/vorl_exe.h"
#include "suite/test_registry.h"
#include "suite/tool_choice.h"

namespace {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

std::string current_directory() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return "";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

/// Sets the tool of this run; an error message when there is none to test.
std::optional<std::string> choose_vorl(const std::optional<std::string>& option) {
    const auto choice = suite::choose_tool(option, environment("VORL_EXE"),
                                           fixture::built_in_vorl_exe(), current_directory());
    if (!choice) {
        return std::string(
            "no vorl to test: this suite was built without one; give --vorl PATH or set VORL_EXE");
    }
    fixture::set_vorl_exe(choice->path);
    if (const auto problem = suite::tool_problem(choice->path)) {
        const std::string line = "warning: the vorl under test (" + choice->source +
                                 ") cannot be run: " + choice->path + ": " + *problem + "\n";
        static_cast<void>(!::write(STDERR_FILENO, line.data(), line.size()));
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    // --vorl PATH / --vorl=PATH before "--"; everything else goes to the runner.
    std::optional<std::string> vorl_option;
    std::vector<char*> rest{argv, argv + argc};
    for (std::size_t i = 1; i < rest.size(); ++i) {
        const std::string_view arg = rest[i];
        if (arg == "--") break;
        if (arg == "--vorl" && i + 1 < rest.size()) {
            vorl_option = rest[i + 1];
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i),
                       rest.begin() + static_cast<std::ptrdiff_t>(i + 2));
            --i;
        } else if (arg.starts_with("--vorl=")) {
            vorl_option = std::string(arg.substr(7));
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
            --i;
        }
    }
    if (const auto error = choose_vorl(vorl_option)) {
        const std::string line = "error: " + *error + "\n";
        static_cast<void>(!::write(STDERR_FILENO, line.data(), line.size()));
        return 101;
    }
    return runner::run_tests(static_cast<int>(rest.size()), rest.data(), suite::registry());
}

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/run_tests.h"
#include "suite/fixture/vorl_exe.h"
#include "suite/native_vorl.h"
#include "suite/tool_choice.h"

namespace {

#define VORL_ROW(name) runner::integration_test(#name, name##_site, &name)

/// Every test of the suite, in byte order of name.
const std::array<runner::TestCase, 22> registry{
    VORL_ROW(deferred_send_does_not_wake_idle_poll),
    VORL_ROW(native_cleanup_session_empty),
    VORL_ROW(native_deliver),
    VORL_ROW(native_deliver_no_target),
    VORL_ROW(native_deliver_with_both_args_backward_compat),
    VORL_ROW(native_deliver_without_from_arg_resolution_error),
    VORL_ROW(native_list_empty),
    VORL_ROW(native_live_commune_with_explicit_id),
    VORL_ROW(native_live_commune_without_self_id_resolution_error),
    VORL_ROW(native_live_psyche_download_without_self_id_resolution_error),
    VORL_ROW(native_live_signoff_with_true_as_first_arg),
    VORL_ROW(native_poll_and_deliver),
    VORL_ROW(native_reboot_without_id_resolution_error),
    VORL_ROW(native_reply),
    VORL_ROW(native_reply_without_my_id_resolution_error),
    VORL_ROW(native_send_without_from_resolution_error),
    VORL_ROW(native_session_resume_empty),
    VORL_ROW(native_session_resume_skip_worker),
    VORL_ROW(native_setup),
    VORL_ROW(native_spool_fallback),
    VORL_ROW(native_stop_all),
    VORL_ROW(native_stop_nonexistent),
};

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
    return runner::run_tests(static_cast<int>(rest.size()), rest.data(), registry);
}

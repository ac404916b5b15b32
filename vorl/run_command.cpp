#include "vorl/commands.h"
#include "vorl/console.h"
#include "vorl/data_home.h"
#include "vorl/help_text.h"

namespace vorl {

ExitCode run_command(const Invocation& invocation) {
    if (invocation.command == Command::help) {
        print(help_text());
        return ExitCode::ok;
    }
    const Registry registry(find_data_home());
    switch (invocation.command) {
        case Command::help:
            return ExitCode::ok;
        case Command::list:
            return run_list(registry);
        case Command::setup:
            return run_setup(registry, invocation);
        case Command::stop:
            return run_stop(registry, invocation);
        case Command::deliver:
        case Command::send:
            return run_send(registry, invocation);
        case Command::poll:
            return run_poll(registry, invocation);
        case Command::reply:
            return run_reply(registry, invocation);
        case Command::session_resume:
            return run_session_resume(registry);
        case Command::cleanup_session:
            return run_cleanup_session(registry);
        case Command::reboot:
            return run_reboot(registry, invocation);
        case Command::live_signoff:
            return run_live_signoff(registry, invocation);
        case Command::live_commune:
            return run_live_commune(registry, invocation);
        case Command::live_psyche_download:
            return run_live_psyche_download(registry, invocation);
    }
    return ExitCode::usage;
}

}  // namespace vorl

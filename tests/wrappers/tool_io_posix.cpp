// The reference tool and the standard streams through POSIX calls; tool_io.h is the interface.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "tests/wrappers/tool_io.h"
#include "tests/wrappers/tool_log.h"

namespace wrappers {
namespace {

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

std::string read_all(int fd) {
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return bytes;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

// In a child after fork: becomes the reference tool with `args`.
[[noreturn]] void exec_reference(const char* reference, const Args& args) {
    std::vector<char*> argv{const_cast<char*>(reference)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    become_reference(argv.data());
}

int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 70;
}

}  // namespace

int say(std::string_view out, std::string_view err, int code) {
    write_all(1, out);
    write_all(2, err);
    return code;
}

std::string read_stdin() {
    return read_all(0);
}

void become_reference(char** argv) {
    const char* reference = reference_tool();
    execv(reference, argv);
    const std::string problem = std::string(program_invocation_short_name) + ": cannot run " +
                                reference + ": " + std::generic_category().message(errno) + "\n";
    log_line(problem);
    say("", problem, 71);
    _exit(71);
}

ReferenceRun run_reference(const Args& args) {
    int out_pipe[2];
    int err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return {70, "", "wrapper vorl: no pipe\n"};
    const char* reference = reference_tool();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        close(out_pipe[0]);
        close(out_pipe[1]);
        close(err_pipe[0]);
        close(err_pipe[1]);
        exec_reference(reference, args);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    ReferenceRun run{0, "", ""};
    std::thread err_reader([&] { run.err = read_all(err_pipe[0]); });
    run.out = read_all(out_pipe[0]);
    err_reader.join();
    close(out_pipe[0]);
    close(err_pipe[0]);
    run.code = wait_for(pid);
    return run;
}

int run_reference_beside(const Args& args, const std::function<void()>& meanwhile) {
    const char* reference = reference_tool();
    const pid_t pid = fork();
    if (pid == 0) exec_reference(reference, args);
    if (pid < 0) return say("", "wrapper vorl: cannot fork\n", 70);
    meanwhile();
    return wait_for(pid);
}

void end_as_killed() {
    kill(getpid(), SIGKILL);
    _exit(137);
}

}  // namespace wrappers

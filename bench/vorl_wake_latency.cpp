// Wake latency of the reference tool: from the end of a normal `send` to the exit of the
// `poll` it woke. Prints the median and the 90th percentile over many rounds.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "process/subprocess.h"
#include "suite/fixture/vorl_exe.h"

namespace {

using Clock = std::chrono::steady_clock;

/// A temporary data home, removed with everything in it when released.
class TempHome {
  public:
    TempHome() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vorl-wake-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create temp home");
        path_ = pattern;
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    ~TempHome() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

process::Subprocess start(const TempHome& home, std::vector<std::string> args) {
    auto spawned = process::Subprocess::spawn(process::SpawnPlan{
        std::string(fixture::VORL_EXE),
        std::move(args),
        {{"QEL_HOME", (home.path() / ".qel").string()}, {"VORL_SESSION_ID", std::nullopt}},
        true});
    if (!spawned.ok()) throw std::runtime_error(spawned.error().description);
    return std::move(spawned).value();
}

/// Reads the poller's standard error until it says it waits; false if it ended first.
bool wait_until_waiting(process::Subprocess& poll) {
    std::string seen;
    char buffer[256];
    while (seen.find("WAITING:") == std::string::npos) {
        const ssize_t n = ::read(poll.stderr_pipe().get(), buffer, sizeof buffer);
        if (n == 0) return false;
        if (n > 0) seen.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

/// One round: milliseconds from the reaping of `send` to the reaping of the woken poller.
double one_round(const TempHome& home, int round) {
    const std::string id = "wake" + std::to_string(round);
    process::Subprocess poll = start(home, {"poll", id, "--setup"});
    poll.stdin_pipe().close();
    if (!wait_until_waiting(poll)) throw std::runtime_error("poll ended before waiting");

    Clock::time_point poll_end;
    std::thread waiter([&] {
        (void)poll.wait();
        poll_end = Clock::now();
    });
    process::Subprocess send = start(home, {"send", id, "bench"});
    (void)send.stdin_pipe().write_all("wake up\n");
    send.stdin_pipe().close();
    (void)send.wait();
    const Clock::time_point send_end = Clock::now();
    waiter.join();
    // The poller may be reaped before the sender: it woke before the sender had even exited.
    return std::max(0.0, std::chrono::duration<double, std::milli>(poll_end - send_end).count());
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 50;
    if (rounds < 1) {
        std::fprintf(stderr, "usage: vorl_wake_latency [ROUNDS]\n");
        return 2;
    }
    try {
        const TempHome home;
        std::vector<double> latencies;
        for (int round = 0; round < rounds; ++round) latencies.push_back(one_round(home, round));
        std::printf("wake latency over %d rounds: median %.3f ms, p90 %.3f ms, max %.3f ms\n",
                    rounds, percentile(latencies, 0.5), percentile(latencies, 0.9),
                    percentile(latencies, 1.0));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vorl_wake_latency: %s\n", error.what());
        return 1;
    }
    return 0;
}

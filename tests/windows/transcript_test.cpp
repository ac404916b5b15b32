// Transcripts on Windows are written for PowerShell, the shell a Windows user pastes into: its
// prompt, its quoting, and a comment in place of the POSIX shell's '&' for a background run.

#include "suite/fixture/transcript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

using namespace std::chrono_literals;

const fixture::CommandLine kCommand{
    "C:\\Users\\Zo\u00eb\\vorl.exe",
    {"poll", "p2ptest", "--setup"},
    {{"HOME", "C:\\Temp\\.tmpAb12Cd"}, {"VORL_SESSION_ID", std::nullopt}}};

TEST(Transcript, IsWrittenForPowerShell) {
    const std::string line =
        "PS> & { $saved0 = $env:HOME; $saved1 = $env:VORL_SESSION_ID; try { $env:HOME = "
        "'C:\\Temp\\.tmpAb12Cd'; $env:VORL_SESSION_ID = $null; & 'C:\\Users\\Zo\u00eb\\vorl.exe' "
        "poll p2ptest --setup } finally { $env:HOME = $saved0; $env:VORL_SESSION_ID = $saved1 } }";
    fixture::RunRecord run{
        kCommand, std::nullopt, fixture::Exited{0}, 12ms, std::nullopt, "", "", 0ns, {}};
    EXPECT_EQ(fixture::format_transcript(run),
              line +
                  "\n  started at +0.000 s\n  stdin: none\n  exit code 0 after 0.012 s\n"
                  "  stdout: (empty)\n  stderr: (empty)\n");
    EXPECT_EQ(fixture::format_poll_start(kCommand, 1, 1ms),
              line + "  # in the background\n[1] started at +0.001 s\n");
    fixture::PollRecord poll{kCommand, 1,  1ms, fixture::KilledByTest{}, 3ms, std::nullopt,
                             {},       "", ""};
    EXPECT_EQ(fixture::format_poll_end(poll),
              "[1] killed by the test at +0.003 s (after 0.002 s): vorl.exe poll p2ptest "
              "--setup\n  stdout: (empty)\n  stderr: (empty)\n");
}

}  // namespace

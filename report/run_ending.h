#pragma once

#include <string>
#include <string_view>

namespace report {

/// How a run ended, as its closing event says.
enum class RunEnding {
    ok,          ///< every selected test passed
    failed,      ///< the run fails: a test failed, or a warning fails it
    interrupted  ///< a signal ended the run before its tests did
};

/// The name a results file gives `ending` ("ok", "failed", "interrupted").
std::string_view ending_key(RunEnding ending);

/// How a run ended, as the suite's last line says it: "ok", "FAILED", or "interrupted by
/// SIGINT"; `signal` as the results file gives it.
std::string ending_words(RunEnding ending, std::string_view signal);

}  // namespace report

/*
 * Turns a run's ending into text, as a fixed key or as words for people, where only an interrupted
 * ending uses the signal.
 */
#include "report/run_ending.h"

namespace report {

std::string_view ending_key(RunEnding ending) {
    switch (ending) {
        case RunEnding::ok:
            return "ok";
        case RunEnding::failed:
            return "failed";
        case RunEnding::interrupted:
            return "interrupted";
    }
    // A value outside the enumerators reads as failed, never as ok.
    return "failed";
}

std::string ending_words(RunEnding ending, std::string_view signal) {
    switch (ending) {
        case RunEnding::ok:
            return "ok";
        case RunEnding::interrupted:
            return "interrupted by " + std::string(signal);
        case RunEnding::failed:
            return "FAILED";
    }
    return "FAILED";
}

}  // namespace report

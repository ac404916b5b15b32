/*
 * Signals without a case of their own keep their number, so 9 gives "signal 9".
 */
#include "runner/core/signal_name.h"

#include <csignal>

namespace runner {

std::string signal_name(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "signal " + std::to_string(signal);
    }
}

}  // namespace runner

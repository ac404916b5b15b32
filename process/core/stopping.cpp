#include "process/core/stopping.h"

#include <atomic>

namespace process {
namespace {

std::atomic<bool> stopping_now{false};

}  // namespace

void enter_stopping() noexcept {
    stopping_now.store(true);
}

bool stopping() noexcept {
    return stopping_now.load();
}

}  // namespace process

#include "process/core/retry_budget.h"

#include <thread>

namespace process {
namespace {

class SystemTimer final : public RetryBudget::Timer {
  public:
    RetryBudget::Clock::time_point now() override { return RetryBudget::Clock::now(); }
    void pause(RetryBudget::Clock::duration length) override {
        std::this_thread::sleep_for(length);
    }
};

}  // namespace

RetryBudget::Timer& RetryBudget::system_timer() noexcept {
    static SystemTimer timer;
    return timer;
}

}  // namespace process

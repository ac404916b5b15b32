#include "process/job.h"

#include <atomic>
#include <utility>

#include "process/child_registry.h"

namespace process {

struct JobState {
    JobId id = 0;
    std::atomic<bool> cancelled{false};
};

namespace {

/// Ids are unique for the whole process, so a child registered under a job that is gone can
/// never be taken for a child of a newer one.
std::atomic<JobId> last_id{0};

thread_local JobState* current = nullptr;

}  // namespace

Job::Job() : state_(std::make_shared<JobState>()) {
    state_->id = ++last_id;
}

Job::Membership::Membership(std::shared_ptr<JobState> job) noexcept
    : job_(std::move(job)), previous_(std::exchange(current, job_.get())) {}

Job::Membership::~Membership() {
    current = previous_;
}

Job::Membership Job::join() const noexcept {
    return Membership(state_);
}

void Job::cancel() const noexcept {
    // Marked before the kill, which takes the registry's lock: a child registered meanwhile is
    // either in the registry when the kill looks, or sees the mark when it registers.
    state_->cancelled.store(true);
    kill_job_children(state_->id);
}

JobId Job::id() const noexcept {
    return state_->id;
}

JobId current_job() noexcept {
    return current != nullptr ? current->id : 0;
}

bool current_job_cancelled() noexcept {
    return current != nullptr && current->cancelled.load();
}

}  // namespace process

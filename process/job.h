#pragma once

#include <memory>

#include "process/job_id.h"

namespace process {

/// What the copies of a job and its member threads share (core/job.cpp).
struct JobState;

/// A piece of work whose child processes can be ended together. A thread joins the job for a
/// while (join); every child the thread registers meanwhile (register_child) belongs to it.
/// cancel() kills the process group of each child of the job that is still running and of every
/// child registered under it afterwards. Copies refer to the same job, and a thread that still
/// works for a job keeps it alive: a job cancelled and dropped by its owner goes on killing what
/// a member thread starts later.
class Job {
  public:
    /// A new job, with an id no other job of this process has.
    Job();

    /// The calling thread's time in a job. Releasing it, on the same thread, makes the thread
    /// work again for the job it worked for before.
    class Membership {
      public:
        Membership(const Membership&) = delete;
        Membership& operator=(const Membership&) = delete;
        ~Membership();

      private:
        friend class Job;
        explicit Membership(std::shared_ptr<JobState> job) noexcept;

        std::shared_ptr<JobState> job_;
        JobState* previous_;
    };

    /// Makes the calling thread work for this job until the returned membership is released.
    [[nodiscard]] Membership join() const noexcept;

    /// Kills the process group of every child of the job that is still registered, and of every
    /// child registered under it from now on. Safe from any thread, and more than once.
    void cancel() const noexcept;

    JobId id() const noexcept;

  private:
    std::shared_ptr<JobState> state_;
};

/// The job the calling thread works for; 0 when none.
JobId current_job() noexcept;

/// Whether the job the calling thread works for has been cancelled; false outside any job.
bool current_job_cancelled() noexcept;

}  // namespace process

// The thread of a PipeDrain on POSIX: one poll over the stop pipe and the child's two pipes.

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "process/core/pipe_drain_state.h"
#include "process/posix/descriptor_wait.h"
#include "process/posix/poll_reading.h"

namespace process {
namespace {

/// The stop pipe and the child's two pipes, waited on with one poll.
class PolledDrain final : public DrainedPipes {
  public:
    PolledDrain(const FileDescriptor& stop, FileDescriptor& out, FileDescriptor& err,
                ChildOutput& output)
        : stop_(stop), out_(out), err_(err), output_(output) {}

    bool reading() const override { return out_.is_open() || err_.is_open(); }

    Result<bool> serve(std::optional<std::chrono::milliseconds> timeout) override {
        Result<std::vector<bool>> ready = timeout ? wait_readable({&stop_, &out_, &err_}, *timeout)
                                                  : wait_readable({&stop_, &out_, &err_});
        if (!ready.ok()) return ready.error();
        const std::vector<bool>& readable = ready.value();
        if (readable[0]) return true;
        if (readable[1] &&
            !read_into(out_, output_, OutputStream::standard_output, buffer_, sizeof buffer_)) {
            out_.close();
        }
        if (readable[2] &&
            !read_into(err_, output_, OutputStream::standard_error, buffer_, sizeof buffer_)) {
            err_.close();
        }
        return false;
    }

  private:
    const FileDescriptor& stop_;
    FileDescriptor& out_;
    FileDescriptor& err_;
    ChildOutput& output_;
    char buffer_[65536];
};

}  // namespace

void PipeDrain::drain(State& state) {
    PolledDrain pipes(state.stop_read, state.out, state.err, state.output);
    state.drain_until_stopped(pipes);
}

}  // namespace process

#include "process/child_streams.h"

#include <chrono>
#include <cstddef>
#include <string_view>

#include "process/core/streams_loop.h"
#include "process/posix/descriptor_wait.h"
#include "process/posix/poll_reading.h"

namespace process {
namespace {

/// A child's three pipes served by one poll: its standard input written as the pipe takes it,
/// its standard output and error read as bytes come.
class PolledPipes final : public ServedPipes {
  public:
    PolledPipes(Subprocess& child, std::string_view input, ChildOutput& output)
        : in_(child.stdin_pipe()),
          input_(input),
          output_(output),
          readings_{{&child.stdout_pipe(), OutputStream::standard_output},
                    {&child.stderr_pipe(), OutputStream::standard_error}} {}

    bool writing() const override { return in_.is_open(); }
    void drop_input() override { in_.close(); }
    bool reading() const override {
        return readings_[0].fd->is_open() || readings_[1].fd->is_open();
    }

    Result<Done> serve(std::chrono::milliseconds timeout) override {
        Watched watched[3];
        std::size_t count = 0;
        if (in_.is_open()) watched[count++] = {in_.get(), true};
        for (const Reading& reading : readings_) {
            if (reading.fd->is_open()) watched[count++] = {reading.fd->get(), false};
        }
        const int ready = wait_ready(watched, count, static_cast<int>(timeout.count()));
        if (ready < 0) return os_error("poll the pipes of the child", -ready);
        if (ready == 0) return Done{};  // a signal or a timeout: the loop looks at the child again

        for (std::size_t i = 0; i < count; ++i) {
            if (!watched[i].ready) continue;
            if (watched[i].fd == in_.get()) {
                write_input();
                continue;
            }
            for (Reading& reading : readings_) {
                if (reading.fd->is_open() && reading.fd->get() == watched[i].fd &&
                    !read_into(*reading.fd, output_, reading.stream, buffer_, sizeof buffer_)) {
                    reading.fd->close();
                }
            }
        }
        return Done{};
    }

  private:
    /// One output pipe being read into its stream.
    struct Reading {
        FileDescriptor* fd;
        OutputStream stream;
    };

    void write_input() {
        Result<std::size_t> put = in_.write_some(input_);
        if (!put.ok()) {
            in_.close();  // the child stopped reading: the rest of its input is dropped
            return;
        }
        input_.remove_prefix(put.value());
        if (input_.empty()) in_.close();
    }

    FileDescriptor& in_;
    std::string_view input_;
    ChildOutput& output_;
    Reading readings_[2];
    char buffer_[65536];
};

}  // namespace

bool read_into(const FileDescriptor& pipe, ChildOutput& output, OutputStream stream, char* buffer,
               std::size_t size) {
    // A blocking pipe: read_some returns bytes, 0 at its end, or an error (EINTR retried).
    const Result<std::size_t> got = pipe.read_some(buffer, size);
    if (got.ok() && got.value() > 0) {
        output.add(stream, std::string_view(buffer, got.value()));
        return true;
    }
    output.end(stream, !got.ok());
    return false;
}

Result<StreamsEnd> serve_streams(Subprocess& child, std::string_view input,
                                 std::optional<std::chrono::steady_clock::time_point> deadline,
                                 ChildOutput& output) {
    FileDescriptor& in = child.stdin_pipe();
    if (input.empty()) in.close();
    if (in.is_open()) {
        Result<Done> nonblocking = in.set_nonblocking();
        if (!nonblocking.ok()) return nonblocking.error();
    }
    PolledPipes pipes(child, input, output);
    return serve_until_end(pipes, child, deadline);
}

}  // namespace process

#include "process/child_streams.h"

#include "process/core/exit_watch.h"
#include "process/posix/descriptor_wait.h"
#include "process/posix/poll_reading.h"

namespace process {
namespace {

using Clock = std::chrono::steady_clock;

int timeout_ms(Clock::time_point now, Clock::time_point wake) {
    if (wake <= now) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wake - now).count());
}

/// One output pipe being read into its stream.
struct Reading {
    FileDescriptor* fd;
    OutputStream stream;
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
                                 std::optional<Clock::time_point> deadline, ChildOutput& output) {
    FileDescriptor& in = child.stdin_pipe();
    if (input.empty()) in.close();
    if (in.is_open()) {
        Result<Done> nonblocking = in.set_nonblocking();
        if (!nonblocking.ok()) return nonblocking.error();
    }
    Reading readings[2] = {{&child.stdout_pipe(), OutputStream::standard_output},
                           {&child.stderr_pipe(), OutputStream::standard_error}};
    ExitWatch watch(child, deadline);
    char buffer[65536];

    for (;;) {
        const bool reading_open = readings[0].fd->is_open() || readings[1].fd->is_open();
        // Once the child has gone, input nobody reads any more is dropped.
        if (watch.exited() && in.is_open()) in.close();
        if (!reading_open && !in.is_open()) return StreamsEnd::closed;

        const Clock::time_point now = Clock::now();
        const bool had_exited = watch.exited();
        Result<std::optional<StreamsEnd>> stop = watch.check(now);
        if (!stop.ok()) return stop.error();
        if (stop.value()) return *stop.value();
        if (watch.exited() != had_exited) continue;  // drop the input first

        Watched watched[3];
        std::size_t count = 0;
        if (in.is_open()) watched[count++] = {in.get(), true};
        for (const Reading& reading : readings) {
            if (reading.fd->is_open()) watched[count++] = {reading.fd->get(), false};
        }
        const int ready = wait_ready(watched, count, timeout_ms(now, watch.wake()));
        if (ready < 0) return os_error("poll the pipes of the child", -ready);
        if (ready == 0) continue;  // a signal or a timeout: the checks above run again

        for (std::size_t i = 0; i < count; ++i) {
            if (!watched[i].ready) continue;
            if (watched[i].fd == in.get()) {
                Result<std::size_t> put = in.write_some(input);
                if (!put.ok()) {
                    in.close();  // the child stopped reading: the rest of its input is dropped
                } else {
                    input.remove_prefix(put.value());
                    if (input.empty()) in.close();
                }
                continue;
            }
            for (Reading& reading : readings) {
                if (reading.fd->is_open() && reading.fd->get() == watched[i].fd &&
                    !read_into(*reading.fd, output, reading.stream, buffer, sizeof buffer)) {
                    reading.fd->close();
                }
            }
        }
    }
}

}  // namespace process

#include "process/child_output.h"

#include <utility>

#include "process/stream_limits.h"
#include "text/lines.h"

namespace process {

KeptStream& ChildOutput::kept(OutputStream stream) {
    return stream == OutputStream::standard_output ? out_ : err_;
}

const KeptStream& ChildOutput::kept(OutputStream stream) const {
    return stream == OutputStream::standard_output ? out_ : err_;
}

void ChildOutput::add(OutputStream stream, std::string_view bytes) {
    const std::lock_guard guard(lock_);
    KeptStream& into = kept(stream);
    if (!into.over_cap && !append_within_cap(into.bytes, bytes)) into.over_cap = true;
}

void ChildOutput::end(OutputStream stream, bool read_error) {
    {
        const std::lock_guard guard(lock_);
        KeptStream& into = kept(stream);
        into.ended = true;
        if (read_error) into.bytes.clear();
    }
    ended_.notify_all();
}

KeptStream ChildOutput::copy(OutputStream stream) const {
    const std::lock_guard guard(lock_);
    return kept(stream);
}

KeptStream ChildOutput::take(OutputStream stream) {
    const std::lock_guard guard(lock_);
    KeptStream& from = kept(stream);
    KeptStream taken{std::exchange(from.bytes, {}), from.over_cap, from.ended};
    return taken;
}

bool ChildOutput::ended(OutputStream stream) const {
    const std::lock_guard guard(lock_);
    return kept(stream).ended;
}

bool ChildOutput::over_cap(OutputStream stream) const {
    const std::lock_guard guard(lock_);
    return kept(stream).over_cap;
}

bool ChildOutput::wait_for_end(OutputStream stream,
                               std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock guard(lock_);
    return ended_.wait_until(guard, deadline, [&] { return kept(stream).ended; });
}

std::string ChildOutput::complete_lines() const {
    const std::lock_guard guard(lock_);
    return text::complete_lines(out_.bytes, out_.ended);
}

}  // namespace process

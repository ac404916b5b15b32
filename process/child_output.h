#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>

namespace process {

/// Which output stream of a child.
enum class OutputStream { standard_output, standard_error };

/// One output stream of a child, as much of it as is kept.
struct KeptStream {
    std::string bytes;      ///< what the child wrote, at most STREAM_CAP bytes
    bool over_cap = false;  ///< more than STREAM_CAP came; the rest was read and dropped
    bool ended = false;     ///< the stream reached its end (or a read error ended it)
};

/// What was read of a child's standard output and error: the one place that keeps what a child
/// wrote. The one reader of the child's pipes adds to it (serve_streams on the thread that
/// started the child, or the thread of a PipeDrain); anyone may look at it meanwhile. One lock
/// guards it, held only to add, copy or mark.
class ChildOutput {
  public:
    /// Adds bytes read from `stream`; past STREAM_CAP they are dropped and the stream is marked
    /// as over the cap.
    void add(OutputStream stream, std::string_view bytes);
    /// The stream reached its end; a read error ends it too, and drops what it kept.
    void end(OutputStream stream, bool read_error = false);

    /// A copy of the stream as it is now.
    KeptStream copy(OutputStream stream) const;
    /// Moves the stream's bytes out; whatever comes later is kept from nothing.
    KeptStream take(OutputStream stream);
    bool ended(OutputStream stream) const;
    /// Whether more than STREAM_CAP came, so that some of the stream was dropped.
    bool over_cap(OutputStream stream) const;
    /// Blocks until the stream has ended or `deadline` has come; whether it ended.
    bool wait_for_end(OutputStream stream, std::chrono::steady_clock::time_point deadline) const;
    /// The complete lines of standard output so far (text::complete_lines): what a test that
    /// reads the output line by line has seen.
    std::string complete_lines() const;

  private:
    KeptStream& kept(OutputStream stream);
    const KeptStream& kept(OutputStream stream) const;

    mutable std::mutex lock_;
    mutable std::condition_variable ended_;
    KeptStream out_;
    KeptStream err_;
};

}  // namespace process

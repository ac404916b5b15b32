#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "report/run_results.h"

namespace report {

/// The newest major version of the results format this program reads; a file of a newer major
/// version is refused, one of a newer minor version read for what this version knows.
inline constexpr unsigned READABLE_FORMAT_MAJOR = 1;

/// The bytes each text of a run keeps at each of its ends when the reader reads it: a longer
/// text (a test's output, a message) is cut to its first and last 64 KiB, with
/// "[... N bytes left out ...]" on a line of its own between them, as the suite cuts a stream.
inline constexpr std::size_t SHOWN_END_SIZE = std::size_t{64} * 1024;

/// A results file's lines as written, byte for byte (without their line feeds), for a merge to
/// write them again.
struct ResultsLines {
    std::string start;
    std::vector<std::vector<std::string>> events;  ///< per test of the run, in the file's order
    std::string end;
};

/// The run in the results file at `path`, which `vorl-suite --json` wrote, each text cut to its
/// ends (SHOWN_END_SIZE). The file is read as a stream: however large it is, the reader holds
/// one line of it at a time, and of each text in it only its ends. Throws InputError, naming
/// the file and the line where it can, when the file cannot be read or is not a results file,
/// is of a newer major format, holds events the run cannot be made of, or is cut short (a run
/// killed while it wrote: a last line without its end, or no closing event).
RunResults read_results(const std::string& path);

/// As read_results, and puts in `lines` the file's lines that make the run (its start, each
/// test's events, its end) as written: their memory is the file's.
RunResults read_results(const std::string& path, ResultsLines& lines);

}  // namespace report

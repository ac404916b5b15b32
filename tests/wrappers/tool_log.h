#pragma once

#include <string>
#include <string_view>

namespace wrappers {

/// The variable that names the tool log: a file to which every invocation of a wrapper tool
/// appends one line saying it ran (kRanLine and its HOME), and one more line for anything that
/// kept it from doing its work (an unknown act, a reference tool it cannot run). A test reads
/// it to know that its run reached the tool.
inline constexpr const char* kToolLogVariable = "VORL_WRAPPER_LOG";

/// How the line of an invocation that ran starts; its HOME follows, then a line feed.
inline constexpr std::string_view kRanLine = "ran in ";

/// Appends `line` to the tool log when the run keeps one: one write to a file opened for
/// appending, so that the lines of tools running at the same time never interleave. A log that
/// cannot be written is left out: the test that reads it finds the line missing.
void log_line(const std::string& line);

/// The variable that names the reference tool a wrapper hands invocations to; unset or empty,
/// it is the one built with the wrapper. A test that copies the tools somewhere sets it.
inline constexpr const char* kReferenceVariable = "VORL_REFERENCE";

}  // namespace wrappers

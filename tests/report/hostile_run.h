#pragma once

#include "tests/report/report_runs.h"
#include "tests/support/xml_reading.h"

namespace report_tests {

/// Runs the suite, labelled with a script, against a tool that writes markup, terminal colour
/// codes, characters that reorder or hide text and bytes that are not UTF-8 to both its streams and
/// exits 0, over native_list_empty (which it passes) and native_setup (which it fails): the run's
/// results file is hostile.json in `folder`. The run must exit with 101.
void write_hostile_results(const Folder& folder);

/// Expects the page of hostile.json to show every byte of that run as text: no element,
/// attribute or title of its own comes of it, nothing on the page loads or leads off it, and
/// all of it is there to read (the label, the tool's bytes in both transcripts, the escape
/// character as "\x1b" in both, the characters that reorder or hide text by name and the bytes
/// that are not UTF-8 as U+FFFD).
void expect_hostile_shown_as_text(const support::XmlDocument& page);

}  // namespace report_tests

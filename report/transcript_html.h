#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "report/page_rows.h"
#include "report/run_results.h"

namespace report {

/// The id of the transcript of test `test` (its row's index) in run `run`: "r2-t7".
std::string transcript_id(std::size_t run, std::size_t test);

/// The id of the section with every transcript of test `test`: "test-7".
std::string test_section_id(std::size_t test);

/// Why `record` failed, as HTML: its message (the first line only unless `whole`), where the
/// failing check stands, and why it was an error when it was one; why an ignored test did not
/// run; empty for a test that did not fail.
std::string failure_html(const TestRecord& record, bool whole);

/// The transcripts of a page: a section per row (the test's name and description), holding for
/// each run that ran the test a collapsible transcript, open where the test failed: its
/// failure, warnings and failed tries, and everything the test printed.
std::string transcripts_html(const std::vector<RunResults>& runs, const std::vector<PageRow>& rows);

}  // namespace report

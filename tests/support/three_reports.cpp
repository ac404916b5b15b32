#include "tests/support/three_reports.h"

#include <libxml/parser.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "tests/support/xml_reading.h"

namespace support {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

RunSeen with_selected(const std::vector<std::string>& selected) {
    RunSeen run;
    for (const std::string& name : selected) run.tests[name];
    return run;
}

/// The message at the end of a block: what follows its last "thread '...' failed at ...:" line.
std::string message_in(const std::string& block) {
    const std::size_t failed = block.rfind("' failed at ");
    if (failed == std::string::npos) return "";
    const std::size_t start = block.find('\n', failed);
    std::string message = block.substr(start + 1);
    if (message.ends_with('\n')) message.pop_back();
    return message;
}

/// The words a summary counts, each with 0 until a report says otherwise.
std::map<std::string, long> zero_counts() {
    return {{"passed", 0},
            {"failed", 0},
            {"ignored", 0},
            {"filtered out", 0},
            {"flaky", 0},
            {"failed as expected", 0},
            {"unexpectedly passing", 0},
            {"did not run", 0}};
}

/// The counts of a console summary: "N words" parts between "; ".
std::map<std::string, long> console_counts(std::string summary) {
    std::map<std::string, long> counts = zero_counts();
    summary = summary.substr(summary.find(". ") + 2);
    std::size_t at = 0;
    while (at < summary.size()) {
        const std::size_t end = std::min(summary.find("; ", at), summary.size());
        const std::string part = summary.substr(at, end - at);
        const std::size_t space = part.find(' ');
        if (space != std::string::npos && counts.count(part.substr(space + 1)) != 0) {
            counts[part.substr(space + 1)] = std::stol(part.substr(0, space));
        }
        at = end + 2;
    }
    return counts;
}

Verdict console_verdict(const std::string& word) {
    if (word == "ok") return Verdict::passed;
    if (word.starts_with("ok (flaky")) return Verdict::flaky;
    if (word == "ok (unexpectedly passing)") return Verdict::unexpected_pass;
    if (word == "FAILED (expected)") return Verdict::expected_failure;
    if (word.starts_with("FAILED (error")) return Verdict::error;
    if (word.starts_with("FAILED")) return Verdict::failed;
    if (word.starts_with("ignored")) return Verdict::ignored;
    return Verdict::not_run;
}

}  // namespace

const char* name_of(Verdict verdict) {
    switch (verdict) {
        case Verdict::passed:
            return "passed";
        case Verdict::flaky:
            return "flaky";
        case Verdict::failed:
            return "failed";
        case Verdict::error:
            return "error";
        case Verdict::ignored:
            return "ignored";
        case Verdict::expected_failure:
            return "expected failure";
        case Verdict::unexpected_pass:
            return "unexpected pass";
        case Verdict::interrupted:
            return "interrupted";
        case Verdict::not_run:
            return "not run";
    }
    return "?";
}

RunSeen read_console(const std::string& out, const std::vector<std::string>& selected) {
    static const std::set<std::string> titles = {
        "successes:", "expected failures:", "failures:", "interrupted:", "warnings:"};
    RunSeen run = with_selected(selected);
    std::string section;  // the title the lines below stand under; empty before the first
    std::string block_test;
    bool block_is_try = false;
    std::string block;
    const auto close_block = [&] {
        if (block_test.empty()) return;
        // The blank line before the next header belongs to the report, not to the block.
        if (block.ends_with("\n\n")) block.pop_back();
        TestSeen& test = run.tests[block_test];
        if (block_is_try) {
            test.failed_tries.push_back(block);
        } else {
            test.output = block;
            test.message = message_in(block);
        }
        block_test.clear();
        block.clear();
    };
    for (const std::string& line : lines_of(out)) {
        const bool title = titles.count(line) != 0;
        const bool block_head = line.starts_with("---- ") && line.ends_with(" ----");
        if (block_head || title) close_block();
        if (block_head) {
            const std::string head = line.substr(5, line.size() - 10);
            block_test = head.substr(0, head.find(' '));
            block_is_try = head.find("(try ") != std::string::npos;
        } else if (!block_test.empty()) {
            block += line + '\n';
        } else if (title) {
            section = line.substr(0, line.size() - 1);
        } else if (line.starts_with("test result: ")) {
            run.passed = line.starts_with("test result: ok.");
            run.counts = console_counts(line);
        } else if (line.starts_with("test run interrupted by ")) {
            run.interrupted = true;
        } else if (section.empty() && line.starts_with("test ") &&
                   line.find(" ... ") != std::string::npos) {
            const std::size_t dots = line.find(" ... ");
            std::string word = line.substr(dots + 5);
            if (const std::size_t time = word.find(" <"); time != std::string::npos) {
                word.resize(time);
            }
            run.tests[line.substr(5, dots - 5)].verdict = console_verdict(word);
        } else if (line.starts_with("    ") && section == "interrupted") {
            run.tests[line.substr(4)].verdict = Verdict::interrupted;
        } else if (line.starts_with("    ") && section == "warnings") {
            const std::string warning = line.substr(4);
            const std::size_t colon = warning.find(": ");
            const std::string name = colon == std::string::npos ? "" : warning.substr(0, colon);
            if (run.tests.count(name) != 0) {
                run.tests[name].warnings.push_back(warning.substr(colon + 2));
            } else {
                run.warnings.push_back(warning);
            }
        }
    }
    close_block();
    return run;
}

RunSeen read_json(const std::string& out, const std::vector<std::string>& selected) {
    using nlohmann::json;
    RunSeen run = with_selected(selected);
    for (const std::string& line : lines_of(out)) {
        const json event = json::parse(line, nullptr, false);
        if (!event.is_object()) continue;
        const auto warnings = [&] {
            std::vector<std::string> list;
            for (const json& warning : event.value("warnings", json::array())) {
                list.push_back(warning.get<std::string>());
            }
            return list;
        };
        if (event.value("type", "") == "suite") {
            const std::string kind = event.value("event", "");
            run.passed = kind == "ok";
            run.interrupted = kind == "interrupted";
            if (kind == "started") continue;
            run.warnings = warnings();
            if (run.interrupted) continue;
            run.counts = {{"passed", event.value("passed", 0L)},
                          {"failed", event.value("failed", 0L)},
                          {"ignored", event.value("ignored", 0L)},
                          {"filtered out", event.value("filtered_out", 0L)},
                          {"flaky", event.value("flaky", 0L)},
                          {"failed as expected", event.value("expected_failures", 0L)},
                          {"unexpectedly passing", event.value("unexpectedly_passing", 0L)},
                          {"did not run", event.value("not_run", 0L)}};
            continue;
        }
        const std::string kind = event.value("event", "");
        if (kind == "started" || kind == "slow") continue;
        TestSeen& test = run.tests[event.value("name", "")];
        test.output = event.value("stdout", "");
        test.message = event.value("message", "");
        test.warnings = warnings();
        if (kind == "ok") {
            test.verdict = event.value("flaky", false) ? Verdict::flaky : Verdict::passed;
            for (const json& failed : event.value("failed_tries", json::array())) {
                test.failed_tries.push_back(failed.value("stdout", ""));
            }
        } else if (kind == "ignored") {
            test.verdict = Verdict::ignored;
        } else if (kind == "interrupted") {
            test.verdict = Verdict::interrupted;
        } else if (event.value("expected", false)) {
            test.verdict = Verdict::expected_failure;
        } else if (event.value("reason", "") == "unexpectedly passing") {
            test.verdict = Verdict::unexpected_pass;
        } else if (event.contains("error")) {
            test.verdict = Verdict::error;
        } else {
            test.verdict = Verdict::failed;
        }
    }
    return run;
}

namespace {

/// The warnings a system-err holds: its lines, each without "warning: ".
std::vector<std::string> warnings_in(xmlNode* system_err) {
    std::vector<std::string> warnings;
    for (const std::string& line : lines_of(text_of(system_err))) {
        warnings.push_back(line.starts_with("warning: ") ? line.substr(9) : line);
    }
    return warnings;
}

TestSeen test_in(xmlNode* testcase) {
    TestSeen test;
    test.verdict = Verdict::passed;
    for (xmlNode* child = testcase->children; child != nullptr; child = child->next) {
        if (is_element(child, "failure")) {
            test.message = attribute_of(child, "message");
            test.verdict = attribute_of(child, "type") == "unexpected pass"
                               ? Verdict::unexpected_pass
                               : Verdict::failed;
            if (test.verdict == Verdict::unexpected_pass) test.message.clear();
        } else if (is_element(child, "error")) {
            const bool interrupted = attribute_of(child, "type") == "interrupted";
            test.verdict = interrupted ? Verdict::interrupted : Verdict::error;
            if (!interrupted) test.message = attribute_of(child, "message");
        } else if (is_element(child, "skipped")) {
            const std::string message = attribute_of(child, "message");
            if (message.starts_with("expected failure: ")) {
                test.verdict = Verdict::expected_failure;
                test.message = message.substr(18);
            } else if (message.starts_with("not run: ")) {
                test.verdict = Verdict::not_run;
            } else {
                test.verdict = Verdict::ignored;
            }
        } else if (is_element(child, "flakyFailure")) {
            test.verdict = Verdict::flaky;
            std::string output;
            for (xmlNode* part = child->children; part != nullptr; part = part->next) {
                if (is_element(part, "system-out")) output = text_of(part);
            }
            test.failed_tries.push_back(output);
        } else if (is_element(child, "system-out")) {
            test.output = text_of(child);
        } else if (is_element(child, "system-err")) {
            test.warnings = warnings_in(child);
        }
    }
    return test;
}

}  // namespace

RunSeen read_junit(const std::string& xml) {
    RunSeen run;
    const XmlDocument document(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "report.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (root == nullptr || !is_element(root, "testsuites")) {
        run.warnings.push_back("the JUnit report does not parse");
        return run;
    }
    run.passed = attribute_of(root, "failures") == "0" && attribute_of(root, "errors") == "0";
    for (xmlNode* suite = root->children; suite != nullptr; suite = suite->next) {
        if (!is_element(suite, "testsuite")) continue;
        for (xmlNode* child = suite->children; child != nullptr; child = child->next) {
            if (is_element(child, "testcase"))
                run.tests[attribute_of(child, "name")] = test_in(child);
            if (is_element(child, "system-err")) run.warnings = warnings_in(child);
        }
    }
    return run;
}

std::vector<std::string> disagreements(const RunSeen& console, const RunSeen& json,
                                       const RunSeen& junit, const Masking& mask) {
    std::vector<std::string> found;
    const auto differ = [&](const std::string& what, std::string c, std::string j, std::string x) {
        if (mask) {
            c = mask(c);
            j = mask(j);
            x = mask(x);
        }
        if (c != j || j != x) {
            found.push_back(what + ": console \"" + c + "\", JSON \"" + j + "\", JUnit \"" + x +
                            "\"");
        }
    };
    const auto joined = [](const std::vector<std::string>& texts) {
        std::string all;
        for (const std::string& text : texts) all += "[" + text + "]";
        return all;
    };
    for (const auto& [name, c] : console.tests) {
        const TestSeen j = json.tests.count(name) ? json.tests.at(name) : TestSeen{};
        const TestSeen x = junit.tests.count(name) ? junit.tests.at(name) : TestSeen{};
        differ(name + " verdict", name_of(c.verdict), name_of(j.verdict), name_of(x.verdict));
        differ(name + " warnings", joined(c.warnings), joined(j.warnings), joined(x.warnings));
        differ(name + " message", c.message.empty() ? j.message : c.message, j.message, x.message);
        differ(name + " output", c.output.empty() ? j.output : c.output, j.output, x.output);
        differ(name + " failed tries",
               c.failed_tries.empty() ? joined(j.failed_tries) : joined(c.failed_tries),
               joined(j.failed_tries), joined(x.failed_tries));
    }
    for (const auto& [name, x] : junit.tests) {
        if (console.tests.count(name) == 0) found.push_back(name + ": only in the JUnit report");
    }
    const auto verdict = [](const RunSeen& run) {
        return std::string(run.interrupted ? "interrupted" : run.passed ? "ok" : "FAILED");
    };
    // JUnit has no word for the run's verdict beyond its counts, nor for an interrupt.
    differ("run verdict", verdict(console), verdict(json), verdict(console));
    differ("run warnings", joined(console.warnings), joined(json.warnings), joined(junit.warnings));
    for (const auto& [word, count] : console.counts) {
        const long in_json = json.counts.count(word) ? json.counts.at(word) : -1;
        if (count != in_json) {
            found.push_back("count of " + word + ": console " + std::to_string(count) + ", JSON " +
                            std::to_string(in_json));
        }
    }
    return found;
}

}  // namespace support

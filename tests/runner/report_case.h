#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process/subprocess.h"

/// One run of the demo suite and the report it must give, exactly (times and positions
/// masked). Tables of cases are instantiated in several files.
struct ReportCase {
    const char* what;
    std::vector<std::string> args;
    process::EnvChanges env;
    int exit_code;
    std::string out;
    std::string err = "";
};

/// Runs a ReportCase and compares standard output, standard error and the exit status.
class RunnerReport : public testing::TestWithParam<ReportCase> {};

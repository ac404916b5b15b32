#pragma once

#include <string>
#include <vector>

#include "process/subprocess.h"
#include "tests/support/temp_folder.h"

namespace demo {

/// What one run of the demo suite gave.
struct DemoRun {
    int exit_code;
    std::string out;
    std::string err;
};

/// A private folder for DEMO_STATE_DIR, removed with everything in it on release.
class StateDir {
  public:
    const std::string& path() const { return path_; }
    /// The file the demo recorded under `name`, or empty while it has not.
    std::string read(const std::string& name) const;

  private:
    support::TempFolder folder_{"runner-test."};
    std::string path_ = folder_.path().string();
};

/// The environment for the demo: `state` as DEMO_STATE_DIR, the runner's own variables
/// removed so that the caller's environment cannot change a run, then `extra`.
process::EnvChanges demo_env(const StateDir& state, const process::EnvChanges& extra = {});

/// Runs the demo suite to completion, with a state folder of its own.
DemoRun run_demo(const std::vector<std::string>& args, const process::EnvChanges& extra = {});

/// Runs the demo suite to completion with `state` as its state folder.
DemoRun run_demo_in(const StateDir& state, const std::vector<std::string>& args,
                    const process::EnvChanges& extra = {});

/// Runs the demo suite with `state` as its state folder until its test records `marker` there,
/// then sends it SIGINT and reads what it reported (waiting for the marker is bounded, and not a
/// timing check: it only finds the moment).
DemoRun run_demo_interrupted(const StateDir& state, const std::vector<std::string>& args,
                             const process::EnvChanges& extra, const std::string& marker);

/// Replaces every elapsed time ("0.53s") with "T.TTs", every test time ("<0.512s>") with
/// "<T.TTTs>" and every position in the demo's source with "demo_suite.cpp:L:C", so reports
/// compare as text.
std::string masked(const std::string& report);

/// The lines of `text`, without their newlines.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace demo

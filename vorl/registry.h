#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vorl/perch_record.h"

namespace vorl {

/// A perch record that was read, or why it could not be.
struct LoadedRecords {
    std::vector<PerchRecord> records;   ///< sorted by id
    std::vector<std::string> problems;  ///< one line per perch that was skipped
};

/// The perch registry, the folder "vorlery" in the data home: one folder per perch holding
/// info.json, an empty "ready" file and the "inbox" folder. Only ids that passed
/// is_valid_perch_id are ever joined onto its path.
class Registry {
  public:
    /// The registry inside `data_home`; nothing is created until a perch is registered.
    explicit Registry(std::filesystem::path data_home);

    /// The folder of perch `id` (whether or not it exists).
    std::filesystem::path perch_dir(const std::string& id) const { return root_ / id; }
    /// The inbox folder of perch `id`.
    std::filesystem::path inbox_dir(const std::string& id) const { return root_ / id / "inbox"; }

    /// True when the perch can take messages (its inbox folder exists).
    bool has_perch(const std::string& id) const;

    /// Creates the perch, or refreshes its record and readiness marker; its inbox is kept.
    void register_perch(const PerchRecord& record) const;

    /// Replaces the record of an existing perch.
    void write_record(const PerchRecord& record) const;

    /// Reads one record; nothing, with `problem` set, when it is missing or malformed.
    std::optional<PerchRecord> read_record(const std::string& id, std::string& problem) const;

    /// Removes the perch with everything in it; false when there was none. The folder is first
    /// renamed away in one step, so writers and pollers never see a half-removed perch.
    bool remove_perch(const std::string& id) const;

    /// The ids of all perch folders, sorted; an absent registry has none.
    std::vector<std::string> perch_ids() const;

    /// Every readable record; unreadable or malformed ones are named in `problems`.
    LoadedRecords load_records() const;

  private:
    std::filesystem::path root_;
};

/// Writes each problem to standard error as "vorl: skipping perch ...".
void report_problems(const std::vector<std::string>& problems);

}  // namespace vorl

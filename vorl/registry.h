#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vorl/perch_record.h"
#include "vorl/private_files.h"

namespace vorl {

/// A record larger than this is not read: it is reported as unreadable and skipped.
constexpr std::uint64_t max_record_bytes = std::uint64_t{1024} * 1024;

/// A perch record that was read, or why it could not be.
struct LoadedRecords {
    std::vector<PerchRecord> records;   ///< sorted by id
    std::vector<std::string> problems;  ///< one line per perch that was skipped
};

/// The perch registry, the folder "vorlery" in the data home: one folder per perch holding
/// info.json, an empty "ready" file and the "inbox" folder. Only ids that passed
/// is_valid_perch_id are ever joined onto its path. Nothing here writes to the terminal; a
/// folder that cannot be read is a thrown ToolError, never taken for an empty one.
class Registry {
  public:
    /// The call that empties and removes a stopped perch's tombstone (remove_tree's contract).
    using TombstoneRemoval = std::function<int(const std::filesystem::path&)>;

    /// The registry inside `data_home`; nothing is created until a perch is registered.
    /// `remove_tombstone` is remove_tree but in tests, which use it to refill a tombstone while
    /// stop empties it, as a late writer can.
    explicit Registry(const std::filesystem::path& data_home,
                      TombstoneRemoval remove_tombstone = remove_tree);

    /// The folder of perch `id` (whether or not it exists).
    std::filesystem::path perch_dir(const std::string& id) const { return root_ / id; }
    /// The inbox folder of perch `id`.
    std::filesystem::path inbox_dir(const std::string& id) const { return root_ / id / "inbox"; }

    /// True when the perch is whole and can take messages: real folders (no links) for the
    /// perch and its inbox, and a record (which may still prove unreadable). Throws a ToolError
    /// when that cannot be seen.
    bool has_perch(const std::string& id) const;

    /// Creates the perch whole or not at all (built in a hidden folder, then renamed into
    /// place), or refreshes the record and readiness marker of an existing one, keeping its
    /// inbox. Half-built perches and tombstones of ended processes are swept first.
    void register_perch(const PerchRecord& record) const;

    /// Replaces the record of an existing perch.
    void write_record(const PerchRecord& record) const;

    /// Reads one record; nothing, with `problem` set, when it is missing, not a regular file,
    /// larger than max_record_bytes or malformed.
    std::optional<PerchRecord> read_record(const std::string& id, std::string& problem) const;

    /// Removes the perch with everything in it; false when there was none. The folder is first
    /// renamed away in one step, so writers and pollers never see a half-removed perch, and
    /// the tombstone is then removed until it is gone.
    bool remove_perch(const std::string& id) const;

    /// Removes the tombstones and half-built perches of processes that have ended; with
    /// `every_tombstone`, all tombstones whoever made them.
    void sweep_debris(bool every_tombstone) const;

    /// The ids of all perch folders, sorted; an absent registry has none.
    std::vector<std::string> perch_ids() const;

    /// Every readable record; unreadable or malformed ones are named in `problems`.
    LoadedRecords load_records() const;

  private:
    /// read_record below the open registry folder, no link followed on the way.
    static std::optional<PerchRecord> read_record(const Folder& registry, const std::string& id,
                                                  std::string& problem);
    bool create_whole(const PerchRecord& record) const;
    void refresh(const PerchRecord& record) const;

    std::filesystem::path root_;
    TombstoneRemoval remove_tombstone_;
};

}  // namespace vorl

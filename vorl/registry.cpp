#include "vorl/registry.h"

#include <cerrno>

#include "vorl/inbox_watch.h"
#include "vorl/path_text.h"
#include "vorl/perch_id.h"
#include "vorl/private_files.h"
#include "vorl/process_stamp.h"
#include "vorl/tool_error.h"

namespace vorl {

namespace {

// Hidden names can never be perch ids, so these folders are invisible to every listing. Each
// carries its maker's unique_name_part, so a later command can tell whether it was abandoned.
constexpr std::string_view tombstone_prefix = ".stopped-";
constexpr std::string_view building_prefix = ".new-";

/// How many times a tombstone that keeps getting entries is emptied before `stop` gives up.
constexpr int tombstone_attempts = 100;

bool is_debris_name(std::string_view name) {
    return name.starts_with(tombstone_prefix) || name.starts_with(building_prefix);
}

/// The record's path below the registry folder.
std::string record_below_registry(const std::string& id) {
    return id + "/info.json";
}

/// The record's path as messages show it.
std::string shown_record_path(const std::filesystem::path& registry, const std::string& id) {
    return path_text(registry / id / "info.json");
}

}  // namespace

Registry::Registry(const std::filesystem::path& data_home, TombstoneRemoval remove_tombstone)
    : root_(data_home / "vorlery"), remove_tombstone_(std::move(remove_tombstone)) {}

bool Registry::has_perch(const std::string& id) const {
    return entry_kind(perch_dir(id)) == EntryKind::folder &&
           entry_kind(inbox_dir(id)) == EntryKind::folder &&
           entry_kind(perch_dir(id) / "info.json") != EntryKind::none;
}

void Registry::register_perch(const PerchRecord& record) const {
    // The data home itself may be a link the user set up; inside it nothing is followed.
    make_private_dirs(root_.parent_path());
    make_private_dir(root_);
    sweep_debris(false);
    for (int attempt = 0;; ++attempt) {
        if (entry_kind(perch_dir(record.vorl_id)) == EntryKind::none && create_whole(record)) {
            return;
        }
        try {
            refresh(record);
            return;
        } catch (const ToolError&) {
            // A perch stopped while it was refreshed is created anew; anything else is an error.
            if (attempt >= 10 || entry_kind(perch_dir(record.vorl_id)) != EntryKind::none) throw;
        }
    }
}

bool Registry::create_whole(const PerchRecord& record) const {
    const std::filesystem::path building =
        root_ / (std::string(building_prefix) + unique_name_part() + "-" + record.vorl_id);
    try {
        make_private_dir(building);
        make_private_dir(building / "inbox");
        write_new_private_file(building / "info.json", to_json(record));
        write_new_private_file(building / "ready", "");
    } catch (const ToolError&) {
        remove_tree(building);
        throw;
    }
    if (rename_entry(building, perch_dir(record.vorl_id))) return true;
    const int error = errno;
    remove_tree(building);
    // Another process made the perch meanwhile: it is refreshed instead.
    if (error == EEXIST || error == ENOTEMPTY) return false;
    throw_system("create perch " + path_text(perch_dir(record.vorl_id)), error);
}

void Registry::refresh(const PerchRecord& record) const {
    const std::filesystem::path dir = perch_dir(record.vorl_id);
    if (entry_kind(dir) != EntryKind::folder) {
        throw_system("use perch folder " + path_text(dir), ENOTDIR);
    }
    make_private_dir(inbox_dir(record.vorl_id));
    write_record(record);
    write_private_file_atomically(dir / "ready", "");
}

void Registry::write_record(const PerchRecord& record) const {
    write_private_file_atomically(perch_dir(record.vorl_id) / "info.json", to_json(record));
}

std::optional<PerchRecord> Registry::read_record(const std::string& id,
                                                 std::string& problem) const {
    std::optional<Folder> registry;
    try {
        registry = Folder::open(root_);
    } catch (const ToolError& error) {
        problem = error.message;
        return std::nullopt;
    }
    if (!registry) {
        problem = system_error_text("read " + shown_record_path(root_, id), ENOENT);
        return std::nullopt;
    }
    return read_record(*registry, id, problem);
}

std::optional<PerchRecord> Registry::read_record(const Folder& registry, const std::string& id,
                                                 std::string& problem) {
    std::string text;
    const std::string relative = record_below_registry(id);
    if (!registry.read_small_file(relative, max_record_bytes, text, problem)) {
        if (problem.empty()) {
            problem = system_error_text("read " + shown_record_path(registry.path(), id), ENOENT);
        }
        return std::nullopt;
    }
    std::optional<PerchRecord> record = parse_perch_record(text, problem);
    if (record && record->vorl_id != id) {
        problem = "its record names \"" + record->vorl_id + "\"";
        return std::nullopt;
    }
    if (!record) problem = shown_record_path(registry.path(), id) + ": " + problem;
    return record;
}

bool Registry::remove_perch(const std::string& id) const {
    const std::filesystem::path tombstone =
        root_ / (std::string(tombstone_prefix) + unique_name_part() + "-" + id);
    if (!rename_entry(perch_dir(id), tombstone)) {
        const int error = errno;
        if (error == ENOENT) return false;
        throw_system("remove perch " + path_text(perch_dir(id)), error);
    }
    // Pollers that wait without a folder watch learn here that their perch is gone.
    wake_waiting_pollers(tombstone);
    // A writer that opened a file in the perch before the rename may still add to it; the
    // tombstone is emptied again until it is gone.
    int error = 0;
    for (int attempt = 0; attempt < tombstone_attempts; ++attempt) {
        error = remove_tombstone_(tombstone);
        if (error != ENOTEMPTY && error != EEXIST) break;
    }
    if (error != 0) throw_system("remove " + path_text(tombstone), error);
    return true;
}

void Registry::sweep_debris(bool every_tombstone) const {
    for (const std::string& name : sorted_entry_names(root_, is_debris_name)) {
        std::string_view rest = name;
        rest.remove_prefix(rest.find('-') + 1);
        std::string_view id;
        const std::optional<ProcessStamp> owner = parse_unique_name_part(rest, id);
        const bool tombstone = name.starts_with(tombstone_prefix);
        if ((every_tombstone && tombstone) || (owner && !is_running(*owner))) {
            if (const int error = remove_tree(root_ / name); error != 0) {
                throw_system("remove " + path_text(root_ / name), error);
            }
        }
    }
}

std::vector<std::string> Registry::perch_ids() const {
    return sorted_entry_names(root_, is_valid_perch_id);
}

LoadedRecords Registry::load_records() const {
    LoadedRecords loaded;
    // One open registry folder serves every lookup: no path is resolved from the root again.
    const std::optional<Folder> registry = Folder::open(root_);
    if (!registry) return loaded;
    const std::vector<std::string> ids = registry->sorted_entry_names(is_valid_perch_id);
    loaded.records.reserve(ids.size());
    for (const std::string& id : ids) {
        std::string problem;
        if (std::optional<PerchRecord> record = read_record(*registry, id, problem)) {
            loaded.records.push_back(std::move(*record));
        } else {
            loaded.problems.push_back(id + ": " += problem);
        }
    }
    return loaded;
}

}  // namespace vorl

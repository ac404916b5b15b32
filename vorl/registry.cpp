#include "vorl/registry.h"

#include <sys/stat.h>

#include <cerrno>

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

/// The kind of the entry at `path` as lstat sees it: 0 when there is none. Throws a ToolError
/// when the entry cannot be looked up.
mode_t entry_kind(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) return info.st_mode & S_IFMT;
    if (errno == ENOENT || errno == ENOTDIR) return 0;
    throw ToolError{ExitCode::failure, system_error_text("look up " + path.string(), errno)};
}

[[noreturn]] void throw_system(const std::string& action, int code) {
    throw ToolError{ExitCode::failure, system_error_text(action, code)};
}

}  // namespace

Registry::Registry(std::filesystem::path data_home) : root_(std::move(data_home) / "vorlery") {}

bool Registry::has_perch(const std::string& id) const {
    return entry_kind(perch_dir(id)) == S_IFDIR && entry_kind(inbox_dir(id)) == S_IFDIR &&
           entry_kind(perch_dir(id) / "info.json") != 0;
}

void Registry::register_perch(const PerchRecord& record) const {
    // The data home itself may be a link the user set up; inside it nothing is followed.
    make_private_dirs(root_.parent_path());
    make_private_dir(root_);
    sweep_debris(false);
    for (int attempt = 0;; ++attempt) {
        if (entry_kind(perch_dir(record.vorl_id)) == 0 && create_whole(record)) return;
        try {
            refresh(record);
            return;
        } catch (const ToolError&) {
            // A perch stopped while it was refreshed is created anew; anything else is an error.
            if (attempt >= 10 || entry_kind(perch_dir(record.vorl_id)) != 0) throw;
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
    if (::rename(building.c_str(), perch_dir(record.vorl_id).c_str()) == 0) return true;
    const int error = errno;
    remove_tree(building);
    // Another process made the perch meanwhile: it is refreshed instead.
    if (error == EEXIST || error == ENOTEMPTY) return false;
    throw_system("create perch " + perch_dir(record.vorl_id).string(), error);
}

void Registry::refresh(const PerchRecord& record) const {
    const std::filesystem::path dir = perch_dir(record.vorl_id);
    if (entry_kind(dir) != S_IFDIR) throw_system("use perch folder " + dir.string(), ENOTDIR);
    make_private_dir(inbox_dir(record.vorl_id));
    write_record(record);
    write_private_file_atomically(dir / "ready", "");
}

void Registry::write_record(const PerchRecord& record) const {
    write_private_file_atomically(perch_dir(record.vorl_id) / "info.json", to_json(record));
}

std::optional<PerchRecord> Registry::read_record(const std::string& id,
                                                 std::string& problem) const {
    std::string text;
    const std::filesystem::path path = perch_dir(id) / "info.json";
    if (!read_small_file(path, max_record_bytes, text, problem)) {
        if (problem.empty()) problem = system_error_text("read " + path.string(), ENOENT);
        return std::nullopt;
    }
    std::optional<PerchRecord> record = parse_perch_record(text, problem);
    if (record && record->vorl_id != id) {
        problem = "its record names \"" + record->vorl_id + "\"";
        return std::nullopt;
    }
    if (!record) problem = path.string() + ": " + problem;
    return record;
}

bool Registry::remove_perch(const std::string& id) const {
    const std::filesystem::path tombstone =
        root_ / (std::string(tombstone_prefix) + unique_name_part() + "-" + id);
    if (::rename(perch_dir(id).c_str(), tombstone.c_str()) != 0) {
        const int error = errno;
        if (error == ENOENT) return false;
        throw_system("remove perch " + perch_dir(id).string(), error);
    }
    // A writer that opened a file in the perch before the rename may still add to it; the
    // tombstone is emptied again until it is gone.
    int error = 0;
    for (int attempt = 0; attempt < tombstone_attempts; ++attempt) {
        error = remove_tree(tombstone);
        if (error != ENOTEMPTY && error != EEXIST) break;
    }
    if (error != 0) throw_system("remove " + tombstone.string(), error);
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
                throw_system("remove " + (root_ / name).string(), error);
            }
        }
    }
}

std::vector<std::string> Registry::perch_ids() const {
    return sorted_entry_names(root_, is_valid_perch_id);
}

LoadedRecords Registry::load_records() const {
    LoadedRecords loaded;
    for (const std::string& id : perch_ids()) {
        std::string problem;
        if (std::optional<PerchRecord> record = read_record(id, problem)) {
            loaded.records.push_back(std::move(*record));
        } else {
            loaded.problems.push_back(id + ": " + problem);
        }
    }
    return loaded;
}

}  // namespace vorl

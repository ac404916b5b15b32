#include "vorl/registry.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "vorl/perch_id.h"
#include "vorl/private_files.h"
#include "vorl/tool_error.h"

namespace vorl {

Registry::Registry(std::filesystem::path data_home) : root_(std::move(data_home) / "vorlery") {}

bool Registry::has_perch(const std::string& id) const {
    struct stat info {};
    return ::stat(inbox_dir(id).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void Registry::register_perch(const PerchRecord& record) const {
    make_private_dirs(inbox_dir(record.vorl_id));
    write_record(record);
    touch_private_file(perch_dir(record.vorl_id) / "ready");
}

void Registry::write_record(const PerchRecord& record) const {
    write_private_file_atomically(perch_dir(record.vorl_id) / "info.json", to_json(record));
}

std::optional<PerchRecord> Registry::read_record(const std::string& id,
                                                 std::string& problem) const {
    std::string text;
    const std::filesystem::path path = perch_dir(id) / "info.json";
    if (!read_whole_file(path, text)) {
        problem = system_error_text("read " + path.string(), errno);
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
    // A leading dot can never be a perch id, so the tombstone is invisible to every listing.
    const std::filesystem::path tombstone =
        root_ / (".stopped-" + id + "-" + process_unique_suffix());
    if (::rename(perch_dir(id).c_str(), tombstone.c_str()) != 0) {
        const int error = errno;
        if (error == ENOENT) return false;
        throw ToolError{ExitCode::failure, system_error_text("remove perch " + id, error)};
    }
    std::error_code ec;
    std::filesystem::remove_all(tombstone, ec);
    if (ec) {
        throw ToolError{ExitCode::failure,
                        "cannot remove " + tombstone.string() + ": " + ec.message()};
    }
    return true;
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

void report_problems(const std::vector<std::string>& problems) {
    for (const std::string& problem : problems) {
        std::fprintf(stderr, "vorl: skipping perch %s\n", problem.c_str());
    }
}

}  // namespace vorl

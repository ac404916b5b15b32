/*
 * Looks up processes through Linux's /proc: one scan matches environment entries, the other check
 * reads a single process's state. Both read live data, so a process may vanish between steps.
 */
#include "tests/support/process_scan.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace support {

std::vector<pid_t> processes_with_env(const std::string& entry) {
    namespace fs = std::filesystem;
    std::vector<pid_t> found;
    std::error_code ignored;
    for (const auto& process : fs::directory_iterator("/proc", ignored)) {
        const std::string pid = process.path().filename();
        // Only all-digit names are processes; this also keeps std::stol from throwing on names
        // such as "self".
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream file(process.path() / "environ", std::ios::binary);
        const std::string environment((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
        // Entries are separated by NUL bytes; a match must be a whole one.
        std::size_t start = 0;
        while (start < environment.size()) {
            std::size_t end = environment.find('\0', start);
            // A last entry without a closing NUL runs to the end of the data.
            if (end == std::string::npos) end = environment.size();
            if (environment.compare(start, end - start, entry) == 0) {
                found.push_back(static_cast<pid_t>(std::stol(pid)));
                // Stopping at the first match lists a pid once even if the entry is repeated.
                break;
            }
            start = end + 1;
        }
    }
    return found;
}

bool has_ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The state follows the command name, which is in parentheses and may hold anything.
    const std::size_t name_end = line.rfind(')');
    // In "7 (a) b) Z 1" the last ')' is at index 6, so the state is at index 8.
    return name_end != std::string::npos && line.size() > name_end + 2 && line[name_end + 2] == 'Z';
}

}  // namespace support

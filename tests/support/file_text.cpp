/*
 * Reads a file's bytes without text translation, or just the number at its start.
 */
#include "tests/support/file_text.h"

#include <fstream>
#include <sstream>

namespace support {

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    // An empty file sets failbit on bytes, yet str() still returns an empty string.
    bytes << in.rdbuf();
    return bytes.str();
}

pid_t read_pid(const std::filesystem::path& file) {
    std::ifstream in(file);
    pid_t pid = -1;
    in >> pid;
    return pid;
}

}  // namespace support

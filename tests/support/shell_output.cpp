#include "tests/support/shell_output.h"

#include <cstdio>
#include <memory>

namespace support {

std::string shell_output(const std::string& line) {
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(line.c_str(), "r"), pclose);
    if (!pipe) return "cannot start a shell";
    std::string out;
    char buffer[4096];
    while (const std::size_t got = fread(buffer, 1, sizeof buffer, pipe.get())) {
        out.append(buffer, got);
    }
    return out;
}

}  // namespace support

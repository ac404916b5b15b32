// Writes each argument it was given, as its system split its command line, to standard output
// in UTF-8, each followed by a NUL: what the argument tables compare.

#include <cstdio>
#include <string>

#include "tests/process/program_main.h"

int contract::program_main(const std::vector<std::string>& args) {
    std::string out;
    for (std::size_t i = 1; i < args.size(); ++i) {
        out += args[i];
        out += '\0';
    }
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0
               ? 0
               : 1;
}

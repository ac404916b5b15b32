// Prints the tool path built into this program, byte for byte.

#include <unistd.h>

#include "suite/fixture/vorl_exe.h"

int main() {
    const std::string& path = fixture::VORL_EXE;
    return ::write(STDOUT_FILENO, path.data(), path.size()) == static_cast<ssize_t>(path.size())
               ? 0
               : 1;
}

#include "tests/wrappers/tool_io.h"

#include <cstdlib>

#include "tests/wrappers/tool_log.h"

namespace wrappers {

const char* reference_tool() {
    const char* chosen = std::getenv(kReferenceVariable);
    return chosen != nullptr && *chosen != '\0' ? chosen : REFERENCE_VORL;
}

std::string data_home() {
    const char* home = std::getenv("QEL_HOME");
    return home != nullptr ? home : "";
}

bool starts_with(const Args& args, std::initializer_list<std::string_view> words) {
    if (args.size() < words.size()) return false;
    size_t i = 0;
    for (std::string_view word : words) {
        if (args[i++] != word) return false;
    }
    return true;
}

}  // namespace wrappers

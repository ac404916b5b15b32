#include "vorl/perch_id.h"

#include <string>

#include "vorl/tool_error.h"

namespace vorl {

namespace {

constexpr std::size_t max_id_length = 64;

bool is_id_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

}  // namespace

bool is_valid_perch_id(std::string_view id) {
    if (id.empty() || id.size() > max_id_length || id.front() == '.') return false;
    for (const char c : id) {
        if (!is_id_char(c)) return false;
    }
    return true;
}

void require_valid_perch_id(std::string_view id) {
    if (!is_valid_perch_id(id)) {
        throw ToolError{ExitCode::usage,
                        "invalid perch id: \"" + std::string(id) +
                            "\" (1-64 of A-Z a-z 0-9 . _ -, not starting with \".\")"};
    }
}

}  // namespace vorl

#pragma once

#include <string_view>

namespace vorl {

/// True for 1 to 64 characters of letters, digits, ".", "_" and "-" that do not start with
/// ".": such a name is always one plain entry of the registry folder, never a path out of it.
bool is_valid_perch_id(std::string_view id);

/// Throws the usage ToolError "invalid perch id: ..." unless `id` is valid.
void require_valid_perch_id(std::string_view id);

}  // namespace vorl

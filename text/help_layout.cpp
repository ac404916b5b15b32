#include "text/help_layout.h"

#include <sstream>

namespace text {
namespace {

constexpr std::size_t help_column = 26;
constexpr std::size_t line_width = 96;

}  // namespace

std::string wrapped(const std::string& text, std::size_t indent) {
    std::istringstream words(text);
    std::string out;
    std::size_t used = indent;
    for (std::string word; words >> word;) {
        if (used > indent && used + 1 + word.size() > line_width) {
            out += '\n' + std::string(indent, ' ');
            used = indent;
        } else if (used > indent) {
            out += ' ';
            ++used;
        }
        out += word;
        used += word.size();
    }
    return out;
}

std::string help_row(std::string left, const std::string& text) {
    if (left.size() + 1 > help_column) {
        left += '\n' + std::string(help_column, ' ');
    } else {
        left.resize(help_column, ' ');
    }
    return left + wrapped(text, help_column) + '\n';
}

}  // namespace text

#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "report/string_ends.h"

namespace report {

/// The lines of a file of JSON objects, one a line, as its bytes arrive, with each JSON string
/// longer than 2 * `end_size` bytes cut to its two ends (see StringEnds): a line is handed on
/// with its strings cut, and also as written when asked for. Holds one line at a time, and of
/// its strings only their ends, so that its memory is bounded by what a reader shows, however
/// long a string is.
class CappedLines {
  public:
    /// A line of the file, without its line feed.
    struct Line {
        std::string_view text;  ///< the line with its long strings cut
        std::string& raw;       ///< the line as written when kept, else empty; the taker may
                                ///< move it away
        bool whole = true;      ///< false for a last line without its line feed
        bool too_long = false;  ///< the line, cut, was still longer than max_line_size: `text`
                                ///< holds its start only
    };
    using Take = std::function<void(const Line&)>;

    /// The most a line may hold once its strings are cut.
    static constexpr std::size_t max_line_size = std::size_t{64} * 1024 * 1024;

    /// Hands each line to `take`; keeps the lines as written as well when `keep_raw`.
    CappedLines(std::size_t end_size, bool keep_raw, Take take);

    /// The next bytes of the file.
    void add(std::string_view bytes);
    /// The file's end: hands on a last line that has no line feed.
    void finish();

  private:
    void add_in_line(std::string_view bytes);
    void add_in_string(std::string_view& bytes);
    void add_decoded(std::string_view bytes);
    void add_escape(char c);
    void add_character(char32_t c);
    void add_code_unit(char32_t unit);
    void pass_decoded();
    void start_cutting();
    void end_string();
    void append_text(std::string_view bytes);
    void end_line(bool whole);

    std::size_t end_size_;
    bool keep_raw_;
    Take take_;
    std::string text_;
    std::string raw_;
    bool too_long_ = false;
    bool line_started_ = false;  ///< a byte of the line after the last line feed came

    bool in_string_ = false;
    std::string string_;                 ///< the string as written, while it is short
    std::optional<StringEnds> cut_;      ///< its decoded ends, once it is long
    std::string decoded_;                ///< decoded bytes on their way to cut_
    std::string escape_;                 ///< an escape sequence begun, from its backslash
    std::optional<char32_t> high_half_;  ///< a high surrogate waiting for its low one
};

}  // namespace report

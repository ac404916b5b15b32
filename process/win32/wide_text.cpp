#include "process/win32/wide_text.h"

#include "text/utf16.h"

namespace process {

// The conversion itself is pure text (text/utf16.h), tested on every system; here it only
// meets wchar_t, which is UTF-16 on Windows. The reference tool keeps its own copy
// (vorl/win32/wide_text.cpp): the tool stands apart from the suite's rooms on purpose, as any
// tool the suite judges does, so that no fault of a helper they shared could make the suite and
// the tool agree.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide API speaks UTF-16");

std::wstring wide_from_utf8(std::string_view text) {
    const std::u16string units = text::utf16_from_utf8(text);
    return {units.begin(), units.end()};
}

std::string utf8_from_wide(std::wstring_view text) {
    const std::u16string units(text.begin(), text.end());
    return text::utf8_from_utf16(units);
}

}  // namespace process

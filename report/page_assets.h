#pragma once

#include <string_view>

namespace report {

/// The page's one style sheet: light and dark colours as the system prefers, every status with
/// its words and a colour, the filters' effect (body[data-filter]).
extern const std::string_view PAGE_STYLE;

/// The page's one script: it reads the status filter from the page's address (?status=failed,
/// ?status=changed where the page offers it; anything else shows all) and sets it on the body. It
/// does nothing else: the page reads the same without it.
extern const std::string_view PAGE_SCRIPT;

/// The page's content security policy: nothing may be loaded from anywhere, not even from the
/// page's own folder; only the inline style and script run.
extern const std::string_view PAGE_POLICY;

}  // namespace report

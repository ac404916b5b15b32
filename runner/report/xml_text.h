#pragma once

#include <string>
#include <string_view>

namespace runner {

/// Where escaped text goes: element content or a double-quoted attribute value.
enum class XmlPlace { content, attribute };

/// Makes arbitrary bytes safe to put into an XML 1.0 document: markup characters become
/// entities; each maximal invalid UTF-8 subpart and each character XML forbids becomes
/// U+FFFD; in attributes, tab and line breaks become character references so they survive.
std::string xml_escape(std::string_view bytes, XmlPlace place);

}  // namespace runner

#pragma once

#include <libxml/tree.h>

#include <string>
#include <vector>

#include "tests/support/xml_reading.h"

namespace report_tests {

/// A page as libxml2's HTML parser reads it, without network and without complaints.
support::XmlDocument parse_page(const std::string& html);

/// Every element of `page`, in document order.
std::vector<xmlNode*> elements_of(const support::XmlDocument& page);

std::string name_of(const xmlNode* node);

/// True when the class attribute of `node` lists `name`.
bool has_class(xmlNode* node, const std::string& name);

/// The elements of `page` named `name` (any name when empty) with the class `class_name`
/// (any when empty).
std::vector<xmlNode*> find(const support::XmlDocument& page, const std::string& name,
                           const std::string& class_name = "");

/// The elements below `node` with the class `class_name`, in document order.
std::vector<xmlNode*> elements_below(xmlNode* node, const std::string& class_name);

/// The element whose id is `id`; null when there is none.
xmlNode* by_id(const support::XmlDocument& page, const std::string& id);

/// The cells of a row, in run order.
std::vector<xmlNode*> cells_of(xmlNode* row);

/// The first descendant of `node` named `name`; null when there is none.
xmlNode* first(xmlNode* node, const std::string& name);

/// Where the link in `cell` leads: the element whose id its href names; null when it has no
/// link or its link leads off the page.
xmlNode* target_of(const support::XmlDocument& page, xmlNode* cell);

/// What on `page` could run, load or lead off the page beyond the page's own parts: elements
/// that load or embed (img, iframe, object, embed), event attributes (on...), and sources or
/// links to http or javascript: addresses. One line per finding; empty when there is none.
std::vector<std::string> foreign_markup(const support::XmlDocument& page);

}  // namespace report_tests

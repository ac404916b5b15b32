/*
 * Parses an HTML page into a libxml2 tree and picks elements out of it by name, class, id or link,
 * so a test can check what the page holds. Searches that go deeper than direct children flatten
 * the tree, or a part of it, into a list in document order and then filter that list. The nodes
 * handed back are not copies: they belong to the parsed document and are good only while it lives.
 */
#include "tests/report/page_reading.h"

#include <libxml/HTMLparser.h>

#include <cctype>

namespace report_tests {
namespace {

// Lists a parent before its children, and these before its next sibling; text and comment nodes
// are skipped. The walk also takes the later siblings of the node it starts at, so callers that
// want only what lies below a node pass its children.
void collect(xmlNode* node, std::vector<xmlNode*>& elements) {
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        elements.push_back(node);
        collect(node->children, elements);
    }
}

std::string lower_case(std::string text) {
    // tolower is undefined for negative values, which non-ASCII bytes have where plain char is
    // signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

support::XmlDocument parse_page(const std::string& html) {
    return support::XmlDocument(
        htmlReadMemory(html.data(), static_cast<int>(html.size()), "page.html", "UTF-8",
                       HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
}

std::vector<xmlNode*> elements_of(const support::XmlDocument& page) {
    std::vector<xmlNode*> elements;
    // A document without a root gives null here, and collect then adds nothing.
    collect(xmlDocGetRootElement(page.get()), elements);
    return elements;
}

std::string name_of(const xmlNode* node) {
    return reinterpret_cast<const char*>(node->name);
}

bool has_class(xmlNode* node, const std::string& name) {
    // The spaces at both ends make the search match whole names only: "cell wide" becomes " cell
    // wide ", which holds " cell " but not " wid ".
    const std::string classes = " " + support::attribute_of(node, "class") + " ";
    return classes.find(" " + name + " ") != std::string::npos;
}

std::vector<xmlNode*> find(const support::XmlDocument& page, const std::string& name,
                           const std::string& class_name) {
    std::vector<xmlNode*> found;
    for (xmlNode* node : elements_of(page)) {
        if ((name.empty() || name_of(node) == name) &&
            (class_name.empty() || has_class(node, class_name))) {
            found.push_back(node);
        }
    }
    return found;
}

std::vector<xmlNode*> elements_below(xmlNode* node, const std::string& class_name) {
    std::vector<xmlNode*> below;
    collect(node->children, below);
    std::erase_if(below, [&](xmlNode* element) { return !has_class(element, class_name); });
    return below;
}

xmlNode* by_id(const support::XmlDocument& page, const std::string& id) {
    for (xmlNode* node : elements_of(page)) {
        if (support::attribute_of(node, "id") == id) return node;
    }
    return nullptr;
}

std::vector<xmlNode*> cells_of(xmlNode* row) {
    std::vector<xmlNode*> cells;
    for (xmlNode* child = row->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && has_class(child, "cell")) cells.push_back(child);
    }
    return cells;
}

xmlNode* first(xmlNode* node, const std::string& name) {
    std::vector<xmlNode*> below;
    collect(node->children, below);
    for (xmlNode* element : below) {
        if (name_of(element) == name) return element;
    }
    return nullptr;
}

xmlNode* target_of(const support::XmlDocument& page, xmlNode* cell) {
    xmlNode* link = first(cell, "a");
    if (link == nullptr) return nullptr;
    const std::string href = support::attribute_of(link, "href");
    // Only a link such as "#run-2" stays on the page; without its # it is the id to look up.
    if (!href.starts_with('#')) return nullptr;
    return by_id(page, href.substr(1));
}

std::vector<std::string> foreign_markup(const support::XmlDocument& page) {
    std::vector<std::string> found;
    for (xmlNode* node : elements_of(page)) {
        const std::string name = name_of(node);
        if (name == "img" || name == "iframe" || name == "object" || name == "embed") {
            found.push_back("an element " + name);
        }
        for (xmlAttr* attribute = node->properties; attribute != nullptr;
             attribute = attribute->next) {
            const std::string attribute_name = reinterpret_cast<const char*>(attribute->name);
            if (lower_case(attribute_name).starts_with("on")) {
                found.push_back("an attribute " + attribute_name + " of " + name);
            }
            if (attribute_name == "src" || attribute_name == "href") {
                // Lower case makes HTTP: and JavaScript: match as well, and the finding shows the
                // value that way. The http prefix covers https too.
                const std::string value =
                    lower_case(support::attribute_of(node, attribute_name.c_str()));
                if (value.starts_with("http") || value.starts_with("javascript:")) {
                    found.push_back(name + " " + attribute_name + "=" + value);
                }
            }
        }
    }
    return found;
}

}  // namespace report_tests

#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>

namespace support {

/// Frees a parsed document.
struct XmlDocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

/// A parsed XML document, freed with its owner.
using XmlDocument = std::unique_ptr<xmlDoc, XmlDocumentFree>;

/// True when `node` is an element named `name`.
bool is_element(const xmlNode* node, const char* name);

/// The value of the attribute `name` of `node`; empty when it has none.
std::string attribute_of(xmlNode* node, const char* name);

/// The text inside `node`, all of it.
std::string text_of(xmlNode* node);

}  // namespace support

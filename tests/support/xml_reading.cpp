#include "tests/support/xml_reading.h"

namespace support {
namespace {

struct XmlFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

std::string owned_text(xmlChar* text) {
    const std::unique_ptr<xmlChar, XmlFree> owned(text);
    return owned ? reinterpret_cast<const char*>(owned.get()) : "";
}

}  // namespace

bool is_element(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::string attribute_of(xmlNode* node, const char* name) {
    return owned_text(xmlGetProp(node, reinterpret_cast<const xmlChar*>(name)));
}

std::string text_of(xmlNode* node) {
    return owned_text(xmlNodeGetContent(node));
}

}  // namespace support

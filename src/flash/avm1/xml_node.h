#pragma once
// The native side of XML and XMLNode objects: the node's kind, name or text, attributes and
// place in its tree. Nodes refer to one another through their script objects, which live in
// the machine's heap as long as the machine.
#include <optional>
#include <string>
#include <vector>

#include "flash/avm1/object.h"

namespace fw::avm1 {

struct XmlNodeData {
    int type = 1;
    std::optional<std::string> value;  // element name or text; none for a document root
    Object* attributes = nullptr;
    Object* parent = nullptr;
    std::vector<Object*> children;
    Object* childNodes = nullptr;  // the childNodes array, made on first use and kept current

    // Documents (XML objects) only.
    bool document = false;
    int status = 0;
    std::optional<std::string> xmlDecl;
    std::optional<std::string> docTypeDecl;
    Object* idMap = nullptr;  // parsed elements by their id attribute
};

}  // namespace fw::avm1

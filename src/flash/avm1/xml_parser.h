#pragma once
// The XML text reader of the script machine: the forgiving hand-written parser of the reference
// player, which keeps what it read before an error and reports the error as a status number.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fw::avm1 {

// XML.status values.
enum XmlStatus : int {
    kXmlOk = 0,
    kXmlCdataNotTerminated = -2,
    kXmlDeclNotTerminated = -3,
    kXmlDocTypeNotTerminated = -4,
    kXmlCommentNotTerminated = -5,
    kXmlElementMalformed = -6,
    kXmlOutOfMemory = -7,
    kXmlAttributeNotTerminated = -8,
    kXmlStartTagNotClosed = -9,
    kXmlEndTagWithoutStart = -10,
};

inline constexpr int kXmlElementNode = 1;
inline constexpr int kXmlTextNode = 3;
// Nodes one parse may create and how deep elements may nest; past either the parse stops with
// kXmlOutOfMemory.
inline constexpr std::size_t kMaxXmlNodes = 200000;
inline constexpr std::size_t kMaxXmlDepth = 2000;

struct XmlParsedNode {
    int parent = -1;  // index of the parent element in the list, -1: the document
    int type = kXmlElementNode;
    std::string value;                                            // element name or text
    std::vector<std::pair<std::string, std::string>> attributes;  // in source order
};

struct XmlParse {
    std::vector<XmlParsedNode> nodes;  // document order, parents before children
    int status = kXmlOk;
    std::optional<std::string> xmlDecl;
    std::optional<std::string> docTypeDecl;
};

XmlParse ParseXml(std::string_view text, bool ignoreWhite);

// The five entities of toString (& < > " ').
std::string XmlEscape(std::string_view text);
// The named entities the reader knows (amp, lt, gt, quot, apos, nbsp; any case); any other
// '&' stays as it is.
std::string XmlUnescape(std::string_view text);

}  // namespace fw::avm1

// XMLNode and XML: the node tree behind the script objects, its navigation properties, editing
// methods, namespaces, toString, parseXML and loading.
#include <algorithm>
#include <cmath>
#include <limits>

#include "flash/avm1/builtins.h"
#include "flash/avm1/xml_node.h"
#include "flash/avm1/xml_parser.h"

namespace fw::avm1 {

namespace {

// Gives null both for values that are not objects and for objects that carry no XML node data, so
// each accessor below can bail out when `this` is not a node.
XmlNodeData* NodeOf(const Value& v) {
    Object* o = v.AsObject();
    return o ? o->xml.get() : nullptr;
}

// The navigation getters use this for a missing neighbour, so a node that exists but has no such
// neighbour gives script null rather than undefined.
Value OrNull(Object* o) {
    return o ? Value(o) : Value(Null{});
}

// The property's own value stays undefined, and reads and writes go through the native functions.
// A null setter leaves the property read-only. The flags keep it out of for-in and out of delete.
void DefineAccessor(Vm& vm, Object* obj, std::string_view name, NativeFn get, NativeFn set) {
    Property& p = obj->SetOwn(name, Value(), true);
    p.getter = vm.NewFunction(get);
    p.setter = set ? vm.NewFunction(set) : nullptr;
    p.flags = kDontEnum | kDontDelete;
}

// Replaces whatever node data the object had, so calling it on an existing node drops its
// children, parent link and attributes. Each node gets its own fresh attributes object.
void InitNode(Vm& vm, Object* o, int type, std::optional<std::string> value) {
    o->xml = std::make_shared<XmlNodeData>();
    o->xml->type = type;
    o->xml->value = std::move(value);
    o->xml->attributes = vm.NewPlain();
}

// A node made by the player (parsing, cloning, createElement) gets the prototype XMLNode has
// now, so that scripts may replace it.
Object* NewNode(Vm& vm, int type, std::optional<std::string> value) {
    // The prototype is looked up on each call rather than cached. Before InstallXml records the
    // XMLNode constructor, nodes fall back to the plain Object prototype.
    Object* proto = vm.xmlNodeCtor ? vm.GetMember(Value(vm.xmlNodeCtor), "prototype").AsObject()
                                   : vm.objectProto;
    Object* o = vm.New(Kind::Plain, proto);
    InitNode(vm, o, type, std::move(value));
    return o;
}

// The childNodes array exists only after GetChildNodes first asks for it; until then there is
// nothing to sync. After that, every change to `children` must call this. The array is overwritten
// wholesale, so any edits a script made to it are lost.
void RefreshChildNodes(XmlNodeData& node) {
    if (!node.childNodes) return;
    node.childNodes->elements.assign(node.children.begin(), node.children.end());
}

// Linear search over the children; gives -1 when `child` is not listed under `parent`.
std::ptrdiff_t ChildIndex(const XmlNodeData& parent, const Object* child) {
    const auto it = std::find(parent.children.begin(), parent.children.end(), child);
    return it == parent.children.end() ? -1 : it - parent.children.begin();
}

// Unlinks in both directions. A root is left alone. A child whose parent does not list it still
// loses its parent pointer.
void Detach(Object* child) {
    XmlNodeData* c = child->xml.get();
    if (!c->parent) return;
    XmlNodeData* p = c->parent->xml.get();
    const std::ptrdiff_t at = ChildIndex(*p, child);
    if (at >= 0) p->children.erase(p->children.begin() + at);
    RefreshChildNodes(*p);
    c->parent = nullptr;
}

// Moves child under parent at the index; refused when the child is the parent or one of its
// ancestors (a cycle), and below a parent so deep that the check would cost too much.
void InsertChild(Object* parent, std::size_t at, Object* child) {
    // Walks from the new parent up to the root. Example: with A > B > C, appending A under C
    // visits C, B, A, finds A, and nothing changes.
    constexpr int kMaxCheckedDepth = 20000;
    int depth = 0;
    for (Object* a = parent; a; a = a->xml->parent) {
        if (a == child || ++depth > kMaxCheckedDepth) return;
    }
    // Detaching first means a node moved within the same parent, or taken from another tree, is
    // never listed twice. The index is clamped only after this, because the removal may have
    // shortened the list.
    Detach(child);
    XmlNodeData* p = parent->xml.get();
    // An index past the end turns the insert into an append.
    at = std::min(at, p->children.size());
    p->children.insert(p->children.begin() + static_cast<std::ptrdiff_t>(at), child);
    child->xml->parent = parent;
    RefreshChildNodes(*p);
}

// A step of -1 gives the previous sibling and +1 the next. The result is null for a root, before
// the first child and after the last.
Object* Sibling(Object* node, int step) {
    Object* parent = node->xml->parent;
    if (!parent) return nullptr;
    const auto& kids = parent->xml->children;
    const std::ptrdiff_t at = ChildIndex(*parent->xml, node);
    if (at < 0) return nullptr;
    const std::ptrdiff_t other = at + step;
    if (other < 0 || other >= static_cast<std::ptrdiff_t>(kids.size())) return nullptr;
    return kids[static_cast<std::size_t>(other)];
}

// An element keeps its name in `value`; other node types have no name.
std::optional<std::string> ElementName(const XmlNodeData& n) {
    if (n.type != kXmlElementNode) return std::nullopt;
    return n.value;
}

// The first xmlns attribute up the tree that declares the prefix; the empty prefix matches any.
Value LookupNamespace(Vm& vm, Object* node, std::string_view prefix) {
    // The walk stops after 100000 ancestors, however deep the tree goes.
    int guard = 0;
    for (Object* n = node; n && guard < 100000; n = n->xml->parent, ++guard) {
        for (const Property& p : n->xml->attributes->Properties()) {
            // Only attributes whose names begin with "xmlns" are looked at. Example: prefix "a"
            // matches "xmlns:a", but not "xmlns" or "xmlns:ab".
            if (p.name.compare(0, 5, "xmlns") != 0) continue;
            const std::string_view rest = std::string_view(p.name).substr(5);
            if (prefix.empty() || (rest.size() > 1 && rest[0] == ':' && rest.substr(1) == prefix))
                return p.value;
        }
    }
    (void)vm;
    return Value(Null{});
}

// Serialises without recursion: a tree built by scripts may be as deep as it likes.
std::string NodeToString(Vm& vm, Object* root) {
    std::string out;
    XmlNodeData* r = root->xml.get();
    // The declarations are written only for a document node, and only once, ahead of the whole
    // tree.
    if (r->document) {
        if (r->xmlDecl) out += *r->xmlDecl;
        if (r->docTypeDecl) out += *r->docTypeDecl;
    }
    // An explicit stack stands in for recursion. `opened` is false only right after a push, and it
    // means the top frame's opening text is not written yet.
    struct Step {
        Object* node;
        std::size_t next;  // next child to write
    };
    std::vector<Step> stack{{root, 0}};
    bool opened = false;
    while (!stack.empty()) {
        Step& top = stack.back();
        XmlNodeData& n = *top.node->xml;
        const bool named = n.type == kXmlElementNode && n.value.has_value();
        if (!opened) {
            opened = true;
            // Non-element nodes are written escaped and popped at once; their children, if any,
            // are never visited.
            if (n.type != kXmlElementNode) {
                out += XmlEscape(n.value.value_or(""));
                stack.pop_back();
                opened = true;
                continue;
            }
            // An element with no name, such as a document root, writes no tag of its own, only its
            // children.
            if (named) {
                out += '<';
                out += *n.value;
                const std::vector<std::string> names = vm.EnumerableNames(n.attributes);
                // Attributes are written in the reverse of the order EnumerableNames returns them.
                for (auto it = names.rbegin(); it != names.rend(); ++it) {
                    out += ' ';
                    out += *it;
                    out += "=\"";
                    out += XmlEscape(vm.ToString(vm.GetMember(Value(n.attributes), *it)));
                    out += '"';
                }
                // A childless element closes itself in its opening tag, so no closing tag follows
                // it below.
                out += n.children.empty() ? " />" : ">";
            }
            // Hands the growing length to the VM after each opening, not only once the whole
            // string is built.
            vm.CheckString(out.size());
        }
        // `next` moves forward before the push, so when the child's frame is popped, this frame
        // resumes at the following child.
        if (top.next < n.children.size()) {
            Object* child = n.children[top.next++];
            stack.push_back({child, 0});
            opened = false;
            continue;
        }
        // Written after the last child has been popped. Unnamed elements and childless ones have
        // no closing tag.
        if (named && !n.children.empty()) {
            out += "</";
            out += *n.value;
            out += '>';
        }
        stack.pop_back();
        opened = true;
    }
    vm.CheckString(out.size());
    return out;
}

// ---- XMLNode ----

Value NodeCtor(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    if (!o) return {};
    if (args.size() >= 2) {
        const double t = vm.ToNumber(args[0]);
        // The type is the first argument reduced to its low byte: 257 gives 1, -1 gives 255, and
        // NaN or infinity gives 0. With fewer than two arguments, the node is an empty text node.
        const int type = std::isfinite(t) ? static_cast<int>(ToUint32(t) & 0xFF) : 0;
        InitNode(vm, o, type, vm.ToString(args[1]));
    } else {
        InitNode(vm, o, kXmlTextNode, std::string());
    }
    return {};
}

Value GetNodeType(Vm&, const Value& self, std::vector<Value>&) {
    XmlNodeData* n = NodeOf(self);
    return n ? Value(n->type) : Value();
}

Value GetNodeName(Vm&, const Value& self, std::vector<Value>&) {
    XmlNodeData* n = NodeOf(self);
    if (!n) return Value(Null{});
    auto name = ElementName(*n);
    return name ? Value(*name) : Value(Null{});
}

Value GetNodeValue(Vm&, const Value& self, std::vector<Value>&) {
    XmlNodeData* n = NodeOf(self);
    // An element's name shares the `value` field, but nodeValue hides it and reports null.
    if (!n || n->type == kXmlElementNode || !n->value) return Value(Null{});
    return Value(*n->value);
}

// One setter serves nodeName and nodeValue: both write the node's one string.
Value SetNodeNameOrValue(Vm& vm, const Value& self, std::vector<Value>& args) {
    XmlNodeData* n = NodeOf(self);
    const Value v = Arg(args, 0);
    // Undefined is ignored. The setter ignores the node type, so assigning nodeValue on an element
    // renames it, and assigning nodeName on a text node changes its text.
    if (n && !v.IsUndefined()) n->value = vm.ToString(v);
    return {};
}

Value GetLocalName(Vm&, const Value& self, std::vector<Value>&) {
    XmlNodeData* n = NodeOf(self);
    if (!n) return Value(Null{});
    auto name = ElementName(*n);
    if (!name) return Value(Null{});
    // Returns the text after the first colon: "a:b:c" gives "b:c". A name with no colon, or one
    // ending in its first colon such as "a:", is returned whole.
    const auto colon = name->find(':');
    if (colon != std::string::npos && colon + 1 < name->size())
        return Value(name->substr(colon + 1));
    return Value(*name);
}

// Null for non-elements. Otherwise the text before the first colon, or "" when there is no usable
// colon: "a:b" gives "a", and "a:" gives "".
std::optional<std::string> PrefixOf(const XmlNodeData& n) {
    auto name = ElementName(n);
    if (!name) return std::nullopt;
    const auto colon = name->find(':');
    if (colon != std::string::npos && colon + 1 < name->size()) return name->substr(0, colon);
    return std::string();
}

Value GetPrefix(Vm&, const Value& self, std::vector<Value>&) {
    XmlNodeData* n = NodeOf(self);
    if (!n) return Value(Null{});
    auto prefix = PrefixOf(*n);
    return prefix ? Value(*prefix) : Value(Null{});
}

Value GetNamespaceUri(Vm& vm, const Value& self, std::vector<Value>&) {
    XmlNodeData* n = NodeOf(self);
    if (!n) return {};
    auto prefix = PrefixOf(*n);
    if (!prefix) return Value(Null{});
    // An unprefixed element looks up the empty prefix, which matches the first xmlns-named
    // attribute found. When nothing is declared, the result is "" rather than null.
    Value uri = LookupNamespace(vm, self.AsObject(), *prefix);
    return uri.IsNull() ? Value("") : uri;
}

Value GetChildNodes(Vm& vm, const Value& self, std::vector<Value>&) {
    XmlNodeData* n = NodeOf(self);
    if (!n) return {};
    // Created once, on first read, and kept in step with `children` by RefreshChildNodes from then
    // on.
    if (!n->childNodes) {
        n->childNodes = vm.NewArray();
        RefreshChildNodes(*n);
    }
    return Value(n->childNodes);
}

Value GetFirstChild(Vm&, const Value& self, std::vector<Value>&) {
    XmlNodeData* n = NodeOf(self);
    if (!n) return {};
    return OrNull(n->children.empty() ? nullptr : n->children.front());
}

Value GetLastChild(Vm&, const Value& self, std::vector<Value>&) {
    XmlNodeData* n = NodeOf(self);
    if (!n) return {};
    return OrNull(n->children.empty() ? nullptr : n->children.back());
}

Value GetParentNode(Vm&, const Value& self, std::vector<Value>&) {
    XmlNodeData* n = NodeOf(self);
    return n ? OrNull(n->parent) : Value();
}

Value GetPreviousSibling(Vm&, const Value& self, std::vector<Value>&) {
    return NodeOf(self) ? OrNull(Sibling(self.AsObject(), -1)) : Value();
}

Value GetNextSibling(Vm&, const Value& self, std::vector<Value>&) {
    return NodeOf(self) ? OrNull(Sibling(self.AsObject(), 1)) : Value();
}

Value GetAttributes(Vm&, const Value& self, std::vector<Value>&) {
    XmlNodeData* n = NodeOf(self);
    return n ? Value(n->attributes) : Value();
}

Value AppendChild(Vm& vm, const Value& self, std::vector<Value>& args) {
    XmlNodeData* n = NodeOf(self);
    Object* child = vm.ToObject(Arg(args, 0));
    if (!n || !child || !child->xml) return {};
    // A node that is already a child of this one stays where it is; it is not moved to the end.
    if (child->xml->parent == self.AsObject()) return {};
    InsertChild(self.AsObject(), n->children.size(), child);
    return {};
}

Value InsertBefore(Vm& vm, const Value& self, std::vector<Value>& args) {
    XmlNodeData* n = NodeOf(self);
    Object* child = vm.ToObject(Arg(args, 0));
    Object* before = vm.ToObject(Arg(args, 1));
    if (!n || !child || !child->xml || !before || !before->xml) return {};
    // As in appendChild, a current child is not reordered. `before` must itself be a current
    // child, or nothing happens.
    if (child->xml->parent == self.AsObject()) return {};
    const std::ptrdiff_t at = ChildIndex(*n, before);
    if (at < 0) return {};
    InsertChild(self.AsObject(), static_cast<std::size_t>(at), child);
    return {};
}

Value RemoveNode(Vm&, const Value& self, std::vector<Value>&) {
    // The removed node keeps its own subtree and becomes a root.
    if (NodeOf(self)) Detach(self.AsObject());
    return {};
}

Value HasChildNodes(Vm&, const Value& self, std::vector<Value>&) {
    XmlNodeData* n = NodeOf(self);
    return n ? Value(!n->children.empty()) : Value();
}

// Each copy gets the type, the value and the attributes that have no getter. Document data
// (declarations, idMap, status) is not copied, so a copied document is a nameless element. The top
// copy has no parent.
Object* CloneTree(Vm& vm, Object* source, bool deep) {
    // Iterative: pairs of (source, copy) whose children still need copying.
    auto copyOne = [&vm](Object* s) {
        Object* c = NewNode(vm, s->xml->type, s->xml->value);
        for (const Property& p : s->xml->attributes->Properties())
            if (!p.getter) c->xml->attributes->SetOwn(p.name, p.value, true).flags = p.flags;
        return c;
    };
    Object* top = copyOne(source);
    if (!deep) return top;
    // Each source node's children are copied in order within one pass, so sibling order holds even
    // though the work list is LIFO.
    std::vector<std::pair<Object*, Object*>> work{{source, top}};
    while (!work.empty()) {
        auto [s, c] = work.back();
        work.pop_back();
        for (Object* kid : s->xml->children) {
            Object* k = copyOne(kid);
            c->xml->children.push_back(k);
            k->xml->parent = c;
            work.emplace_back(kid, k);
        }
    }
    return top;
}

Value CloneNode(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (!NodeOf(self)) return {};
    return Value(CloneTree(vm, self.AsObject(), vm.ToBoolean(Arg(args, 0))));
}

Value GetNamespaceForPrefix(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (!NodeOf(self) || args.empty()) return {};
    return LookupNamespace(vm, self.AsObject(), vm.ToString(args[0]));
}

Value GetPrefixForNamespace(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (!NodeOf(self) || args.empty()) return {};
    const std::string uri = vm.ToString(args[0]);
    int guard = 0;
    for (Object* n = self.AsObject(); n && guard < 100000; n = n->xml->parent, ++guard) {
        for (const Property& p : n->xml->attributes->Properties()) {
            if (p.name.compare(0, 5, "xmlns") != 0 || vm.ToString(p.value) != uri) continue;
            const std::string_view rest = std::string_view(p.name).substr(5);
            // "xmlns:p" names p; "xmlns" and any other name that starts so, the empty prefix.
            if (!rest.empty() && rest[0] == ':') return Value(std::string(rest.substr(1)));
            return Value("");
        }
    }
    return Value(Null{});
}

Value NodeToStringMethod(Vm& vm, const Value& self, std::vector<Value>&) {
    if (!NodeOf(self)) return Value("");
    return Value(NodeToString(vm, self.AsObject()));
}

// ---- XML ----

XmlNodeData* DocumentOf(const Value& v) {
    XmlNodeData* n = NodeOf(v);
    return n && n->document ? n : nullptr;
}

// Only the children and the declarations are reset. Entries in idMap are added here but never
// removed, so entries from an earlier parse remain unless a new one reuses their ids.
void ParseInto(Vm& vm, Object* doc, const std::string& text) {
    XmlNodeData* d = doc->xml.get();
    while (!d->children.empty()) Detach(d->children.back());
    d->xmlDecl.reset();
    d->docTypeDecl.reset();
    // Read as a member, so a value set on the instance or on a prototype both count.
    const bool ignoreWhite = vm.ToBoolean(vm.GetMember(Value(doc), "ignoreWhite"));
    XmlParse parsed = ParseXml(text, ignoreWhite);
    d->status = parsed.status;
    d->xmlDecl = std::move(parsed.xmlDecl);
    d->docTypeDecl = std::move(parsed.docTypeDecl);
    std::vector<Object*> made;
    made.reserve(parsed.nodes.size());
    // `made` holds only earlier entries, so each node's parent index must point to an earlier
    // node, or be negative for the document itself.
    for (XmlParsedNode& p : parsed.nodes) {
        Object* node = NewNode(vm, p.type, std::move(p.value));
        for (auto& [name, value] : p.attributes) {
            // Each id attribute maps its value to the node; a later duplicate id overwrites the
            // earlier entry.
            if (name == "id") d->idMap->SetOwn(value, Value(node), true);
            node->xml->attributes->SetOwn(name, Value(std::move(value)), true);
        }
        Object* parent = p.parent < 0 ? doc : made[static_cast<std::size_t>(p.parent)];
        // Linked directly rather than through InsertChild. Newly made nodes have no childNodes
        // array yet, so only the document's array needs refreshing, at the end.
        parent->xml->children.push_back(node);
        node->xml->parent = parent;
        made.push_back(node);
    }
    RefreshChildNodes(*d);
}

void MakeDocument(Vm& vm, Object* o) {
    // A document is an element with no name, so toString writes only its declarations and
    // contents.
    InitNode(vm, o, kXmlElementNode, std::nullopt);
    o->xml->document = true;
    o->xml->idMap = vm.NewPlain();
}

Value XmlCtor(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    if (!o) return {};
    MakeDocument(vm, o);
    // An undefined or missing source leaves the document empty.
    if (!args.empty() && !args[0].IsUndefined()) ParseInto(vm, o, vm.ToString(args[0]));
    return {};
}

Value ParseXmlMethod(Vm& vm, const Value& self, std::vector<Value>& args) {
    // Does nothing unless `this` is a document. An undefined argument leaves the current tree in
    // place rather than clearing it.
    if (!DocumentOf(self) || args.empty() || args[0].IsUndefined()) return {};
    ParseInto(vm, self.AsObject(), vm.ToString(args[0]));
    return {};
}

Value CreateElement(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (!DocumentOf(self) || args.empty() || args[0].IsUndefined()) return {};
    return Value(NewNode(vm, kXmlElementNode, vm.ToString(args[0])));
}

Value CreateTextNode(Vm& vm, const Value& self, std::vector<Value>& args) {
    if (!DocumentOf(self) || args.empty() || args[0].IsUndefined()) return {};
    return Value(NewNode(vm, kXmlTextNode, vm.ToString(args[0])));
}

Value GetStatus(Vm&, const Value& self, std::vector<Value>&) {
    XmlNodeData* d = DocumentOf(self);
    return d ? Value(d->status) : Value();
}

Value SetStatus(Vm& vm, const Value& self, std::vector<Value>& args) {
    XmlNodeData* d = DocumentOf(self);
    if (!d || args.empty() || args[0].IsUndefined()) return {};
    const double v = vm.ToNumber(args[0]);
    // A finite value wraps to 32 bits (4294967297 becomes 1); NaN and infinity store the lowest
    // int32.
    d->status = std::isfinite(v) ? ToInt32(v) : std::numeric_limits<std::int32_t>::min();
    return {};
}

Value GetIdMap(Vm&, const Value& self, std::vector<Value>&) {
    XmlNodeData* d = DocumentOf(self);
    return d ? Value(d->idMap) : Value();
}

Value GetXmlDecl(Vm&, const Value& self, std::vector<Value>&) {
    XmlNodeData* d = DocumentOf(self);
    return d && d->xmlDecl ? Value(*d->xmlDecl) : Value();
}

Value SetXmlDecl(Vm& vm, const Value& self, std::vector<Value>& args) {
    XmlNodeData* d = DocumentOf(self);
    if (d && !args.empty() && !args[0].IsUndefined()) d->xmlDecl = vm.ToString(args[0]);
    return {};
}

Value GetDocTypeDecl(Vm&, const Value& self, std::vector<Value>&) {
    XmlNodeData* d = DocumentOf(self);
    return d && d->docTypeDecl ? Value(*d->docTypeDecl) : Value();
}

Value SetDocTypeDecl(Vm& vm, const Value& self, std::vector<Value>& args) {
    XmlNodeData* d = DocumentOf(self);
    if (d && !args.empty() && !args[0].IsUndefined()) d->docTypeDecl = vm.ToString(args[0]);
    return {};
}

// The default onData: parse what arrived and report it, or report the failure.
Value XmlOnData(Vm& vm, const Value& self, std::vector<Value>& args) {
    // Goes through script-visible members, so a script that overrides parseXML or onLoad changes
    // what happens here. `loaded` is set before onLoad runs.
    if (!self.IsObject()) return {};
    const Value src = Arg(args, 0);
    if (src.IsUndefined()) {
        vm.CallMethod(self, "onLoad", {Value(false)});
        return {};
    }
    vm.CallMethod(self, "parseXML", {Value(vm.ToString(src))});
    vm.SetMember(self, "loaded", Value(true));
    vm.CallMethod(self, "onLoad", {Value(true)});
    return {};
}

Value XmlLoad(Vm& vm, const Value& self, std::vector<Value>& args) {
    Object* o = self.AsObject();
    // Returns false without starting anything when there is no object or the URL is null or
    // undefined.
    if (!o || args.empty() || args[0].IsNullish()) return Value(false);
    StartDataLoad(vm, o, vm.ToString(args[0]));
    return Value(true);
}

Value XmlSendAndLoad(Vm& vm, const Value& self, std::vector<Value>& args) {
    // The response is loaded into the second argument, not into this node; `this` need only be a
    // node.
    Object* target = Arg(args, 1).AsObject();
    if (!NodeOf(self) || args.empty() || args[0].IsNullish() || !target) return Value(false);
    StartDataLoad(vm, target, vm.ToString(args[0]));
    return Value(true);
}

Value XmlSend(Vm&, const Value&, std::vector<Value>&) {
    return Value(false);  // no network
}

Value Nothing(Vm&, const Value&, std::vector<Value>&) {
    return {};
}

}  // namespace

// XML.prototype is a plain object that inherits from XMLNode.prototype, so documents get every
// node accessor and method. Recording xmlNodeCtor is what lets NewNode give parsed and created
// nodes the current XMLNode prototype.
void InstallXml(Vm& vm) {
    Object* g = vm.Global();

    Object* nodeCtor = vm.NewFunction(NodeCtor);
    Object* np = vm.GetMember(Value(nodeCtor), "prototype").AsObject();
    DefineAccessor(vm, np, "attributes", GetAttributes, nullptr);
    DefineAccessor(vm, np, "childNodes", GetChildNodes, nullptr);
    DefineAccessor(vm, np, "firstChild", GetFirstChild, nullptr);
    DefineAccessor(vm, np, "lastChild", GetLastChild, nullptr);
    DefineAccessor(vm, np, "localName", GetLocalName, nullptr);
    DefineAccessor(vm, np, "namespaceURI", GetNamespaceUri, nullptr);
    DefineAccessor(vm, np, "nextSibling", GetNextSibling, nullptr);
    DefineAccessor(vm, np, "nodeName", GetNodeName, SetNodeNameOrValue);
    DefineAccessor(vm, np, "nodeType", GetNodeType, nullptr);
    DefineAccessor(vm, np, "nodeValue", GetNodeValue, SetNodeNameOrValue);
    DefineAccessor(vm, np, "parentNode", GetParentNode, nullptr);
    DefineAccessor(vm, np, "prefix", GetPrefix, nullptr);
    DefineAccessor(vm, np, "previousSibling", GetPreviousSibling, nullptr);
    DefineNative(vm, np, "appendChild", AppendChild);
    DefineNative(vm, np, "cloneNode", CloneNode);
    DefineNative(vm, np, "getNamespaceForPrefix", GetNamespaceForPrefix);
    DefineNative(vm, np, "getPrefixForNamespace", GetPrefixForNamespace);
    DefineNative(vm, np, "hasChildNodes", HasChildNodes);
    DefineNative(vm, np, "insertBefore", InsertBefore);
    DefineNative(vm, np, "removeNode", RemoveNode);
    DefineNative(vm, np, "toString", NodeToStringMethod);
    g->SetOwn("XMLNode", Value(nodeCtor), true).flags = kDontEnum;
    vm.xmlNodeCtor = nodeCtor;

    Object* xmlCtor = vm.NewFunction(XmlCtor);
    Object* xp = vm.New(Kind::Plain, np);
    xp->SetOwn("constructor", Value(xmlCtor), true).flags = kDontEnum;
    xmlCtor->SetOwn("prototype", Value(xp), true).flags = kDontEnum;
    DefineAccessor(vm, xp, "docTypeDecl", GetDocTypeDecl, SetDocTypeDecl);
    DefineAccessor(vm, xp, "idMap", GetIdMap, nullptr);
    DefineAccessor(vm, xp, "status", GetStatus, SetStatus);
    DefineAccessor(vm, xp, "xmlDecl", GetXmlDecl, SetXmlDecl);
    xp->SetOwn("contentType", Value("application/x-www-form-urlencoded"), true).flags = kDontEnum;
    xp->SetOwn("ignoreWhite", Value(false), true).flags = kDontEnum;
    DefineNative(vm, xp, "addRequestHeader", Nothing);
    DefineNative(vm, xp, "createElement", CreateElement);
    DefineNative(vm, xp, "createTextNode", CreateTextNode);
    DefineNative(vm, xp, "getBytesLoaded", LoadGetBytesLoaded);
    DefineNative(vm, xp, "getBytesTotal", LoadGetBytesTotal);
    DefineNative(vm, xp, "load", XmlLoad);
    DefineNative(vm, xp, "onData", XmlOnData);
    DefineNative(vm, xp, "onLoad", Nothing);
    DefineNative(vm, xp, "parseXML", ParseXmlMethod);
    DefineNative(vm, xp, "send", XmlSend);
    DefineNative(vm, xp, "sendAndLoad", XmlSendAndLoad);
    g->SetOwn("XML", Value(xmlCtor), true).flags = kDontEnum;
}

}  // namespace fw::avm1

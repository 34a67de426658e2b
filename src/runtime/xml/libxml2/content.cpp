// Node content, names and properties, copies of nodes and subtrees, and the xmlStr functions.
#include "runtime/xml/libxml2/content.h"

#include <algorithm>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/xml/libxml2/records.h"
#include "runtime/xml/libxml2/state.h"
#include "runtime/xml/libxml2/tree.h"
#include "common/text.h"

namespace vh {

// Works on bytes, and the escaped characters are all ASCII, so multi-byte UTF-8 sequences pass
// through whole. R&D becomes R&amp;D in both modes.
std::string xml_escape_text(std::string_view text, bool attribute_mode) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // Escaped in both modes, because an XML parser turns a raw carriage return into a line feed
      // when it reads the text back.
      case '\r': out += "&#13;"; break;
      // In an attribute value a parser turns a raw tab or line feed into a space, and a double
      // quote would end the value. Element text keeps them as they are.
      case '\t': out += attribute_mode ? "&#9;" : "\t"; break;
      case '\n': out += attribute_mode ? "&#10;" : "\n"; break;
      case '"': out += attribute_mode ? "&quot;" : "\""; break;
      default: out += c;
    }
  }
  return out;
}

// Returns the first match in list order, or nullopt. An absent href asks for an attribute without
// a namespace; it does not mean that the namespace is ignored.
std::optional<GuestAddr> xml_find_ns_attribute(Environment& env, const std::vector<GuestAddr>& attributes,
                                               std::string_view name, std::optional<std::string_view> href) {
  XmlRecords r = xml_records(env);
  for (GuestAddr a : attributes) {
    GuestAddr n = r.name(a);
    if (!n || !xml_cstr_equals(env, n, name)) continue;
    GuestAddr ns = r.ns(a);
    GuestAddr h = ns ? r.ns_href(ns) : 0;
    // Namespaces are compared by the text of their href, so two declarations with different
    // prefixes but the same href match. One whose href is null counts as no namespace.
    if (href ? (h && xml_cstr_equals(env, h, *href)) : !h) return a;
  }
  return std::nullopt;
}

namespace {

// Keeps a null string apart from an empty one, so a copied node with null content does not end up
// with empty content.
std::optional<std::string> text_opt(Environment& env, GuestAddr s) {
  if (!s) return std::nullopt;
  return xml_read_text(env, s);
}

// The namespace that a copy made below or at `from` uses for the source's namespace: the one in
// scope there, else a new declaration on the topmost element reached through element parents.
GuestAddr copy_resolve_ns(Environment& env, GuestAddr doc, GuestAddr from, GuestAddr source_ns) {
  XmlRecords r = xml_records(env);
  std::optional<std::string> prefix = xml_ns_prefix_opt(env, source_ns);
  if (GuestAddr found = xml_search_ns(env, doc, from, prefix)) return found;
  XmlVisited seen(env);
  GuestAddr top = from;
  seen.visit(top);
  // The climb follows parent links and ends below the document node, whose type is not element. A
  // declaration placed that high is in scope for the rest of the copy, so later nodes can find it.
  for (GuestAddr p = r.parent(top); p && r.type(p) == kXmlElement; p = r.parent(p)) {
    seen.visit(p);
    top = p;
  }
  // In libxml2's structs a namespace keeps its href where a node keeps its name, so reading the
  // name of source_ns yields the href.
  GuestAddr made = xml_make_ns(env, xml_node_name_opt(env, source_ns), prefix);
  xml_append_ns_def(env, top, made);
  return made;
}

// The value is copied as one string and not child by child. The copy points to its parent but is
// not in the parent's attribute list yet; copy_one links it.
GuestAddr copy_attribute(Environment& env, GuestAddr source, GuestAddr doc, GuestAddr parent) {
  XmlRecords r = xml_records(env);
  GuestAddr copy = xml_make_attr(env, 0, 0, xml_node_name(env, source), xml_node_text_content(env, source));
  xml_set_tree_doc(env, copy, doc);
  r.set_parent(copy, parent);
  // Without a parent there is no element to search from, so the copy then stays without a
  // namespace.
  if (parent && r.ns(source)) r.set_ns(copy, copy_resolve_ns(env, doc, parent, r.ns(source)));
  return copy;
}

// One node of a copy without its children.
GuestAddr copy_one(Environment& env, GuestAddr source, GuestAddr doc, GuestAddr parent, uint32_t extended) {
  XmlRecords r = xml_records(env);
  uint32_t type = r.type(source);
  if (type == kXmlAttribute) return copy_attribute(env, source, doc, parent);
  if (!xml_is_character_type(type) && type != kXmlElement)
    env_guest_crash(env, "xmlCopyNode of node type " + std::to_string(type) + " is not implemented yet");
  GuestAddr name = r.name(source);
  // Interned names of nodes other than elements are shared with the source. Other names get their
  // own allocation, so renaming or freeing one node leaves the other's name alone.
  if (name && !(type != kXmlElement && xml_is_interned(env, name))) name = xml_alloc_guest_cstr(env, xml_read_text(env, name));
  GuestAddr copy = xml_make_node(env, type, name, type == kXmlElement ? std::nullopt : text_opt(env, r.content(source)));
  r.set_doc(copy, doc);
  // Set before the namespace lookups below, which climb through this link. The node enters the
  // parent's child list later, when the caller appends it.
  r.set_parent(copy, parent);
  if (type != kXmlElement) return copy;
  // A nonzero value brings the declarations and attributes along; the children are left to
  // xml_copy_node.
  if (extended) {
    XmlVisited seen(env);
    GuestAddr last = 0;
    for (GuestAddr ns = r.ns_def(source); ns; ns = r.ns_next(ns)) {
      seen.visit(ns);
      GuestAddr made = xml_make_ns(env, xml_node_name_opt(env, ns), xml_ns_prefix_opt(env, ns));
      if (last)
        r.set_ns_next(last, made);
      else
        r.set_ns_def(copy, made);
      last = made;
    }
  }
  // Must follow the loop above: a prefix declared on the source itself is then found on the copy,
  // and no further declaration has to be made for it.
  if (GuestAddr ns = r.ns(source)) r.set_ns(copy, copy_resolve_ns(env, doc, copy, ns));
  if (extended) {
    GuestAddr last = 0;
    for (GuestAddr a : xml_node_attribute_list(env, source)) {
      // The copy is passed as parent, so the attribute's namespace resolves through the
      // declarations already attached to it.
      GuestAddr made = copy_attribute(env, a, doc, copy);
      if (last) {
        r.set_next(last, made);
        r.set_prev(made, last);
      } else {
        r.set_properties(copy, made);
      }
      last = made;
    }
  }
  return copy;
}

}  // namespace

// The returned node points to the given parent but is not among its children; linking it there is
// the caller's task.
GuestAddr xml_copy_node(Environment& env, GuestAddr node, GuestAddr doc, GuestAddr parent, uint32_t extended) {
  XmlRecords r = xml_records(env);
  XmlVisited seen(env);
  seen.visit(node);
  GuestAddr top = copy_one(env, node, doc, parent, extended);
  // Only the value 1 copies the children. Other nonzero values stop here with the declarations and
  // attributes copied.
  if (extended != 1 || r.type(node) != kXmlElement) return top;
  // (source child, copy of its parent), the next to copy last; children go on in reverse so each
  // parent's copies are appended in order.
  std::vector<std::pair<GuestAddr, GuestAddr>> pending;
  auto push_children = [&](GuestAddr source, GuestAddr copy) {
    size_t first = pending.size();
    for (GuestAddr c = r.children(source); c; c = r.next(c)) {
      seen.visit(c);
      pending.emplace_back(c, copy);
    }
    // For children a, b, c the stack ends as c, b, a. Popping takes a first, and a's own children
    // then go on top, so its subtree is finished before b begins.
    std::reverse(pending.begin() + std::ptrdiff_t(first), pending.end());
  };
  push_children(node, top);
  // An explicit stack replaces recursion, so a deeply nested document does not use up the host's
  // stack.
  while (!pending.empty()) {
    auto [source, copy_parent] = pending.back();
    pending.pop_back();
    GuestAddr copy = copy_one(env, source, doc, copy_parent, 1);
    xml_append_child(env, copy_parent, copy);
    if (r.type(source) == kXmlElement) push_children(source, copy);
  }
  return top;
}

void xml_set_text_children(Environment& env, GuestAddr node, const std::optional<std::string>& value) {
  XmlRecords r = xml_records(env);
  // Collected before anything is removed, because unlinking and freeing a child would break the
  // next links that the walk follows.
  std::vector<GuestAddr> children;
  XmlVisited seen(env);
  for (GuestAddr c = r.children(node); c; c = r.next(c)) {
    seen.visit(c);
    children.push_back(c);
  }
  for (GuestAddr c : children) {
    xml_unlink(env, c);
    xml_free_node(env, c);
  }
  // No value leaves the node without children, whereas an empty string still adds an empty text
  // node.
  if (!value) return;
  GuestAddr text = xml_make_text_node(env, *value);
  r.set_doc(text, r.doc(node));
  xml_append_child(env, node, text);
}

namespace {

// ---- guest functions ----

GuestAddr xmlNodeGetContent(Environment& env, GuestAddr node) {
  if (!node) return 0;
  XmlRecords r = xml_records(env);
  // A text-like node with null content gives 0, while an element without text gives an allocated
  // empty string. Results other than 0 are new guest strings that the caller frees.
  if (xml_is_character_type(r.type(node)) && !r.content(node)) return 0;
  return xml_alloc_guest_cstr(env, xml_node_text_content(env, node));
}

void xmlNodeSetContent(Environment& env, GuestAddr node, GuestAddr content) {
  if (!node) return;
  XmlRecords r = xml_records(env);
  uint32_t type = r.type(node);
  if (xml_is_character_type(type)) {
    xml_free_unless_interned(env, r.content(node));
    r.set_content(node, content ? xml_alloc_guest_cstr(env, xml_read_text(env, content)) : 0);
    return;
  }
  if (type != kXmlElement && type != kXmlAttribute && type != kXmlDocument)
    env_guest_crash(env, "xmlNodeSetContent on node type " + std::to_string(type) + " is not implemented yet");
  // The content is read into a host string before the old children are freed.
  xml_set_text_children(env, node, content ? std::optional<std::string>(xml_read_text(env, content)) : std::nullopt);
}

}  // namespace

// Visits the siblings from list onward and does not go down into their children. The callback
// decides what each node adds, and null content reaches it as an empty string.
std::string xml_node_list_text(Environment& env, GuestAddr list,
                               const std::function<std::string(uint32_t type, GuestAddr node, std::string content)>& piece) {
  XmlRecords r = xml_records(env);
  XmlVisited seen(env);
  std::string out;
  for (GuestAddr n = list; n; n = r.next(n)) {
    seen.visit(n);
    out += piece(r.type(n), n, text_opt(env, r.content(n)).value_or(""));
  }
  return out;
}

namespace {

GuestAddr xmlNodeListGetString(Environment& env, GuestAddr, GuestAddr list, int32_t in_line) {
  if (!list) return 0;
  return xml_alloc_guest_cstr(env, xml_node_list_text(env, list, [&](uint32_t type, GuestAddr n, std::string text) {
    // With in_line set the text comes out as stored; otherwise it is escaped again for use as
    // markup, so a & b becomes a &amp; b.
    if (type == kXmlText) return in_line ? text : xml_escape_text(text, false);
    if (type == kXmlCdata) return text;
    if (type == kXmlEntityRef) return "&" + xml_node_name(env, n) + ";";
    return std::string();
  }));
}

void xmlNodeSetName(Environment& env, GuestAddr node, GuestAddr name) {
  if (!node || !name) return;
  XmlRecords r = xml_records(env);
  uint32_t type = r.type(node);
  if (type == kXmlText || type == kXmlCdata || type == kXmlComment || type == kXmlDocument) return;
  xml_free_unless_interned(env, r.name(node));
  r.set_name(node, xml_alloc_guest_cstr(env, xml_read_text(env, name)));
}

// Compares the name alone and ignores the namespace, so the first attribute with that name wins.
// The result is the attribute node itself, not a copy.
GuestAddr xmlHasProp(Environment& env, GuestAddr node, GuestAddr name) {
  if (!node || !name || xml_records(env).type(node) != kXmlElement) return 0;
  std::string wanted = xml_read_text(env, name);
  XmlRecords r = xml_records(env);
  for (GuestAddr a : xml_node_attribute_list(env, node))
    if (GuestAddr n = r.name(a); n && xml_cstr_equals(env, n, wanted)) return a;
  return 0;
}

GuestAddr xmlHasNsProp(Environment& env, GuestAddr node, GuestAddr name, GuestAddr name_space) {
  if (!node || !name || xml_records(env).type(node) != kXmlElement) return 0;
  // A null name_space becomes an absent href, which matches attributes without a namespace.
  std::optional<std::string> href = text_opt(env, name_space);
  return xml_find_ns_attribute(env, xml_node_attribute_list(env, node), xml_read_text(env, name), href).value_or(0);
}

GuestAddr xmlCopyNode(Environment& env, GuestAddr node, int32_t extended) {
  if (!node) return 0;
  // The copy stays in the source's document but has no parent, so a namespace that an element
  // inherited from its ancestors is declared anew on the copy.
  return xml_copy_node(env, node, xml_records(env).doc(node), 0, uint32_t(extended));
}

GuestAddr xmlStrdup(Environment& env, GuestAddr s) {
  if (!s) return 0;
  return xml_alloc_guest_cstr(env, env.mem().cstr_bytes(s));
}

// Counts bytes, not characters: a letter that takes two bytes in UTF-8 counts as 2.
int32_t xmlStrlen(Environment& env, GuestAddr s) { return s ? int32_t(env.mem().strlen(s)) : 0; }

int32_t xmlStrEqual(Environment& env, GuestAddr a, GuestAddr b) {
  // Two null strings are equal through this test; one null and one real string are not.
  if (a == b) return 1;
  if (!a || !b) return 0;
  return env.mem().cstr_bytes(a) == env.mem().cstr_bytes(b) ? 1 : 0;
}

int32_t xmlStrcmp(Environment& env, GuestAddr a, GuestAddr b) {
  if (a == b) return 0;
  // Null sorts before a real string, even an empty one.
  if (!a) return -1;
  if (!b) return 1;
  std::string_view x = env.mem().cstr_bytes(a), y = env.mem().cstr_bytes(b);
  size_t n = std::min(x.size(), y.size());
  for (size_t i = 0; i < n; i++)
    if (x[i] != y[i]) return int32_t(uint8_t(x[i])) - int32_t(uint8_t(y[i]));
  // When one string is a prefix of the other, the length difference decides: ab against abcd gives
  // -2.
  return int32_t(int64_t(x.size()) - int64_t(y.size()));
}

// Start and length count characters, not bytes, which is why the string is decoded and encoded
// again. A start just at the end gives an empty string, one beyond it gives 0.
GuestAddr xmlStrsub(Environment& env, GuestAddr s, int32_t start, int32_t len) {
  if (!s || start < 0 || len < 0) return 0;
  std::vector<uint32_t> chars = utf8_decode(env.mem().cstr_bytes(s));
  if (size_t(start) > chars.size()) return 0;
  // Added as size_t because the sum of two large int32_t values would overflow; a length past the
  // end is cut to the end.
  size_t end = std::min(chars.size(), size_t(start) + size_t(len));
  std::string out;
  for (size_t i = size_t(start); i < end; i++) utf8_append(out, chars[i]);
  return xml_alloc_guest_cstr(env, out);
}

// The leading underscore is the one that C symbols carry in Mach-O binaries.
constexpr HostFunctionEntry kContentFunctions[] = {
    {"_xmlNodeGetContent", host_fn<&xmlNodeGetContent>},
    {"_xmlNodeSetContent", host_fn<&xmlNodeSetContent>},
    {"_xmlNodeListGetString", host_fn<&xmlNodeListGetString>},
    {"_xmlNodeSetName", host_fn<&xmlNodeSetName>},
    {"_xmlHasProp", host_fn<&xmlHasProp>},
    {"_xmlHasNsProp", host_fn<&xmlHasNsProp>},
    {"_xmlCopyNode", host_fn<&xmlCopyNode>},
    {"_xmlStrdup", host_fn<&xmlStrdup>},
    {"_xmlStrlen", host_fn<&xmlStrlen>},
    {"_xmlStrEqual", host_fn<&xmlStrEqual>},
    {"_xmlStrcmp", host_fn<&xmlStrcmp>},
    {"_xmlStrsub", host_fn<&xmlStrsub>},
};

}  // namespace

std::span<const HostFunctionEntry> libxml2_content_functions() { return kContentFunctions; }

}  // namespace vh

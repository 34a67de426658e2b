// The rest of the tree module: entities (the escapers, the predefined and the document's own),
// references, DTD nodes, namespace and property-list copies, namespace reconciliation, node
// lists from strings and back, the compression setting, the error helpers, the external entity
// loader and the feature list.
//
// A document's DTD is held in its intSubset or extSubset field and written by the serialiser
// after the declaration; it is not linked among the document's children (which stay the nodes
// the parser makes). A DTD's entities are records of the library's layout kept in the order they
// were added. The parser never loads external entities, so the entity loader the app sets is kept
// and answered but never called: nothing is read from outside the app's folders or the network.
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/dyld.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/libc/printf.h"
#include "runtime/libc/stdio.h"
#include "runtime/xml/libxml2/content.h"
#include "runtime/xml/libxml2/records.h"
#include "runtime/xml/libxml2/serialize.h"
#include "runtime/xml/libxml2/state.h"
#include "runtime/xml/libxml2/tree.h"

namespace vh {

namespace {

namespace xml_dtd {
// Offsets and sizes count bytes of the guest's 32-bit records. Only the fields past the common
// node header are named here; type, name, parent, document and sibling links go through
// XmlRecords.
inline constexpr GuestSize kSize = 64;
inline constexpr GuestSize kExternalId = 52, kSystemId = 56;
}  // namespace xml_dtd

namespace xml_entity {
// kContent holds the replacement text of an entity, except for an external unparsed one, where it
// holds the notation name. kLength is the byte length of kContent without its NUL.
inline constexpr GuestSize kSize = 76;
inline constexpr GuestSize kOrig = 36, kContent = 40, kLength = 44, kEtype = 48, kExternalId = 52, kSystemId = 56,
                           kUri = 64;
// The numbers are the guest's own, as xmlAddDocEntity takes them from the app. It accepts 1 to 5
// only, so a record of type kPredefined can come from predefined() alone.
inline constexpr uint32_t kInternalGeneral = 1, kExternalParsed = 2, kExternalUnparsed = 3, kInternalParameter = 4,
                          kExternalParameter = 5, kPredefined = 6;
}  // namespace xml_entity

// Host-side state kept once for each Environment and reached through extras(). The guest addresses
// in it must not outlive the records they name, because a freed address can be handed out again
// for another record.
struct TreeExtrasState {
  // Keyed by the DTD's guest address. xmlAddDocEntity appends to a list and xml_free_dtd_parts
  // erases it; the order of the vector is the order in which xml_dtd_text writes the declarations.
  std::unordered_map<GuestAddr, std::vector<GuestAddr>> entities;  // a DTD's entity records in order
  // Filled on demand by predefined(). The transparent comparator lets a string_view be looked up
  // without building a string first.
  std::map<std::string, GuestAddr, std::less<>> predefined;
  // default_loader stays 0 until default_loader() registers its trampoline; loader stays 0 while
  // the app has set none.
  GuestAddr default_loader = 0, loader = 0;
  int32_t compress_mode = 0;
};
TreeExtrasState& extras(Environment& env) { return env_state<TreeExtrasState>(env); }

// Clears the block after allocating it, so that each field a maker leaves alone reads as 0, which
// the tree code takes as "no link" or "no string".
GuestAddr zeroed(Environment& env, GuestSize size) {
  GuestAddr a = env.heap.alloc(size);
  env.mem().fill(a, 0, size);
  return a;
}
// Returns a new guest block that the record receiving it owns. A 0 pointer stays 0, so an absent
// string remains distinct from an empty one.
GuestAddr copy_cstr(Environment& env, GuestAddr s) { return s ? xml_alloc_guest_cstr(env, env.mem().cstr_bytes(s)) : 0; }
// The host-side counterpart of copy_cstr: nullopt for a 0 pointer, an engaged but empty string for
// a pointer to a lone NUL.
std::optional<std::string> opt_text(Environment& env, GuestAddr s) {
  return s ? std::optional<std::string>(std::string(env.mem().cstr_bytes(s))) : std::nullopt;
}
GuestAddr doc_field(Environment& env, GuestAddr doc, GuestSize off) { return env.mem().read_u32(doc + off); }

// ---- escaping ----
// The markup characters and carriage return as references; without a document encoding, every
// character past ASCII as a hexadecimal character reference.
std::string encode_entities(std::string_view in, bool keep_non_ascii) {
  std::string out;
  for (size_t i = 0; i < in.size(); i++) {
    // The byte is made unsigned first; as a signed char, a byte past ASCII would be negative and
    // pass the c < 0x80 test.
    auto c = uint8_t(in[i]);
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else if (c == '\r') out += "&#13;";
    else if (c < 0x80 || keep_non_ascii) out += char(c);
    else {
      // The lead byte gives the sequence length, and a byte from 0x80 to 0xBF found in lead
      // position counts as length 1, which is treated as malformed below.
      size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
      // for four. For C3 A9, C3 leaves 3, and 3 << 6 | 0x29 gives 0xE9, written as &#xE9;.
      uint32_t cp = len == 1 ? c : c & (0x3F >> (len - 1));
      // The length check comes before the loop reads any continuation byte, so a sequence cut off
      // at the end of the input is never read past that end.
      bool ok = len > 1 && i + len <= in.size();
      for (size_t k = 1; ok && k < len; k++) {
        if ((uint8_t(in[i + k]) & 0xC0) != 0x80) ok = false;
        cp = cp << 6 | (uint8_t(in[i + k]) & 0x3F);
      }
      // A malformed sequence turns only its first byte into a decimal reference, C3 becoming
      // &#195;, and the scan resumes at the very next byte, so a markup character that follows is
      // still escaped.
      if (!ok) {
        out += "&#" + std::to_string(c) + ";";
        continue;
      }
      // hex_text puts a two-character prefix before the digits, which is cut off here because the
      // reference brings its own "&#x".
      std::string digits = hex_text(cp).substr(2);
      for (char& d : digits) d = char(std::toupper(uint8_t(d)));
      out += "&#x" + digits + ";";
      // Skips the continuation bytes only; the loop's own increment steps over the lead byte.
      i += len - 1;
    }
  }
  return out;
}
// The encoding field alone decides: a document that has one keeps its characters past ASCII as
// they are, while no document or one without an encoding gets numeric references. The result is a
// new guest string.
GuestAddr xmlEncodeEntitiesReentrant(Environment& env, GuestAddr doc, GuestAddr input) {
  if (!input) return 0;
  bool has_encoding = doc && xml_records(env).doc_encoding(doc);
  return xml_alloc_guest_cstr(env, encode_entities(env.mem().cstr_bytes(input), has_encoding));
}
// Unlike encode_entities this one also escapes the double quote and passes every byte past ASCII
// through, whatever the document's encoding; the document argument is not used.
// xmlNodeListGetRawString relies on it for text that is not in line.
GuestAddr xmlEncodeSpecialChars(Environment& env, GuestAddr, GuestAddr input) {
  if (!input) return 0;
  std::string out;
  for (char c : env.mem().cstr_bytes(input)) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else if (c == '"') out += "&quot;";
    else if (c == '\r') out += "&#13;";
    else out += c;
  }
  return xml_alloc_guest_cstr(env, out);
}

// ---- entities ----
GuestAddr make_entity(Environment& env, GuestAddr doc, std::string_view name, uint32_t etype,
                      std::optional<std::string> external_id, std::optional<std::string> system_id,
                      std::optional<std::string> content, bool in_static) {
  namespace e = xml_entity;
  const GuestMemory& mem = env.mem();
  // Stores one string in the same kind of memory as the record, so the whole entity is either
  // freeable heap blocks or static data. Each call makes a separate block, even for the same text.
  auto text = [&](const std::optional<std::string>& s) -> GuestAddr {
    if (!s) return 0;
    if (!in_static) return xml_alloc_guest_cstr(env, *s);
    // One byte more than the text, for the terminating NUL.
    GuestAddr at = mem_static_alloc(env, GuestSize(s->size() + 1));
    mem.write_cstr(at, *s);
    return at;
  };
  GuestAddr ent = in_static ? mem_static_alloc(env, e::kSize) : env.heap.alloc(e::kSize);
  // Clears the parent, the links and kUri, none of which is set below; xml_free_dtd_parts later
  // reads kUri as a pointer.
  mem.fill(ent, 0, e::kSize);
  XmlRecords r = xml_records(env);
  r.set_type(ent, kXmlEntityDecl);
  r.set_name(ent, text(std::string(name)));
  r.set_doc(ent, doc);
  mem.write_u32(ent + e::kContent, text(content));
  // The original text gets its own copy instead of sharing kContent's block, since
  // xml_free_dtd_parts frees both fields. An unparsed entity has no replacement text, only a
  // notation name, so its kOrig stays 0.
  if (content && etype != e::kExternalUnparsed) mem.write_u32(ent + e::kOrig, text(content));
  mem.write_u32(ent + e::kLength, content ? uint32_t(content->size()) : 0);
  mem.write_u32(ent + e::kEtype, etype);
  mem.write_u32(ent + e::kExternalId, text(external_id));
  mem.write_u32(ent + e::kSystemId, text(system_id));
  return ent;
}

// Makes each of the five records at most once for an Environment and answers the same address from
// then on. They lie in static memory, belong to no document and are in no DTD's list, so freeing a
// DTD does not touch them. An unknown name gives 0.
GuestAddr predefined(Environment& env, std::string_view name) {
  static constexpr std::pair<const char*, const char*> kPredefined[] = {
      {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"apos", "'"}, {"quot", "\""}};
  auto& cache = extras(env).predefined;
  // The lookup has to come first: static blocks are not given back here, so building a record on
  // every call would use up more memory each time.
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  for (auto [n, v] : kPredefined)
    if (name == n)
      return cache[n] = make_entity(env, 0, n, xml_entity::kPredefined, std::nullopt, std::nullopt, v, true);
  return 0;
}
GuestAddr xmlGetPredefinedEntity(Environment& env, GuestAddr name) {
  return name ? predefined(env, env.mem().cstr_bytes(name)) : 0;
}

// A linear search in one DTD's list. Parameter and general entities are separate name spaces, so a
// parameter entity "x" neither hides nor matches a general entity "x". A DTD of 0 or one without
// declared entities gives 0.
GuestAddr find_entity(Environment& env, GuestAddr dtd, std::string_view name, bool parameter) {
  if (!dtd) return 0;
  auto& all = extras(env).entities;
  auto it = all.find(dtd);
  if (it == all.end()) return 0;
  for (GuestAddr e : it->second) {
    uint32_t etype = env.mem().read_u32(e + xml_entity::kEtype);
    bool is_parameter = etype == xml_entity::kInternalParameter || etype == xml_entity::kExternalParameter;
    if (is_parameter == parameter && xml_cstr_equals(env, xml_records(env).name(e), name)) return e;
  }
  return 0;
}
// The document's general entity of that name (internal subset, then external), else the
// predefined one.
GuestAddr doc_entity(Environment& env, GuestAddr doc, std::string_view name) {
  if (doc) {
    // The document's own declarations are asked before the predefined table, so a document that
    // declares "lt" itself gets its own record back, whose type is not kPredefined.
    if (GuestAddr e = find_entity(env, doc_field(env, doc, xml_doc::kIntSubset), name, false)) return e;
    if (GuestAddr e = find_entity(env, doc_field(env, doc, xml_doc::kExtSubset), name, false)) return e;
  }
  return predefined(env, name);
}
GuestAddr xmlGetDocEntity(Environment& env, GuestAddr doc, GuestAddr name) {
  return name ? doc_entity(env, doc, env.mem().cstr_bytes(name)) : 0;
}
// Declares an entity in the document's internal subset; NULL without one, for a name declared
// already and for an unknown type.
GuestAddr xmlAddDocEntity(Environment& env, GuestAddr doc, GuestAddr name, int32_t type, GuestAddr external_id,
                          GuestAddr system_id, GuestAddr content) {
  // All refusals, here and below, come before make_entity, so a failed call allocates nothing.
  // Type 6 is refused because predefined entities are built only by predefined().
  if (!doc || !name || type < 1 || type > 5) return 0;
  GuestAddr dtd = doc_field(env, doc, xml_doc::kIntSubset);
  if (!dtd) return 0;
  std::string n(env.mem().cstr_bytes(name));
  bool parameter = type == int32_t(xml_entity::kInternalParameter) || type == int32_t(xml_entity::kExternalParameter);
  // The duplicate check stays within the entity's own kind: after a general entity "x", a
  // parameter entity "x" can still be added. The first declaration stands and a second of its kind
  // returns 0.
  if (find_entity(env, dtd, n, parameter)) return 0;
  GuestAddr ent = make_entity(env, doc, n, uint32_t(type), opt_text(env, external_id), opt_text(env, system_id),
                              opt_text(env, content), false);
  // The record points at its DTD as parent but is not put among the DTD's children. Only the
  // host-side list below makes it findable, printable and freeable.
  xml_records(env).set_parent(ent, dtd);
  extras(env).entities[dtd].push_back(ent);
  return ent;
}

// The semicolon is dropped only together with a leading ampersand: "&foo;" and "&foo" both become
// "foo", while "foo;" stays as it is. "&#38;" becomes "#38".
std::string strip_reference(std::string name) {
  if (!name.empty() && name[0] == '&') {
    name.erase(0, 1);
    if (!name.empty() && name.back() == ';') name.pop_back();
  }
  return name;
}
// The freshly allocated name passes to the node, so the caller's string is neither kept nor freed.
// Unlike xmlNewReference, no entity is looked up and the node has no content.
GuestAddr xmlNewCharRef(Environment& env, GuestAddr doc, GuestAddr name) {
  if (!name) return 0;
  GuestAddr node = xml_make_node(env, kXmlEntityRef,
                                 xml_alloc_guest_cstr(env, strip_reference(std::string(env.mem().cstr_bytes(name)))),
                                 std::nullopt);
  xml_records(env).set_doc(node, doc);
  return node;
}
// A reference to an entity; one the document declares lends its text as the node's content (a
// copy: the node does not point into the entity).
GuestAddr xmlNewReference(Environment& env, GuestAddr doc, GuestAddr name) {
  if (!name) return 0;
  std::string n = strip_reference(std::string(env.mem().cstr_bytes(name)));
  GuestAddr node = xml_make_node(env, kXmlEntityRef, xml_alloc_guest_cstr(env, n), std::nullopt);
  XmlRecords r = xml_records(env);
  r.set_doc(node, doc);
  // doc_entity also covers the predefined names, so a reference to "lt" receives "<" as content
  // even with a document of 0. With an unknown name the node is still returned, only without
  // content.
  if (GuestAddr ent = doc_entity(env, doc, n))
    r.set_content(node, copy_cstr(env, env.mem().read_u32(ent + xml_entity::kContent)));
  return node;
}

// ---- DTD nodes ----
GuestAddr make_dtd(Environment& env, GuestAddr doc, GuestAddr name, GuestAddr external_id, GuestAddr system_id) {
  // The strings are copied and the caller keeps its own. A 0 name or identifier stays 0 in the
  // record.
  GuestAddr dtd = zeroed(env, xml_dtd::kSize);
  XmlRecords r = xml_records(env);
  r.set_type(dtd, kXmlDtd);
  r.set_name(dtd, copy_cstr(env, name));
  r.set_doc(dtd, doc);
  // The parent is set although the DTD is not linked into the document's child list. Code that
  // removes a DTD therefore can't take a parent as proof that it is linked; xmlFreeDtd searches
  // the children for that reason.
  r.set_parent(dtd, doc);
  env.mem().write_u32(dtd + xml_dtd::kExternalId, copy_cstr(env, external_id));
  env.mem().write_u32(dtd + xml_dtd::kSystemId, copy_cstr(env, system_id));
  return dtd;
}
// With a document of 0 the DTD belongs to nobody and the caller has to free it. Otherwise the
// document holds it in intSubset and xml_free_doc_dtds releases it.
GuestAddr xmlCreateIntSubset(Environment& env, GuestAddr doc, GuestAddr name, GuestAddr external_id,
                             GuestAddr system_id) {
  // Refusing a second subset keeps the first one reachable; overwriting the field would leave its
  // record and its entities without an owner.
  if (doc && doc_field(env, doc, xml_doc::kIntSubset)) return 0;
  GuestAddr dtd = make_dtd(env, doc, name, external_id, system_id);
  if (doc) env.mem().write_u32(doc + xml_doc::kIntSubset, dtd);
  return dtd;
}
// The same steps as xmlCreateIntSubset but on the extSubset field, so a document can hold one DTD
// of each kind.
GuestAddr xmlNewDtd(Environment& env, GuestAddr doc, GuestAddr name, GuestAddr external_id, GuestAddr system_id) {
  if (doc && doc_field(env, doc, xml_doc::kExtSubset)) return 0;
  GuestAddr dtd = make_dtd(env, doc, name, external_id, system_id);
  if (doc) env.mem().write_u32(doc + xml_doc::kExtSubset, dtd);
  return dtd;
}
GuestAddr xmlGetIntSubset(Environment& env, GuestAddr doc) {
  return doc ? doc_field(env, doc, xml_doc::kIntSubset) : 0;
}
// Detaches the DTD before releasing it: first from the document's two fields, then from the child
// list if it is there, then its strings and entities, and its record last. The document must still
// be readable when the DTD names one.
void xmlFreeDtd(Environment& env, GuestAddr dtd) {
  if (!dtd) return;
  XmlRecords r = xml_records(env);
  if (GuestAddr doc = r.doc(dtd)) {
    // Without clearing these fields, xml_free_doc_dtds would later free the same DTD a second time
    // and the entity lookups would use a dead address.
    if (doc_field(env, doc, xml_doc::kIntSubset) == dtd) env.mem().write_u32(doc + xml_doc::kIntSubset, 0);
    if (doc_field(env, doc, xml_doc::kExtSubset) == dtd) env.mem().write_u32(doc + xml_doc::kExtSubset, 0);
  }
  if (r.parent(dtd) && r.children(r.parent(dtd))) {
    XmlVisited seen(env);
    // Unlinks only a DTD really found among the children. One held just by a subset field has a
    // parent but no place in the list, so there is nothing to unlink.
    for (GuestAddr c = r.children(r.parent(dtd)); c; c = r.next(c)) {
      seen.visit(c);
      if (c == dtd) {
        xml_unlink(env, dtd);
        break;
      }
    }
  }
  // Has to run while the record is still allocated, since the identifiers are read from it and the
  // entity list is found by its address.
  xml_free_dtd_parts(env, dtd);
  xml_free_unless_interned(env, r.name(dtd));
  env.heap.free(dtd);
}

// ---- copies, namespaces and lists ----
GuestAddr xmlCopyNamespace(Environment& env, GuestAddr ns) {
  // The type is checked through ns_type because an xmlNs keeps its fields in other places than a
  // node does; its href, for example, lies where a node has its name, which is why
  // xml_node_name_opt reads it below.
  XmlRecords r = xml_records(env);
  if (!ns || r.ns_type(ns) != kXmlNamespaceDecl) return 0;
  return xml_make_ns(env, xml_node_name_opt(env, ns), xml_ns_prefix_opt(env, ns));
}
GuestAddr xmlCopyNamespaceList(Environment& env, GuestAddr ns) {
  XmlRecords r = xml_records(env);
  XmlVisited seen(env);
  GuestAddr first = 0, last = 0;
  for (; ns; ns = r.ns_next(ns)) {
    seen.visit(ns);
    GuestAddr copy = xmlCopyNamespace(env, ns);
    // A record that is not a namespace declaration is left out and the chain closes over it. The
    // result is 0 when nothing could be copied.
    if (!copy) continue;
    if (last) r.set_ns_next(last, copy);
    else first = copy;
    last = copy;
  }
  return first;
}
// The copy belongs to the target's document when there is a target, else to the document of the
// source attribute. Anything but an attribute gives 0.
GuestAddr xmlCopyProp(Environment& env, GuestAddr target, GuestAddr attr) {
  XmlRecords r = xml_records(env);
  if (!attr || r.type(attr) != kXmlAttribute) return 0;
  return xml_copy_node(env, attr, target ? r.doc(target) : r.doc(attr), target, 1);
}
// Copies of each attribute of the list, linked to each other (not into the target).
GuestAddr xmlCopyPropList(Environment& env, GuestAddr target, GuestAddr attr) {
  XmlRecords r = xml_records(env);
  XmlVisited seen(env);
  GuestAddr first = 0, last = 0;
  for (; attr; attr = r.next(attr)) {
    seen.visit(attr);
    GuestAddr copy = xmlCopyProp(env, target, attr);
    if (!copy) continue;
    // Both directions are linked here, unlike in xmlCopyNamespaceList, because attributes have a
    // prev field that later unlinking depends on, while namespaces chain only forward.
    if (last) {
      r.set_next(last, copy);
      r.set_prev(copy, last);
    } else {
      first = copy;
    }
    last = copy;
  }
  return first;
}

}  // namespace

std::vector<GuestAddr> xml_ns_in_scope(Environment& env, GuestAddr node) {
  XmlRecords r = xml_records(env);
  XmlVisited seen(env);
  std::vector<GuestAddr> found;
  std::vector<std::optional<std::string>> prefixes;
  // Walking from the node to the root makes the first declaration met for a prefix the valid one.
  // If the inner element binds a to X and the outer binds a to Y and b to Z, the result is the
  // inner a followed by the outer b.
  for (GuestAddr n = node; n; n = r.parent(n)) {
    seen.visit(n);
    if (r.type(n) != kXmlElement) continue;
    // Each element's nsDef list gets its own visited set, separate from the one that guards the
    // parent walk.
    XmlVisited defs(env);
    for (GuestAddr ns = r.ns_def(n); ns; ns = r.ns_next(ns)) {
      defs.visit(ns);
      auto prefix = xml_ns_prefix_opt(env, ns);
      // A default namespace has no prefix and compares as nullopt, so the nearest default
      // declaration hides the outer ones just as a named prefix does.
      if (std::find(prefixes.begin(), prefixes.end(), prefix) != prefixes.end()) continue;
      prefixes.push_back(prefix);
      found.push_back(ns);
    }
  }
  return found;
}

namespace {

// The namespaces in scope at a node, innermost first, one per prefix; NULL-terminated, NULL for
// none.
GuestAddr xmlGetNsList(Environment& env, GuestAddr, GuestAddr node) {
  std::vector<GuestAddr> found = node ? xml_ns_in_scope(env, node) : std::vector<GuestAddr>();
  if (found.empty()) return 0;
  // Room for one 4-byte guest pointer per namespace plus the terminating 0: three namespaces take
  // 16 bytes. The caller owns this array alone; the entries are the tree's own records and must
  // not be freed through it.
  GuestAddr list = env.heap.alloc(GuestSize(4 * (found.size() + 1)));
  for (size_t i = 0; i < found.size(); i++) env.mem().write_u32(list + GuestSize(4 * i), found[i]);
  env.mem().write_u32(list + GuestSize(4 * found.size()), 0);
  return list;
}

// Gives every element and attribute below tree a namespace declared in its scope: a namespace
// declared elsewhere is replaced by one of the same URI in scope, or by a copy declared on tree
// (prefixed "default" when it had none, numbered when the prefix is taken). 0, or -1 for no tree.
int32_t xmlReconciliateNs(Environment& env, GuestAddr doc, GuestAddr tree) {
  XmlRecords r = xml_records(env);
  if (!tree || r.type(tree) != kXmlElement) return -1;
  std::unordered_map<GuestAddr, GuestAddr> replaced;
  // Looks the prefix up from the node and compares records, not URIs. A namespace declared on an
  // ancestor still fails when a nearer element binds the same prefix to something else.
  auto in_scope = [&](GuestAddr node, GuestAddr ns) {
    return xml_search_ns(env, doc, node, xml_ns_prefix_opt(env, ns)) == ns;
  };
  // node is the element whose scope counts and holder the record whose ns field may change: the
  // element itself or one of its attributes. A holder without a namespace, or with one already in
  // scope, is left alone.
  auto fix = [&](GuestAddr node, GuestAddr holder) {
    GuestAddr ns = r.ns(holder);
    if (!ns || in_scope(node, ns)) return;
    if (auto it = replaced.find(ns); it != replaced.end()) return r.set_ns(holder, it->second);
    std::optional<std::string> href = xml_node_name_opt(env, ns), prefix = xml_ns_prefix_opt(env, ns);
    GuestAddr use = 0;
    XmlVisited up(env);
    // Searches from the element outwards, also above tree, and stops at the first parent that is
    // not an element, such as the document. A declaration with the same URI counts only if its
    // prefix is not hidden by a nearer one.
    for (GuestAddr n = node; n && !use; n = r.parent(n)) {
      up.visit(n);
      if (r.type(n) != kXmlElement) break;
      for (GuestAddr d = r.ns_def(n); d && !use; d = r.ns_next(d))
        if (xml_node_name_opt(env, d) == href && in_scope(node, d)) use = d;
    }
    if (!use) {
      std::string base = prefix ? prefix->substr(0, 20) : "default", p = base;
      // Tries the plain prefix first and then adds numbers: with a and a1 both bound in the scope
      // of tree, the new declaration is named a2. The loop ends at the first name for which the
      // lookup finds nothing.
      for (int k = 1; xml_search_ns(env, doc, tree, p); k++) p = base + std::to_string(k);
      use = xml_make_ns(env, href, p);
      xml_append_ns_def(env, tree, use);
    }
    replaced[ns] = use;
    r.set_ns(holder, use);
  };
  XmlVisited seen(env);
  std::vector<GuestAddr> pending{tree};
  // tree is marked before the walk starts, so a child link leading back to it counts as a second
  // meeting and stops the walk.
  seen.visit(tree);
  while (!pending.empty()) {
    GuestAddr n = pending.back();
    pending.pop_back();
    // Children of every type are pushed and the others are dropped here, so only elements are
    // fixed and descended into.
    if (r.type(n) != kXmlElement) continue;
    fix(n, n);
    for (GuestAddr a : xml_node_attribute_list(env, n)) fix(n, a);
    for (GuestAddr c = r.children(n); c; c = r.next(c)) {
      seen.visit(c);
      pending.push_back(c);
    }
  }
  return 0;
}

// Adds the text after whatever the buffer already holds. The result is -1 for a missing buffer or
// node and 0 otherwise, also when the node has no text.
int32_t xmlNodeBufGetContent(Environment& env, GuestAddr buffer, GuestAddr node) {
  if (!buffer || !node) return -1;
  xml_buffer_append(env, buffer, xml_node_text_content(env, node));
  return 0;
}

// The list's text; entity references as their own text in line, else as references, and with
// the special characters escaped when not in line.
GuestAddr xmlNodeListGetRawString(Environment& env, GuestAddr doc, GuestAddr list, int32_t in_line) {
  if (!list) return 0;
  // The callback decides what one node contributes. In line, an entity reference gives its
  // replacement text, or nothing when the entity is unknown; otherwise it is written back as
  // "&name;", which keeps unknown names too. Types other than text, CDATA and references add
  // nothing.
  return xml_alloc_guest_cstr(env, xml_node_list_text(env, list, [&](uint32_t type, GuestAddr n, std::string text) {
    if (type == kXmlText || type == kXmlCdata) {
      if (in_line) return text;
      // The escaper works on guest strings, so the text makes a round trip through guest memory;
      // both temporary blocks are freed once the host copy has been taken.
      GuestAddr t = xml_alloc_guest_cstr(env, text);
      GuestAddr e = xmlEncodeSpecialChars(env, doc, t);
      std::string escaped(env.mem().cstr_bytes(e));
      env.heap.free(t);
      env.heap.free(e);
      return escaped;
    }
    if (type != kXmlEntityRef) return std::string();
    if (!in_line) return "&" + xml_node_name(env, n) + ";";
    GuestAddr ent = doc_entity(env, doc, xml_node_name(env, n));
    return ent ? opt_text(env, env.mem().read_u32(ent + xml_entity::kContent)).value_or("") : std::string();
  }));
}

// A node list from attribute-value text: text nodes holding character references and the
// predefined entities as their characters, and each other "&name;" an entity reference node.
// Siblings are linked; nothing has a parent.
GuestAddr string_node_list(Environment& env, GuestAddr doc, std::string_view s) {
  XmlRecords r = xml_records(env);
  GuestAddr first = 0, last = 0;
  std::string text;
  // Gives the node its document and appends it to the chain being built; last makes this possible
  // without walking the list.
  auto link = [&](GuestAddr n) {
    r.set_doc(n, doc);
    if (last) {
      r.set_next(last, n);
      r.set_prev(n, last);
    } else {
      first = n;
    }
    last = n;
  };
  // Turns the collected characters into one text node. Nothing is made for an empty run, so two
  // references side by side have no empty node between them.
  auto flush = [&] {
    if (!text.empty()) link(xml_make_text_node(env, text));
    text.clear();
  };
  for (size_t i = 0; i < s.size(); i++) {
    // An ampersand with no later semicolon, or one directly followed by it, is ordinary text. The
    // second test also guarantees that ref has at least one character before ref[0] is read.
    size_t semi = s[i] == '&' ? s.find(';', i) : std::string_view::npos;
    if (semi == std::string_view::npos || semi == i + 1) {
      text += s[i];
      continue;
    }
    std::string_view ref = s.substr(i + 1, semi - i - 1);
    if (ref[0] == '#') {
      bool hexa = ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X');
      std::string digits(ref.substr(hexa ? 2 : 1));
      uint32_t cp = 0;
      // Eight digits at most keep the value within 32 bits: FFFFFFFF just fits and 99999999 is
      // smaller. With more digits the unsigned value may wrap, but ok is already false and the
      // value is not used.
      bool ok = !digits.empty() && digits.size() <= 8;
      for (char c : digits) {
        // OR with 0x20 folds A to F onto a to f. For "&#x4A;" the digits give 4 and then 10, so cp
        // is 4 * 16 + 10 = 74, the letter J. Hexadecimal letters in a decimal reference give -1.
        int v = (c >= '0' && c <= '9') ? c - '0' : hexa && (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1;
        if (v < 0) ok = false;
        cp = cp * (hexa ? 16 : 10) + uint32_t(std::max(v, 0));
      }
      // Zero, surrogates, values past 0x10FFFF and unreadable digits add nothing: the whole
      // reference disappears from the text and no node stands in for it.
      if (ok && cp && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) utf8_append(text, cp);
    } else if (GuestAddr ent = doc_entity(env, doc, ref);
               ent && env.mem().read_u32(ent + xml_entity::kEtype) == xml_entity::kPredefined) {
      // The character joins the current run instead of ending it: "a&lt;b&x;c" gives a text node
      // "a<b", a reference node x and a text node "c".
      text += env.mem().cstr_bytes(env.mem().read_u32(ent + xml_entity::kContent));
    } else {
      // The text collected so far has to become a node first, or it would end up behind the
      // reference in the list.
      flush();
      GuestAddr node = xml_make_node(env, kXmlEntityRef, xml_alloc_guest_cstr(env, ref), std::nullopt);
      if (ent) r.set_content(node, copy_cstr(env, env.mem().read_u32(ent + xml_entity::kContent)));
      link(node);
    }
    // Continues after the semicolon; the loop's increment steps over the semicolon itself.
    i = semi;
  }
  flush();
  return first;
}
GuestAddr xmlStringGetNodeList(Environment& env, GuestAddr doc, GuestAddr value) {
  return value ? string_node_list(env, doc, env.mem().cstr_bytes(value)) : 0;
}
GuestAddr xmlStringLenGetNodeList(Environment& env, GuestAddr doc, GuestAddr value, int32_t len) {
  if (!value) return 0;
  std::string_view s = env.mem().cstr_bytes(value);
  // A negative len, or one past the end of the string, takes the whole string. A shorter one can
  // cut through a reference, whose ampersand then has no semicolon and stays text.
  if (len >= 0 && uint32_t(len) < s.size()) s = s.substr(0, size_t(len));
  return string_node_list(env, doc, s);
}
// Moves each sibling from list onwards, together with what hangs below it, to the document;
// siblings before list keep theirs.
void xmlSetListDoc(Environment& env, GuestAddr list, GuestAddr doc) {
  XmlRecords r = xml_records(env);
  XmlVisited seen(env);
  for (GuestAddr n = list; n; n = r.next(n)) {
    seen.visit(n);
    xml_set_tree_doc(env, n, doc);
  }
}
// As xmlNewNsProp, the attribute taking the name block itself (freed when no attribute is made).
GuestAddr xmlNewNsPropEatName(Environment& env, GuestAddr node, GuestAddr ns, GuestAddr name, GuestAddr value) {
  // From here on the name belongs to this call: it is either freed on refusal or stored in the
  // attribute, and the caller must not free it in either case.
  if (!name) return 0;
  XmlRecords r = xml_records(env);
  if (node && r.type(node) != kXmlElement) {
    xml_free_unless_interned(env, name);
    return 0;
  }
  // xml_make_attr copies the name, so the passed block is only read here. It must stay alive until
  // it replaces that copy below.
  GuestAddr attr = xml_make_attr(env, node, ns, env.mem().cstr_bytes(name),
                                 value ? std::optional<std::string>(xml_read_text(env, value)) : std::nullopt);
  // The attribute's own copy is released before the field is overwritten. If both pointers are the
  // same interned name, the call leaves it alone and the assignment changes nothing.
  xml_free_unless_interned(env, r.name(attr));
  r.set_name(attr, name);
  if (node) xml_set_tree_doc(env, attr, r.doc(node));
  return attr;
}

// 1 for the XHTML 1.0 DTDs' identifiers, 0 otherwise, -1 for none given.
int32_t xmlIsXHTML(Environment& env, GuestAddr system_id, GuestAddr public_id) {
  if (!system_id && !public_id) return -1;
  for (const char* kind : {"strict", "transitional", "frameset"}) {
    std::string k = kind;
    // The public identifier spells the kind with a capital, the system identifier without:
    // "strict" becomes "Strict" here. Both comparisons are exact, and one match out of the two is
    // enough.
    std::string title = std::string(1, char(std::toupper(uint8_t(k[0])))) + k.substr(1);
    if (system_id && env.mem().cstr_bytes(system_id) == "http://www.w3.org/TR/xhtml1/DTD/xhtml1-" + k + ".dtd") return 1;
    if (public_id && env.mem().cstr_bytes(public_id) == "-//W3C//DTD XHTML 1.0 " + title + "//EN") return 1;
  }
  return 0;
}

// ---- compression ----
// The level is kept and answered; files are always written uncompressed.
int32_t clamp_level(int32_t mode) { return std::clamp(mode, 0, 9); }
int32_t xmlGetCompressMode(Environment& env) { return extras(env).compress_mode; }
void xmlSetCompressMode(Environment& env, int32_t mode) { extras(env).compress_mode = clamp_level(mode); }
// -1 means there is no document, which can't be confused with a level set through
// xmlSetDocCompressMode, since those start at 0.
int32_t xmlGetDocCompressMode(Environment& env, GuestAddr doc) {
  return doc ? int32_t(env.mem().read_u32(doc + xml_doc::kCompression)) : -1;
}
void xmlSetDocCompressMode(Environment& env, GuestAddr doc, int32_t mode) {
  if (doc) env.mem().write_u32(doc + xml_doc::kCompression, uint32_t(clamp_level(mode)));
}

// ---- error helpers ----
// xmlParserInput: the fields the file information and context lines read.
namespace xml_input {
// Offsets into an input record that the app passes in; it is only read here. kLine is a number,
// the others are guest pointers.
inline constexpr GuestSize kFilename = 4, kBase = 12, kCur = 16, kEnd = 20, kLine = 28;
}

// The shared body of the four message functions. The app's format string is expanded with its own
// variadic arguments; a 0 format prints the kind alone. The context argument of the callers is not
// used.
void print_error(Environment& env, std::string_view kind, GuestAddr format, GuestVarArgs& args) {
  std::string message = format ? libc_format_printf(env, env.mem().cstr_bytes(format), args) : std::string();
  libc_write_host_stderr(std::string(kind) + message);
}
void xmlParserError(Environment& env, GuestAddr, GuestAddr msg, GuestVarArgs args) { print_error(env, "error : ", msg, args); }
void xmlParserWarning(Environment& env, GuestAddr, GuestAddr msg, GuestVarArgs args) {
  print_error(env, "warning : ", msg, args);
}
void xmlParserValidityError(Environment& env, GuestAddr, GuestAddr msg, GuestVarArgs args) {
  print_error(env, "validity error : ", msg, args);
}
void xmlParserValidityWarning(Environment& env, GuestAddr, GuestAddr msg, GuestVarArgs args) {
  print_error(env, "validity warning : ", msg, args);
}
void xmlParserPrintFileInfo(Environment& env, GuestAddr input) {
  if (!input) return;
  const GuestMemory& mem = env.mem();
  auto line = int32_t(mem.read_u32(input + xml_input::kLine));
  GuestAddr file = mem.read_u32(input + xml_input::kFilename);
  libc_write_host_stderr(file ? std::string(mem.cstr_bytes(file)) + ":" + std::to_string(line) + ": "
                             : "Entity: line " + std::to_string(line) + ": ");
}
// The line around the input's position (at most 80 bytes of it) and a caret under the position.
void xmlParserPrintFileContext(Environment& env, GuestAddr input) {
  if (!input) return;
  const GuestMemory& mem = env.mem();
  GuestAddr base = mem.read_u32(input + xml_input::kBase), cur = mem.read_u32(input + xml_input::kCur);
  // A position before the base would make the backward search below start outside the buffer, so
  // nothing is printed then.
  if (!base || !cur || cur < base) return;
  // Steps back to the start of the line, but at most 80 bytes and never before base. The byte
  // before start is tested, so a position that is itself on a line end shows the line it ends.
  GuestAddr start = cur;
  while (start > base && cur - start < 80 && mem.read_u8(start - 1) != '\n' && mem.read_u8(start - 1) != '\r') start--;
  std::string line, caret;
  for (GuestAddr p = start; line.size() < 80; p++) {
    uint8_t c = mem.read_u8(p);
    if (!c || c == '\n' || c == '\r') break;
    line += char(c);
  }
  // Tabs are repeated as tabs so that the caret lines up however wide the terminal shows them.
  // When the position lies 80 bytes or more into the line, the 80 bytes before it are shown and
  // the caret stands just behind them.
  for (GuestAddr p = start; p < cur && caret.size() < line.size(); p++) caret += mem.read_u8(p) == '\t' ? '\t' : ' ';
  libc_write_host_stderr(line + "\n" + caret + "^\n");
}

// ---- the entity loader and features ----
GuestAddr no_entity(Environment&, GuestAddr, GuestAddr, GuestAddr) { return 0; }
// Registers the trampoline on first use and keeps its address, so that every call answers the same
// pointer and the app can compare it or set it again later. Called by the app, it returns 0,
// meaning no input.
GuestAddr default_loader(Environment& env) {
  GuestAddr& at = extras(env).default_loader;
  if (!at) at = dyld_trampoline_address(dyld_register_host_trampoline(env, "<libxml2 entity loader>", host_fn<&no_entity>));
  return at;
}
GuestAddr xmlGetExternalEntityLoader(Environment& env) {
  GuestAddr set = extras(env).loader;
  return set ? set : default_loader(env);
}
// Setting 0 brings the built-in loader back, because the getter falls back to it whenever none is
// stored.
void xmlSetExternalEntityLoader(Environment& env, GuestAddr loader) { extras(env).loader = loader; }

// The parts built here: threads, tree, output, push, reader, SAX1 and XPath.
int32_t xmlHasFeature(Environment&, int32_t feature) {
  switch (feature) {
    case 1: case 2: case 3: case 4: case 5: case 8: case 16: return 1;
    default: return 0;
  }
}

// The keys carry the leading underscore that C symbols have in Mach-O. The table has static
// storage, which libxml2_tree_extra_functions needs because it hands out a span over it and not a
// copy.
constexpr HostFunctionEntry kTreeExtraFunctions[] = {
    {"_xmlEncodeEntitiesReentrant", host_fn<&xmlEncodeEntitiesReentrant>},
    {"_xmlEncodeSpecialChars", host_fn<&xmlEncodeSpecialChars>},
    {"_xmlGetPredefinedEntity", host_fn<&xmlGetPredefinedEntity>},
    {"_xmlGetDocEntity", host_fn<&xmlGetDocEntity>},
    {"_xmlAddDocEntity", host_fn<&xmlAddDocEntity>},
    {"_xmlNewCharRef", host_fn<&xmlNewCharRef>},
    {"_xmlNewReference", host_fn<&xmlNewReference>},
    {"_xmlCreateIntSubset", host_fn<&xmlCreateIntSubset>},
    {"_xmlNewDtd", host_fn<&xmlNewDtd>},
    {"_xmlGetIntSubset", host_fn<&xmlGetIntSubset>},
    {"_xmlFreeDtd", host_fn<&xmlFreeDtd>},
    {"_xmlCopyNamespace", host_fn<&xmlCopyNamespace>},
    {"_xmlCopyNamespaceList", host_fn<&xmlCopyNamespaceList>},
    {"_xmlCopyProp", host_fn<&xmlCopyProp>},
    {"_xmlCopyPropList", host_fn<&xmlCopyPropList>},
    {"_xmlGetNsList", host_fn<&xmlGetNsList>},
    {"_xmlReconciliateNs", host_fn<&xmlReconciliateNs>},
    {"_xmlNodeBufGetContent", host_fn<&xmlNodeBufGetContent>},
    {"_xmlNodeListGetRawString", host_fn<&xmlNodeListGetRawString>},
    {"_xmlStringGetNodeList", host_fn<&xmlStringGetNodeList>},
    {"_xmlStringLenGetNodeList", host_fn<&xmlStringLenGetNodeList>},
    {"_xmlSetListDoc", host_fn<&xmlSetListDoc>},
    {"_xmlNewNsPropEatName", host_fn<&xmlNewNsPropEatName>},
    {"_xmlIsXHTML", host_fn<&xmlIsXHTML>},
    {"_xmlGetCompressMode", host_fn<&xmlGetCompressMode>},
    {"_xmlSetCompressMode", host_fn<&xmlSetCompressMode>},
    {"_xmlGetDocCompressMode", host_fn<&xmlGetDocCompressMode>},
    {"_xmlSetDocCompressMode", host_fn<&xmlSetDocCompressMode>},
    {"_xmlParserError", host_fn<&xmlParserError>},
    {"_xmlParserWarning", host_fn<&xmlParserWarning>},
    {"_xmlParserValidityError", host_fn<&xmlParserValidityError>},
    {"_xmlParserValidityWarning", host_fn<&xmlParserValidityWarning>},
    {"_xmlParserPrintFileInfo", host_fn<&xmlParserPrintFileInfo>},
    {"_xmlParserPrintFileContext", host_fn<&xmlParserPrintFileContext>},
    {"_xmlGetExternalEntityLoader", host_fn<&xmlGetExternalEntityLoader>},
    {"_xmlSetExternalEntityLoader", host_fn<&xmlSetExternalEntityLoader>},
    {"_xmlHasFeature", host_fn<&xmlHasFeature>},
};

}  // namespace

// An entity declaration as the DTD writes it.
std::string entity_decl_text(Environment& env, GuestAddr ent) {
  namespace e = xml_entity;
  const GuestMemory& mem = env.mem();
  uint32_t etype = mem.read_u32(ent + e::kEtype);
  auto quoted = [](const std::string& s) {
    return s.find('"') == std::string::npos ? "\"" + s + "\"" : "'" + s + "'";
  };
  std::string out = "<!ENTITY ";
  if (etype == e::kInternalParameter || etype == e::kExternalParameter) out += "% ";
  out += xml_node_name(env, ent);
  auto pub = opt_text(env, mem.read_u32(ent + e::kExternalId)), sys = opt_text(env, mem.read_u32(ent + e::kSystemId));
  // Internal entities are written with their value in quotes, and an empty value if they have
  // none; the external kinds are written with their identifiers instead.
  if (etype == e::kInternalGeneral || etype == e::kInternalParameter) {
    out += " " + quoted(opt_text(env, mem.read_u32(ent + e::kContent)).value_or(""));
  } else {
    if (pub) out += " PUBLIC " + quoted(*pub) + (sys ? " " + quoted(*sys) : "");
    else if (sys) out += " SYSTEM " + quoted(*sys);
    // Here kContent is the notation name and goes out unquoted: with the system identifier a.gif
    // and the content gif the declaration ends in SYSTEM "a.gif" NDATA gif.
    if (etype == e::kExternalUnparsed)
      if (auto notation = opt_text(env, mem.read_u32(ent + e::kContent))) out += " NDATA " + *notation;
  }
  return out + ">\n";
}

std::string xml_dtd_text(Environment& env, GuestAddr dtd) {
  const GuestMemory& mem = env.mem();
  std::string out = "<!DOCTYPE " + xml_node_name(env, dtd);
  auto pub = opt_text(env, mem.read_u32(dtd + xml_dtd::kExternalId));
  auto sys = opt_text(env, mem.read_u32(dtd + xml_dtd::kSystemId));
  if (pub) out += " PUBLIC \"" + *pub + "\"" + (sys ? " \"" + *sys + "\"" : "");
  else if (sys) out += " SYSTEM \"" + *sys + "\"";
  auto& all = extras(env).entities;
  // The bracketed part appears only when at least one entity was declared. find is used and not
  // operator[], so that writing a DTD does not leave an empty list under its address.
  if (auto it = all.find(dtd); it != all.end() && !it->second.empty()) {
    out += " [\n";
    for (GuestAddr ent : it->second) out += entity_decl_text(env, ent);
    out += "]";
  }
  return out + ">";
}

// Releases what the DTD owns and leaves the record itself and its name to the caller. The
// identifier fields are set to 0 afterwards, so a second call finds neither identifiers nor
// entities to free again.
void xml_free_dtd_parts(Environment& env, GuestAddr dtd) {
  const GuestMemory& mem = env.mem();
  for (GuestSize off : {xml_dtd::kExternalId, xml_dtd::kSystemId}) {
    xml_free_unless_interned(env, mem.read_u32(dtd + off));
    mem.write_u32(dtd + off, 0);
  }
  auto& all = extras(env).entities;
  auto it = all.find(dtd);
  if (it == all.end()) return;
  // The list is taken out and its key erased before the records are freed. A key left behind would
  // hand these dead entities to a new DTD allocated at the same address.
  std::vector<GuestAddr> entities = std::move(it->second);
  all.erase(it);
  namespace e = xml_entity;
  for (GuestAddr ent : entities) {
    xml_free_unless_interned(env, xml_records(env).name(ent));
    for (GuestSize off : {e::kOrig, e::kContent, e::kExternalId, e::kSystemId, e::kUri})
      xml_free_unless_interned(env, mem.read_u32(ent + off));
    // The record goes last, after its name and string fields have been read from it.
    env.heap.free(ent);
  }
}

// A DTD the app linked among the children goes with them; the others are freed here.
void xml_free_doc_dtds(Environment& env, GuestAddr doc) {
  // Both addresses are read before the fields are cleared, since nothing else may lead to the DTDs
  // afterwards. The document's child list must still be intact at this point because linked()
  // walks it.
  GuestAddr in = doc_field(env, doc, xml_doc::kIntSubset), ext = doc_field(env, doc, xml_doc::kExtSubset);
  env.mem().write_u32(doc + xml_doc::kIntSubset, 0);
  env.mem().write_u32(doc + xml_doc::kExtSubset, 0);
  XmlRecords r = xml_records(env);
  auto linked = [&](GuestAddr dtd) {
    XmlVisited seen(env);
    for (GuestAddr c = r.children(doc); c; c = r.next(c)) {
      seen.visit(c);
      if (c == dtd) return true;
    }
    return false;
  };
  if (in && !linked(in)) xmlFreeDtd(env, in);
  // One DTD can stand in both fields; the comparison keeps it from being freed twice.
  if (ext && ext != in && !linked(ext)) xmlFreeDtd(env, ext);
}

std::span<const HostFunctionEntry> libxml2_tree_extra_functions() { return kTreeExtraFunctions; }

}  // namespace vh

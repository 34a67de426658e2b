// The guest XML tree: records, makers, linking, namespaces, freeing and the last error.
#include "runtime/xml/libxml2/tree.h"

#include <algorithm>
#include <utility>

#include "common/panic.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/xml/libxml2/parse.h"
#include "runtime/xml/libxml2/records.h"
#include "runtime/xml/libxml2/state.h"
#include "runtime/libc/stdio.h"
#include "common/text.h"

namespace vh {

namespace {

// The name that the Namespaces in XML recommendation binds to the prefix "xml".
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// A new record of size bytes on the guest heap, every byte 0.
GuestAddr zeroed_record(Environment& env, GuestSize size) {
  GuestAddr rec = env.heap.alloc(size);
  // The makers write just the fields they need, so links they leave alone are null because of this
  // fill.
  env.mem().fill(rec, 0, size);
  return rec;
}

}  // namespace

XmlState& xml_state(Environment& env) { return env_state<XmlState>(env); }
XmlRecords xml_records(Environment& env) { return XmlRecords(env.mem()); }

// Remembers a record and stops the emulation if it was seen before. Up to kInline records are kept
// in a plain array and searched in line; beyond that a set takes over, so short walks need no set
// at all.
void XmlVisited::visit(GuestAddr record) {
  auto cycle = [&] {
    env_guest_crash(env_, "libxml2: node " + hex_text(record) + " is reached twice: the tree has a cycle");
  };
  if (spilled_.empty()) {
    for (size_t i = 0; i < count_; i++)
      if (inline_[i] == record) cycle();
    if (count_ < kInline) {
      inline_[count_++] = record;
      return;
    }
    // Reached when the array is full: its records move to the set first, so a cycle back to one of
    // them is still found. From then on spilled_ is not empty and the array is no longer used.
    spilled_.insert(inline_, inline_ + kInline);
  }
  if (!spilled_.insert(record).second) cycle();
}

// ---- readers ----

std::string xml_read_text(Environment& env, GuestAddr s) { return utf8_lossy(env.mem().cstr_bytes(s)); }

bool xml_cstr_equals(Environment& env, GuestAddr s, std::string_view bytes) {
  // Compares the bytes as they stand, without the utf8_lossy conversion that xml_read_text
  // applies.
  return env.mem().cstr_bytes(s) == bytes;
}

std::string xml_node_name(Environment& env, GuestAddr node) {
  GuestAddr name = xml_records(env).name(node);
  // A null name gives an empty string here; xml_node_name_opt keeps the two cases apart.
  return name ? xml_read_text(env, name) : std::string();
}

std::optional<std::string> xml_node_name_opt(Environment& env, GuestAddr record) {
  if (!record) return std::nullopt;
  GuestAddr name = xml_records(env).name(record);
  if (!name) return std::nullopt;
  return xml_read_text(env, name);
}

std::optional<std::string> xml_ns_prefix_opt(Environment& env, GuestAddr ns) {
  if (!ns) return std::nullopt;
  GuestAddr prefix = xml_records(env).ns_prefix(ns);
  if (!prefix) return std::nullopt;
  return xml_read_text(env, prefix);
}

std::vector<GuestAddr> xml_node_attribute_list(Environment& env, GuestAddr node) {
  std::vector<GuestAddr> out;
  XmlRecords r = xml_records(env);
  // Other record types give an empty list, so properties is read from elements alone.
  if (r.type(node) != kXmlElement) return out;
  XmlVisited seen(env);
  for (GuestAddr a = r.properties(node); a; a = r.next(a)) {
    seen.visit(a);
    // The addresses are collected in list order, so a caller such as xmlAddChild can unlink and
    // free attributes while it goes through the result.
    out.push_back(a);
  }
  return out;
}

std::string xml_node_text_content(Environment& env, GuestAddr node) {
  XmlRecords r = xml_records(env);
  uint32_t type = r.type(node);
  std::string out;
  // These types carry their own content; for other types the text is gathered from the records
  // below.
  if (type == kXmlText || type == kXmlCdata || type == kXmlPi || type == kXmlComment) {
    if (GuestAddr c = r.content(node)) out = xml_read_text(env, c);
    return out;
  }
  XmlVisited seen(env);
  // Counting the starting node as seen catches a descendant whose links lead back to it.
  seen.visit(node);
  std::vector<GuestAddr> resume;  // the next sibling of every element entered
  GuestAddr cur = r.children(node);
  while (cur) {
    seen.visit(cur);
    uint32_t t = r.type(cur);
    // Comments and processing instructions below the node add nothing, although their content is
    // returned when they are the node asked for.
    if (t == kXmlText || t == kXmlCdata) {
      if (GuestAddr c = r.content(cur)) out += xml_read_text(env, c);
    }
    GuestAddr next = r.next(cur);
    // Descends into elements without recursion. For an element holding "x", an inner element with
    // "y", and "z", the address of "z" is kept while "y" is read, which gives "xyz".
    if (t == kXmlElement && r.children(cur)) {
      resume.push_back(next);
      cur = r.children(cur);
      continue;
    }
    cur = next;
    // A loop and not a single step, because the kept sibling is 0 when the element entered was the
    // last of its parent.
    while (!cur && !resume.empty()) {
      cur = resume.back();
      resume.pop_back();
    }
  }
  return out;
}

// ---- strings and makers ----

GuestAddr xml_alloc_guest_cstr(Environment& env, std::string_view bytes) {
  // Computed in 64 bits so that the added NUL cannot wrap: 4294967295 bytes of text would need
  // 4294967296, which must fail and not become 0.
  uint64_t size = uint64_t(bytes.size()) + 1;
  if (size > UINT32_MAX) panic("guest heap exhausted allocating " + std::to_string(size) + " bytes");
  GuestAddr s = env.heap.alloc(GuestSize(size));
  env.mem().write_cstr(s, bytes);
  return s;
}

GuestAddr xml_intern_name(Environment& env, std::string_view bytes) {
  XmlInternedNames& names = xml_state(env).interned;
  // Equal bytes give the same address, which lets xmlAddChild compare text names by address.
  if (auto it = names.find(bytes); it != names.end()) return it->second;
  GuestAddr s = mem_static_alloc(env, GuestSize(bytes.size() + 1));
  env.mem().write_cstr(s, bytes);
  names.emplace(std::string(bytes), s);
  return s;
}

bool xml_is_interned(Environment& env, GuestAddr s) {
  // Looks for the address, not the bytes: a heap string that spells "text" is not interned and
  // must still be freed.
  for (const auto& [name, addr] : xml_state(env).interned)
    if (addr == s) return true;
  return false;
}

void xml_free_unless_interned(Environment& env, GuestAddr s) {
  // Interned names lie in the static region, shared between nodes, so they must not go to the
  // heap's free.
  if (s && !xml_is_interned(env, s)) env.heap.free(s);
}

GuestAddr xml_make_doc(Environment& env, std::optional<std::string_view> version) {
  XmlRecords r = xml_records(env);
  GuestAddr doc = zeroed_record(env, xml_doc::kSize);
  r.set_type(doc, kXmlDocument);
  // The document's doc field points to itself, so code that reads a parent's doc works for a
  // document as parent too.
  r.set_doc(doc, doc);
  // A heap copy even for the default "1.0", so xml_free_node can release the version without a
  // special case.
  r.set_doc_version(doc, xml_alloc_guest_cstr(env, version.value_or("1.0")));
  r.set_doc_standalone(doc, uint32_t(-1));
  r.set_doc_charset(doc, 1);
  return doc;
}

// The node takes the name address as it is, so it must be interned or a heap block that
// xml_free_node may free; the content is copied. No content leaves a null field, which differs
// from an empty string. The node starts without a document or a parent.
GuestAddr xml_make_node(Environment& env, uint32_t type, GuestAddr name, std::optional<std::string_view> content) {
  XmlRecords r = xml_records(env);
  GuestAddr node = zeroed_record(env, xml_node::kSize);
  r.set_type(node, type);
  r.set_name(node, name);
  if (content) r.set_content(node, xml_alloc_guest_cstr(env, *content));
  return node;
}

GuestAddr xml_make_text_node(Environment& env, std::string_view bytes) {
  return xml_make_node(env, kXmlText, xml_intern_name(env, "text"), bytes);
}

GuestAddr xml_make_ns(Environment& env, std::optional<std::string_view> href, std::optional<std::string_view> prefix) {
  XmlRecords r = xml_records(env);
  GuestAddr ns = zeroed_record(env, xml_ns::kSize);
  r.set_ns_type(ns, kXmlNamespaceDecl);
  // A missing href or prefix stays null, which xml_search_ns tells apart from an empty one.
  if (href) r.set_ns_href(ns, xml_alloc_guest_cstr(env, *href));
  if (prefix) r.set_ns_prefix(ns, xml_alloc_guest_cstr(env, *prefix));
  return ns;
}

GuestAddr xml_make_attr(Environment& env, GuestAddr parent, GuestAddr ns, std::string_view name,
                        std::optional<std::string_view> value, GuestAddr* tail) {
  XmlRecords r = xml_records(env);
  GuestAddr attr = zeroed_record(env, xml_attr::kSize);
  r.set_type(attr, kXmlAttribute);
  r.set_name(attr, xml_alloc_guest_cstr(env, name));
  // A reference only: freeing the attribute leaves the namespace record alone, as it belongs to
  // the element that declares it or to the document.
  r.set_ns(attr, ns);
  // The value is kept as a text child and not in the attribute itself. An empty value still makes
  // a child with empty content; no value makes none.
  GuestAddr text = value ? xml_make_text_node(env, *value) : 0;
  if (text) xml_append_child(env, attr, text);
  // Without a parent the attribute is returned unlinked and with a null doc.
  if (parent) {
    // The attribute and its one new text child take the parent's document (what a tree walk of
    // the new attribute would do).
    GuestAddr doc = r.doc(parent);
    r.set_doc(attr, doc);
    if (text) r.set_doc(text, doc);
    xml_append_attribute(env, parent, attr, tail);
  }
  return attr;
}

// ---- linking ----

void xml_append_child(Environment& env, GuestAddr parent, GuestAddr cur) {
  XmlRecords r = xml_records(env);
  // The caller must have taken cur out of its old place, as its former neighbours are not repaired
  // here. The doc field is left to the caller too.
  GuestAddr last = r.last(parent);
  r.set_parent(cur, parent);
  r.set_prev(cur, last);
  r.set_next(cur, 0);
  if (last)
    r.set_next(last, cur);
  else
    r.set_children(parent, cur);
  r.set_last(parent, cur);
}

namespace {

// The last record of a chain linked through the word at next_offset (first is not 0).
GuestAddr chain_last(Environment& env, GuestAddr first, GuestSize next_offset) {
  // The link's offset is a parameter so that one walk serves both attributes and namespace
  // records, whose next fields may lie at different places.
  XmlVisited seen(env);
  seen.visit(first);
  GuestAddr last = first;
  for (GuestAddr n = env.mem().read_u32(first + next_offset); n; n = env.mem().read_u32(n + next_offset)) {
    seen.visit(n);
    last = n;
  }
  return last;
}

// The record an append links after: the caller's kept end of the chain (which then becomes the
// appended record), or the chain's last record found from its first.
GuestAddr end_before_append(Environment& env, GuestAddr* tail, GuestAddr appended, GuestAddr first,
                            GuestSize next_offset) {
  // Returns the old end and stores the new one in a single step, so a run of appends need not walk
  // the chain each time. The caller's *tail must be the chain's real last record, or 0 while the
  // chain is empty.
  if (tail) return std::exchange(*tail, appended);
  return first ? chain_last(env, first, next_offset) : 0;
}

}  // namespace

void xml_append_attribute(Environment& env, GuestAddr element, GuestAddr attr, GuestAddr* tail) {
  XmlRecords r = xml_records(env);
  // Attributes hang from the properties field and not from children, hence a separate append.
  // Equal names are not looked for; xmlAddChild removes those beforehand.
  r.set_parent(attr, element);
  r.set_next(attr, 0);
  const GuestAddr last = end_before_append(env, tail, attr, r.properties(element), xml_node::kNext);
  r.set_prev(attr, last);
  if (last)
    r.set_next(last, attr);
  else
    r.set_properties(element, attr);
}

void xml_append_ns_def(Environment& env, GuestAddr element, GuestAddr ns, GuestAddr* tail) {
  XmlRecords r = xml_records(env);
  // Namespace records are linked by next alone. The new record's own next is not cleared, so it
  // must be 0 on entry, as xml_make_ns leaves it. Appending at the end keeps declaration order for
  // xml_search_ns.
  const GuestAddr last = end_before_append(env, tail, ns, r.ns_def(element), xml_ns::kNext);
  if (last)
    r.set_ns_next(last, ns);
  else
    r.set_ns_def(element, ns);
}

void xml_unlink(Environment& env, GuestAddr node) {
  XmlRecords r = xml_records(env);
  // Read before anything changes, as the steps below overwrite these links. With A, B, C and B
  // unlinked, A's next becomes C and C's prev becomes A.
  GuestAddr parent = r.parent(node), prev = r.prev(node), next = r.next(node);
  if (parent) {
    if (r.type(node) == kXmlAttribute) {
      // Attributes are in the properties list, which has no field for its last record, so just the
      // head may need moving.
      if (r.properties(parent) == node) r.set_properties(parent, next);
    } else {
      if (r.children(parent) == node) r.set_children(parent, next);
      if (r.last(parent) == node) r.set_last(parent, prev);
    }
  }
  if (prev) r.set_next(prev, next);
  if (next) r.set_prev(next, prev);
  // A DTD unlinked is no longer its document's subset.
  if (GuestAddr doc = r.type(node) == kXmlDtd ? r.doc(node) : 0)
    for (GuestSize field : {xml_doc::kIntSubset, xml_doc::kExtSubset})
      if (env.mem().read_u32(doc + field) == node) env.mem().write_u32(doc + field, 0);
  // Cleared last, so the node can be linked elsewhere. Its doc and ns fields stay as they were.
  r.set_parent(node, 0);
  r.set_prev(node, 0);
  r.set_next(node, 0);
}

void xml_set_tree_doc(Environment& env, GuestAddr node, GuestAddr doc) {
  if (!node) return;
  XmlRecords r = xml_records(env);
  XmlVisited seen(env);
  // An explicit stack in place of recursion, so a deeply nested tree cannot exhaust the host's
  // call stack.
  XmlStack<GuestAddr> pending;
  pending.push_back(node);
  seen.visit(node);
  while (!pending.empty()) {
    GuestAddr n = pending.back();
    pending.pop_back();
    r.set_doc(n, doc);
    // Marks where this node's entries begin, so that the reversal below touches no others.
    size_t first = pending.size();
    if (r.type(n) == kXmlElement)
      for (GuestAddr a = r.properties(n); a; a = r.next(a)) {
        seen.visit(a);
        pending.push_back(a);
      }
    for (GuestAddr c = r.children(n); c; c = r.next(c)) {
      seen.visit(c);
      pending.push_back(c);
    }
    // The stack hands out its last entry first; reversing attributes a1 and children c1, c2 to c2,
    // c1, a1 makes them come out in document order.
    pending.reverse_from(first);
  }
}

void xml_text_merge(Environment& env, GuestAddr target, GuestAddr source) {
  XmlRecords r = xml_records(env);
  // Joined in a host string first, because the target's old content is freed before the new block
  // is stored. The source is neither changed nor freed; the callers free it afterwards.
  std::string joined;
  if (GuestAddr c = r.content(target)) joined = xml_read_text(env, c);
  if (GuestAddr c = r.content(source)) joined += xml_read_text(env, c);
  xml_free_unless_interned(env, r.content(target));
  r.set_content(target, xml_alloc_guest_cstr(env, joined));
}

// ---- freeing ----

void xml_free_ns(Environment& env, GuestAddr ns) {
  XmlRecords r = xml_records(env);
  // Frees the strings before the record that holds their addresses. Nothing is unlinked here, so
  // the caller must be done with the chain through this record.
  xml_free_unless_interned(env, r.ns_href(ns));
  xml_free_unless_interned(env, r.ns_prefix(ns));
  env.heap.free(ns);
}

void xml_free_node(Environment& env, GuestAddr node) {
  if (!node) return;
  XmlRecords r = xml_records(env);
  // One visited set covers nodes, attributes and namespace records, so a record reachable by two
  // paths stops the emulation before it would be freed twice.
  XmlVisited seen(env);
  // Each entry is visited twice: first its children and attributes are pushed above it, then,
  // once they are gone, its own strings and record are freed.
  struct Entry {
    GuestAddr node;
    bool expanded;
  };
  XmlStack<Entry> stack;
  // The starting node's links to its parent and siblings are not repaired, so a linked node has to
  // go through xml_unlink first.
  stack.push_back({node, false});
  seen.visit(node);
  while (!stack.empty()) {
    Entry& e = stack.back();
    // The address and type are copied out and expanded is set before the first push, so e is not
    // used once the stack may have grown.
    GuestAddr n = e.node;
    uint32_t type = r.type(n);
    if (!e.expanded) {
      e.expanded = true;
      if (type == kXmlDocument) xml_free_doc_dtds(env, n);  // while its children are still whole
      for (GuestAddr c = r.children(n); c; c = r.next(c)) {
        seen.visit(c);
        stack.push_back({c, false});
      }
      if (type == kXmlElement)
        for (GuestAddr a = r.properties(n); a; a = r.next(a)) {
          seen.visit(a);
          stack.push_back({a, false});
        }
      // The node stays on the stack below its children and attributes, and comes up again when
      // they are gone.
      continue;
    }
    stack.pop_back();
    if (type == kXmlDocument) {
      // The record that xml_predefined_ns made for the prefix "xml"; it belongs to the document
      // and is in no element's list.
      if (GuestAddr ns = r.doc_old_ns(n)) xml_free_ns(env, ns);
      xml_free_unless_interned(env, r.doc_version(n));
      xml_free_unless_interned(env, r.doc_encoding(n));
      xml_free_unless_interned(env, r.doc_url(n));
      xml_free_unless_interned(env, r.name(n));
    } else {
      if (type == kXmlElement) {
        // The declarations are collected first, because the link to the next one lies in the
        // record being freed.
        XmlStack<GuestAddr> defs;
        for (GuestAddr ns = r.ns_def(n); ns; ns = r.ns_next(ns)) {
          seen.visit(ns);
          defs.push_back(ns);
        }
        for (size_t i = 0; i < defs.size(); i++) xml_free_ns(env, defs.at(i));
      }
      xml_free_unless_interned(env, r.name(n));
      // An element's content field is no string of its own (xmlXPathOrderDocElems keeps its
      // document-order stamp there), so it is never freed.
      if (type == kXmlDtd) xml_free_dtd_parts(env, n);
      else if (type != kXmlAttribute && type != kXmlElement) xml_free_unless_interned(env, r.content(n));
    }
    // The record goes last, since the steps above read their addresses from its fields.
    env.heap.free(n);
  }
}

// ---- namespaces ----

namespace {

GuestAddr xml_predefined_ns(Environment& env, GuestAddr doc) {
  // Without a document there is nowhere to keep the record, so each such call makes a new one.
  if (!doc) return xml_make_ns(env, kXmlNamespace, "xml");
  XmlRecords r = xml_records(env);
  GuestAddr ns = r.doc_old_ns(doc);
  // Made on first request and then kept in the document, so later searches return the same address
  // and xml_free_node releases it with the document.
  if (!ns) {
    ns = xml_make_ns(env, kXmlNamespace, "xml");
    r.set_doc_old_ns(doc, ns);
  }
  return ns;
}

}  // namespace

GuestAddr xml_search_ns(Environment& env, GuestAddr doc, GuestAddr node, std::optional<std::string_view> prefix) {
  // This prefix is bound without a declaration, so no element is searched for it.
  if (prefix == "xml") return xml_predefined_ns(env, doc);
  XmlRecords r = xml_records(env);
  XmlVisited seen(env);
  // Goes from the node outwards, so the nearest declaration of a prefix hides those further out.
  for (GuestAddr n = node; n; n = r.parent(n)) {
    seen.visit(n);
    uint32_t type = r.type(n);
    if (type == kXmlAttribute) continue;
    if (type != kXmlElement) {
      // A starting node of another kind, such as text, is passed over to reach its parent; an
      // ancestor that is no element, such as the document, ends the search.
      if (n != node) break;
      continue;
    }
    XmlVisited defs(env);
    for (GuestAddr ns = r.ns_def(n); ns; ns = r.ns_next(ns)) {
      defs.visit(ns);
      GuestAddr p = r.ns_prefix(ns);
      // Without a prefix the default namespace is wanted: a record with a null prefix and an href.
      // One without an href is passed over and the search goes on outwards.
      if (prefix ? (p && xml_cstr_equals(env, p, *prefix)) : (!p && r.ns_href(ns))) return ns;
    }
  }
  return 0;
}

namespace {

// ---- guest functions ----

GuestAddr xmlNewDoc(Environment& env, GuestAddr version) {
  if (!version) return xml_make_doc(env, std::nullopt);
  return xml_make_doc(env, xml_read_text(env, version));
}

GuestAddr xmlNewNode(Environment& env, GuestAddr ns, GuestAddr name) {
  if (!name) return 0;
  GuestAddr node = xml_make_node(env, kXmlElement, xml_alloc_guest_cstr(env, xml_read_text(env, name)), std::nullopt);
  // The namespace is stored without checking that it is in scope, and stays the property of
  // whoever declared it.
  xml_records(env).set_ns(node, ns);
  return node;
}

GuestAddr xmlNewText(Environment& env, GuestAddr content) {
  std::optional<std::string> text;
  // A null argument leaves the content field null, while an empty string gives the node an empty
  // content block.
  if (content) text = xml_read_text(env, content);
  return xml_make_node(env, kXmlText, xml_intern_name(env, "text"), text);
}

GuestAddr xmlNewPI(Environment& env, GuestAddr name, GuestAddr content) {
  if (!name) return 0;
  std::optional<std::string> text;
  if (content) text = xml_read_text(env, content);
  return xml_make_node(env, kXmlPi, xml_alloc_guest_cstr(env, xml_read_text(env, name)), text);
}

GuestAddr xmlNewNsProp(Environment& env, GuestAddr node, GuestAddr ns, GuestAddr name, GuestAddr value) {
  if (!name) return 0;
  // A null node is allowed and gives an unlinked attribute; a node that is no element is refused.
  if (node && xml_records(env).type(node) != kXmlElement) return 0;
  std::optional<std::string> text;
  if (value) text = xml_read_text(env, value);
  return xml_make_attr(env, node, ns, xml_read_text(env, name), text);
}

GuestAddr xmlNewProp(Environment& env, GuestAddr node, GuestAddr name, GuestAddr value) {
  return xmlNewNsProp(env, node, 0, name, value);
}

GuestAddr xmlNewNs(Environment& env, GuestAddr node, GuestAddr href, GuestAddr prefix) {
  XmlRecords r = xml_records(env);
  if (node && r.type(node) != kXmlElement) return 0;
  std::optional<std::string> pre, ref;
  if (prefix) pre = xml_read_text(env, prefix);
  if (href) ref = xml_read_text(env, href);
  // Refused, like a prefix the element already declares, before a record is made, so a return of 0
  // leaves nothing to free.
  if (pre == "xml") return 0;
  if (node) {
    XmlVisited seen(env);
    for (GuestAddr ns = r.ns_def(node); ns; ns = r.ns_next(ns)) {
      seen.visit(ns);
      GuestAddr p = r.ns_prefix(ns);
      // Only this element's own declarations count; redeclaring a prefix of an ancestor is
      // allowed. Without a prefix, an existing default declaration is the conflict.
      if (pre ? (p && xml_cstr_equals(env, p, *pre)) : !p) return 0;
    }
  }
  GuestAddr ns = xml_make_ns(env, ref, pre);
  // With a null node the record is in no list, and the app frees it with xmlFreeNs.
  if (node) xml_append_ns_def(env, node, ns);
  return ns;
}

GuestAddr xmlAddChild(Environment& env, GuestAddr parent, GuestAddr cur) {
  if (!parent || !cur || parent == cur) return 0;
  XmlRecords r = xml_records(env);
  // Repairs the old neighbours first; the append functions would otherwise leave them pointing at
  // cur.
  if (r.parent(cur) || r.prev(cur) || r.next(cur)) xml_unlink(env, cur);
  uint32_t cur_type = r.type(cur);
  if (cur_type == kXmlText) {
    // The names are compared by address, which works because text nodes share one interned name.
    if (r.type(parent) == kXmlText && r.name(parent) == r.name(cur)) {
      xml_text_merge(env, parent, cur);
      xml_free_node(env, cur);
      return parent;
    }
    GuestAddr last = r.last(parent);
    if (last && r.type(last) == kXmlText && r.name(last) == r.name(cur)) {
      // Adjacent texts become one: a last child "ab" and a cur "cd" leave "abcd" in the last
      // child. cur is freed, so the app must go on with the returned node.
      xml_text_merge(env, last, cur);
      xml_free_node(env, cur);
      return last;
    }
  }
  GuestAddr doc = r.doc(parent);
  // Skipped when the documents already match, which saves a walk over the whole subtree.
  if (doc != r.doc(cur)) xml_set_tree_doc(env, cur, doc);
  if (cur_type != kXmlAttribute) {
    if (xml_is_character_type(r.type(parent))) return 0;
    xml_append_child(env, parent, cur);
    return cur;
  }
  if (r.type(parent) != kXmlElement) return 0;
  std::string_view name = env.mem().cstr_bytes(r.name(cur));
  GuestAddr ns = r.ns(cur);
  // Replaces an attribute of the same name: the namespace must be the same record and the name
  // have the same bytes. The loop runs over a list of addresses, so freeing one does not break it.
  for (GuestAddr a : xml_node_attribute_list(env, parent)) {
    if (a == cur || r.ns(a) != ns || !r.name(a) || !xml_cstr_equals(env, r.name(a), name)) continue;
    xml_unlink(env, a);
    xml_free_node(env, a);
  }
  xml_append_attribute(env, parent, cur);
  return cur;
}

GuestAddr xmlAddPrevSibling(Environment& env, GuestAddr cur, GuestAddr elem) {
  if (!cur || !elem || cur == elem) return 0;
  XmlRecords r = xml_records(env);
  // Done before cur's links are read: if elem already stands next to cur, unlinking it changes
  // them.
  xml_unlink(env, elem);
  uint32_t elem_type = r.type(elem);
  if (elem_type == kXmlText) {
    if (r.type(cur) == kXmlText) {
      // Joined by hand because elem's text comes first, while xml_text_merge puts the source after
      // the target: elem "a" before cur "b" gives "ab" in cur. elem is freed, so the app must use
      // the returned node.
      std::string joined;
      if (GuestAddr c = r.content(elem)) joined = xml_read_text(env, c);
      if (GuestAddr c = r.content(cur)) joined += xml_read_text(env, c);
      xml_free_unless_interned(env, r.content(cur));
      r.set_content(cur, xml_alloc_guest_cstr(env, joined));
      xml_free_node(env, elem);
      return cur;
    }
    GuestAddr prev = r.prev(cur);
    // Here elem's text follows its new neighbour's, so xml_text_merge has the right order.
    if (prev && r.type(prev) == kXmlText) {
      xml_text_merge(env, prev, elem);
      xml_free_node(env, elem);
      return prev;
    }
  }
  GuestAddr doc = r.doc(cur);
  if (doc != r.doc(elem)) xml_set_tree_doc(env, elem, doc);
  GuestAddr parent = r.parent(cur), prev = r.prev(cur);
  r.set_parent(elem, parent);
  r.set_next(elem, cur);
  r.set_prev(elem, prev);
  r.set_prev(cur, elem);
  if (prev) r.set_next(prev, elem);
  // When cur was first, elem becomes the head of the list. The parent's last field needs no
  // change, as cur still comes after elem.
  if (parent) {
    if (elem_type == kXmlAttribute) {
      if (r.properties(parent) == cur) r.set_properties(parent, elem);
    } else if (r.children(parent) == cur) {
      r.set_children(parent, elem);
    }
  }
  return elem;
}

GuestAddr first_element_child(Environment& env, GuestAddr doc) {
  XmlRecords r = xml_records(env);
  XmlVisited seen(env);
  for (GuestAddr c = r.children(doc); c; c = r.next(c)) {
    seen.visit(c);
    // Comments, processing instructions and a DTD may come before the root element and are passed
    // over.
    if (r.type(c) == kXmlElement) return c;
  }
  return 0;
}

GuestAddr xmlDocGetRootElement(Environment& env, GuestAddr doc) { return doc ? first_element_child(env, doc) : 0; }

GuestAddr xmlDocSetRootElement(Environment& env, GuestAddr doc, GuestAddr root) {
  XmlRecords r = xml_records(env);
  if (!doc || !root || r.type(root) != kXmlElement) return 0;
  xml_unlink(env, root);
  xml_set_tree_doc(env, root, doc);
  GuestAddr old = first_element_child(env, doc);
  if (!old) {
    xml_append_child(env, doc, root);
    return 0;
  }
  // The new root takes exactly the old one's place, so comments before and after it keep their
  // positions; the parent's first or last link is moved when a neighbour is missing.
  GuestAddr prev = r.prev(old), next = r.next(old);
  r.set_parent(root, doc);
  r.set_prev(root, prev);
  r.set_next(root, next);
  if (prev)
    r.set_next(prev, root);
  else
    r.set_children(doc, root);
  if (next)
    r.set_prev(next, root);
  else
    r.set_last(doc, root);
  // The old root is detached but not freed; it is returned for the app to reuse or free.
  r.set_parent(old, 0);
  r.set_prev(old, 0);
  r.set_next(old, 0);
  return old;
}

void xmlUnlinkNode(Environment& env, GuestAddr cur) {
  if (cur) xml_unlink(env, cur);
}

void xmlSetTreeDoc(Environment& env, GuestAddr tree, GuestAddr doc) { xml_set_tree_doc(env, tree, doc); }

void xmlSetNs(Environment& env, GuestAddr node, GuestAddr ns) {
  if (!node) return;
  XmlRecords r = xml_records(env);
  uint32_t type = r.type(node);
  if (type == kXmlElement || type == kXmlAttribute) r.set_ns(node, ns);
}

GuestAddr xmlSearchNs(Environment& env, GuestAddr doc, GuestAddr node, GuestAddr prefix) {
  if (!node) return 0;
  // A null prefix asks for the default namespace, which differs from asking for an empty prefix.
  if (!prefix) return xml_search_ns(env, doc, node, std::nullopt);
  return xml_search_ns(env, doc, node, xml_read_text(env, prefix));
}

GuestAddr xmlSearchNsByHref(Environment& env, GuestAddr doc, GuestAddr node, GuestAddr href) {
  if (!href || !node) return 0;
  std::string wanted = xml_read_text(env, href);
  // Found without a declaration, as xml_search_ns does for the prefix "xml".
  if (wanted == kXmlNamespace) return xml_predefined_ns(env, doc);
  XmlRecords r = xml_records(env);
  for (GuestAddr ns : xml_ns_in_scope(env, node))
    if (GuestAddr h = r.ns_href(ns); h && xml_cstr_equals(env, h, wanted)) return ns;
  return 0;
}

void xmlFreeNode(Environment& env, GuestAddr node) { xml_free_node(env, node); }

void xmlFreeNs(Environment& env, GuestAddr ns) {
  if (ns) xml_free_ns(env, ns);
}

void xmlFreeNsList(Environment& env, GuestAddr first) {
  XmlRecords r = xml_records(env);
  XmlVisited seen(env);
  // The addresses are collected before the first free, since each record holds the link to the
  // next.
  std::vector<GuestAddr> list;
  for (GuestAddr ns = first; ns; ns = r.ns_next(ns)) {
    seen.visit(ns);
    list.push_back(ns);
  }
  for (GuestAddr ns : list) xml_free_ns(env, ns);
}

GuestAddr xmlGetLastError(Environment& env) {
  const XmlLastError& e = xml_state(env).last_error;
  return e.set ? e.record : 0;
}

// Clears just the flag; the record and its message stay until the next error overwrites them.
void xmlResetLastError(Environment& env) { xml_state(env).last_error.set = false; }

// xmlFreeDoc and xmlFreeNode share one function, because xml_free_node tells a document by its
// type.
constexpr HostFunctionEntry kTreeFunctions[] = {
    {"_xmlInitParser", &host_stub_nothing},
    {"_xmlNewDoc", host_fn<&xmlNewDoc>},
    {"_xmlNewNode", host_fn<&xmlNewNode>},
    {"_xmlNewText", host_fn<&xmlNewText>},
    {"_xmlNewPI", host_fn<&xmlNewPI>},
    {"_xmlNewProp", host_fn<&xmlNewProp>},
    {"_xmlNewNsProp", host_fn<&xmlNewNsProp>},
    {"_xmlNewNs", host_fn<&xmlNewNs>},
    {"_xmlAddChild", host_fn<&xmlAddChild>},
    {"_xmlAddPrevSibling", host_fn<&xmlAddPrevSibling>},
    {"_xmlDocGetRootElement", host_fn<&xmlDocGetRootElement>},
    {"_xmlDocSetRootElement", host_fn<&xmlDocSetRootElement>},
    {"_xmlUnlinkNode", host_fn<&xmlUnlinkNode>},
    {"_xmlSetTreeDoc", host_fn<&xmlSetTreeDoc>},
    {"_xmlSetNs", host_fn<&xmlSetNs>},
    {"_xmlSearchNs", host_fn<&xmlSearchNs>},
    {"_xmlSearchNsByHref", host_fn<&xmlSearchNsByHref>},
    {"_xmlFreeNode", host_fn<&xmlFreeNode>},
    {"_xmlFreeDoc", host_fn<&xmlFreeNode>},
    {"_xmlFreeNs", host_fn<&xmlFreeNs>},
    {"_xmlFreeNsList", host_fn<&xmlFreeNsList>},
    {"_xmlGetLastError", host_fn<&xmlGetLastError>},
    {"_xmlResetLastError", host_fn<&xmlResetLastError>},
};

constexpr DataSymbolEntry kTreeDataSymbols[] = {{"_xmlFree", &xml_free_cell}};

}  // namespace

// The cell behind the data symbol xmlFree: it holds the C library's free.
GuestAddr xml_free_cell(Environment& env) {
  XmlState& s = xml_state(env);
  // Made once, so the bound address stays right and a function stored by xmlMemSetup is kept.
  if (!s.free_cell) {
    s.free_cell = mem_static_alloc(env, 4);
    env.mem().write_u32(s.free_cell, dyld_lookup_symbol(env, "_free").value_or(0));
  }
  return s.free_cell;
}

void xml_set_last_error(Environment& env, uint32_t code, std::string_view text) {
  XmlLastError& e = xml_state(env).last_error;
  // One record is reused for later errors, so an address the app got from xmlGetLastError then
  // shows the newer error.
  if (!e.record) e.record = mem_static_alloc(env, xml_error::kSize);
  GuestMemory& mem = env.mem();
  // The old message is freed before the fill wipes its address.
  if (GuestAddr old = mem.read_u32(e.record + xml_error::kMessage)) env.heap.free(old);
  mem.fill(e.record, 0, xml_error::kSize);
  mem.write_u32(e.record + xml_error::kDomain, 1);
  mem.write_u32(e.record + xml_error::kCode, code);
  mem.write_u32(e.record + xml_error::kMessage, xml_alloc_guest_cstr(env, std::string(text) + "\n"));
  mem.write_u32(e.record + xml_error::kLevel, 3);
  mem.write_u32(e.record + xml_error::kLine, 1);
  // Set before a handler runs, so a handler that calls xmlGetLastError gets this record.
  e.set = true;
  // The app's structured handler receives the record, its generic handler the line; without
  // either the line goes to standard error.
  std::string line = "Entity: line 1: parser error : " + std::string(text) + "\n";
  XmlState& s = xml_state(env);
  // The structured handler takes precedence: with both set, the generic one is not called.
  if (s.structured_error.fn) {
    env_call_guest(env, s.structured_error.fn, {s.structured_error.ctx, e.record});
  } else if (s.generic_error.fn) {
    // The generic handler takes printf-style arguments, so the line goes as the argument of "%s"
    // and a percent sign in it is not read as a conversion. Both blocks are freed after the call,
    // so the handler must copy what it keeps.
    GuestAddr format = xml_alloc_guest_cstr(env, "%s"), message = xml_alloc_guest_cstr(env, line);
    env_call_guest(env, s.generic_error.fn, {s.generic_error.ctx, format, message});
    env.heap.free(format);
    env.heap.free(message);
  } else {
    libc_write_host_stderr(line);
  }
}

std::span<const HostFunctionEntry> libxml2_tree_functions() { return kTreeFunctions; }
std::span<const DataSymbolEntry> libxml2_data_symbols() { return kTreeDataSymbols; }

std::span<const HostFunctionEntry> libxml2_functions() {
  // The module's one table: the tree's functions, then the content and serialiser functions.
  static const std::vector<HostFunctionEntry> table = [] {
    std::vector<HostFunctionEntry> all;
    for (auto part : {libxml2_tree_functions(), libxml2_content_functions(), libxml2_serialize_functions(),
                      libxml2_parse_functions()})
      all.insert(all.end(), part.begin(), part.end());
    return all;
  }();
  // The table is built on the first call and not changed afterwards, so the returned span stays
  // valid.
  return table;
}

}  // namespace vh

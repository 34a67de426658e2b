// More of the tree: makers with a document, sibling insertion and replacement, properties by name
// and namespace, element-child walks, content additions, node paths, the inherited language,
// space and base, copies of lists and documents, buffer editing, and saving to files and
// streams. Everything works on the guest records as the rest of the tree does.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/host_file.h"
#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/dyld.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/core/run_loop.h"
#include "runtime/xml/libxml2/content.h"
#include "runtime/xml/libxml2/records.h"
#include "runtime/xml/libxml2/serialize.h"
#include "runtime/xml/libxml2/tree.h"

namespace vh {

namespace {

// libxml2's type number for a document fragment, which the makers and walks below accept as a
// parent beside elements and documents.
constexpr uint32_t kXmlFragment = 11;
// The namespace the xml prefix is bound to; xml:lang, xml:space and xml:base are looked up by it
// and not by their prefix.
constexpr char kXmlNamespace[] = "http://www.w3.org/XML/1998/namespace";

// Keeps a NULL argument apart from an empty string: NULL means no value at all, while "" is a
// value of no characters.
std::optional<std::string> text_opt(Environment& env, GuestAddr s) {
  if (!s) return std::nullopt;
  return xml_read_text(env, s);
}

// Reads exactly len bytes, so the app's text needs no terminating zero. NULL or a length of zero
// or less gives an empty string, not an absent one.
std::string bytes_of(Environment& env, GuestAddr s, int32_t len) {
  if (!s || len <= 0) return {};
  auto span = env.mem().bytes(s, GuestSize(len));
  return utf8_lossy(std::string_view(reinterpret_cast<const char*>(span.data()), span.size()));
}

// Content "supposed to be a piece of XML": the predefined entities and character references are
// read; any other reference stays as written.
std::string decode_references(std::string_view in) {
  std::string out;
  for (size_t i = 0; i < in.size();) {
    if (in[i] != '&') {
      out += in[i++];
      continue;
    }
    // With no semicolon left there can be no further reference, so the rest is copied as it
    // stands.
    size_t end = in.find(';', i);
    if (end == std::string_view::npos) {
      out += in.substr(i);
      break;
    }
    std::string_view name = in.substr(i + 1, end - i - 1);
    std::optional<uint32_t> cp;
    if (name == "amp") cp = '&';
    else if (name == "lt") cp = '<';
    else if (name == "gt") cp = '>';
    else if (name == "quot") cp = '"';
    else if (name == "apos") cp = '\'';
    else if (name.size() > 1 && name[0] == '#') {
      // "#x41" is read in base 16 from its third character and "#65" in base 10 from its second;
      // both give 'A'. Only a lower-case x marks hexadecimal.
      bool hex = name[1] == 'x';
      std::string digits(name.substr(hex ? 2 : 1));
      char* stop = nullptr;
      unsigned long v = digits.empty() ? 0 : std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
      // stop stays null for empty digits and points at a leftover character for something like
      // "12z"; in both cases, as for zero or a value that is not a Unicode scalar, no character is
      // set and the reference is kept as text.
      if (stop && !*stop && utf8_is_scalar(uint32_t(v)) && v) cp = uint32_t(v);
    }
    if (cp) utf8_append(out, *cp);
    else out += in.substr(i, end - i + 1);
    // Scanning resumes after the semicolon, so a decoded character is not read again: "&amp;lt;"
    // becomes "&lt;", not "<".
    i = end + 1;
  }
  return out;
}

// ---- properties

GuestAddr find_attr(Environment& env, GuestAddr node, std::string_view name, std::optional<std::string> href,
                    bool any_ns) {
  // Only elements carry attributes, so any other node finds nothing; callers can pass one without
  // checking.
  if (!node || xml_records(env).type(node) != kXmlElement) return 0;
  XmlRecords r = xml_records(env);
  for (GuestAddr a : xml_node_attribute_list(env, node)) {
    if (xml_node_name(env, a) != name) continue;
    // Takes the first attribute of that name in list order, whatever its namespace.
    if (any_ns) return a;
    GuestAddr ns = r.ns(a);
    if (!href && !ns) return a;
    // For a namespace record, xml_node_name_opt yields its href, so namespaces are compared by
    // href and two prefixes bound to the same href match. An attribute whose ns does not fit is
    // passed over and the search goes on.
    if (href && ns && xml_node_name_opt(env, ns) == href) return a;
  }
  return 0;
}

// A fresh guest string that the caller owns. A missing attribute gives NULL while an attribute
// with an empty value gives an empty string, so the app can tell them apart.
GuestAddr value_copy(Environment& env, GuestAddr attr) {
  return attr ? xml_alloc_guest_cstr(env, xml_node_text_content(env, attr)) : 0;
}

// Ignores namespaces: for "id" it returns the first attribute with that name, in a namespace or
// not.
GuestAddr xmlGetProp(Environment& env, GuestAddr node, GuestAddr name) {
  if (!name) return 0;
  return value_copy(env, find_attr(env, node, xml_read_text(env, name), std::nullopt, true));
}
// Stricter than xmlGetProp: an attribute of that name that has a namespace is not returned.
GuestAddr xmlGetNoNsProp(Environment& env, GuestAddr node, GuestAddr name) {
  if (!name) return 0;
  return value_copy(env, find_attr(env, node, xml_read_text(env, name), std::nullopt, false));
}
// A NULL href makes this the same search as xmlGetNoNsProp.
GuestAddr xmlGetNsProp(Environment& env, GuestAddr node, GuestAddr name, GuestAddr href) {
  if (!name) return 0;
  return value_copy(env, find_attr(env, node, xml_read_text(env, name), text_opt(env, href), false));
}

// Shared by the setters: changes the matching attribute, or makes a new one on the element. Nodes
// that are not elements are refused with 0.
GuestAddr set_ns_prop(Environment& env, GuestAddr node, GuestAddr ns, const std::string& name,
                      const std::optional<std::string>& value) {
  if (!node || xml_records(env).type(node) != kXmlElement) return 0;
  // An ns record without an href gives no href, so the search below then matches attributes that
  // have no ns.
  std::optional<std::string> href = ns ? xml_node_name_opt(env, ns) : std::nullopt;
  if (GuestAddr a = find_attr(env, node, name, href, false)) {
    // Changing the attribute in place keeps its address and its position among the attributes. No
    // value leaves it with no children.
    xml_set_text_children(env, a, value);
    // The match was by href, so the attribute may have held another ns record with the same href;
    // it now takes the one the caller passed, and with it that prefix.
    xml_records(env).set_ns(a, ns);
    return a;
  }
  return xml_make_attr(env, node, ns, name, value);
}

GuestAddr xmlSetNsProp(Environment& env, GuestAddr node, GuestAddr ns, GuestAddr name, GuestAddr value) {
  if (!name) return 0;
  return set_ns_prop(env, node, ns, xml_read_text(env, name), text_opt(env, value));
}

// "prefix:local" sets the attribute in the namespace the prefix stands for, when it is declared.
GuestAddr xmlSetProp(Environment& env, GuestAddr node, GuestAddr name, GuestAddr value) {
  if (!name || !node) return 0;
  std::string n = xml_read_text(env, name);
  size_t colon = n.find(':');
  // A colon in first place is not a prefix, so ":a" is kept as a whole name. "xlink:href" splits
  // into the prefix "xlink" and the local name "href".
  if (colon != std::string::npos && colon > 0) {
    GuestAddr ns = xml_search_ns(env, xml_records(env).doc(node), node, std::string_view(n).substr(0, colon));
    if (ns) return set_ns_prop(env, node, ns, n.substr(colon + 1), text_opt(env, value));
  }
  // Reached for names without a prefix and for prefixes with no declaration in scope; in the
  // latter case the full "prefix:local" text becomes the name of an attribute with no namespace.
  return set_ns_prop(env, node, 0, n, text_opt(env, value));
}

// Removes one attribute: 0 when it was removed, -1 when there is no name or no match. Without an
// ns, only an attribute that has no namespace matches, unlike the looser xmlGetProp.
int32_t unset(Environment& env, GuestAddr node, GuestAddr ns, GuestAddr name) {
  if (!name) return -1;
  std::optional<std::string> href = ns ? xml_node_name_opt(env, ns) : std::nullopt;
  GuestAddr a = find_attr(env, node, xml_read_text(env, name), href, false);
  if (!a) return -1;
  // Unlinked before it is freed, so the element's list does not keep pointing at released memory.
  xml_unlink(env, a);
  xml_free_node(env, a);
  return 0;
}
int32_t xmlUnsetProp(Environment& env, GuestAddr node, GuestAddr name) { return unset(env, node, 0, name); }
int32_t xmlUnsetNsProp(Environment& env, GuestAddr node, GuestAddr ns, GuestAddr name) {
  return unset(env, node, ns, name);
}

// ---- makers

GuestAddr element(Environment& env, GuestAddr doc, GuestAddr ns, GuestAddr name, const std::optional<std::string>& text) {
  // The shared element maker. The result is not linked into any tree; doc only fills its doc
  // field.
  if (!name) return 0;
  // The name is copied into a new guest string, so the element does not depend on the caller's
  // memory.
  GuestAddr el = xml_make_node(env, kXmlElement, xml_alloc_guest_cstr(env, xml_read_text(env, name)), std::nullopt);
  XmlRecords r = xml_records(env);
  r.set_ns(el, ns);
  r.set_doc(el, doc);
  // Empty text is treated like no text: the element gets no child instead of an empty text node.
  if (text && !text->empty()) xml_set_text_children(env, el, text);
  return el;
}

// Makes an element and appends it to parent. With raw set, the content is literal text; otherwise
// its references are decoded first. For the content "a &amp; b", xmlNewChild stores "a & b" and
// xmlNewTextChild stores the characters as given.
GuestAddr new_child(Environment& env, GuestAddr parent, GuestAddr ns, GuestAddr name, GuestAddr content, bool raw) {
  if (!parent || !name) return 0;
  XmlRecords r = xml_records(env);
  uint32_t t = r.type(parent);
  if (t != kXmlElement && t != kXmlDocument && t != kXmlFragment) return 0;
  // Without an ns of its own the child takes its parent element's. A document or fragment has none
  // to hand down.
  GuestAddr use_ns = ns ? ns : (t == kXmlElement ? r.ns(parent) : 0);
  std::optional<std::string> text = text_opt(env, content);
  if (text && !raw) text = decode_references(*text);
  // When the parent is the document, that is itself the doc the child belongs to.
  GuestAddr doc = t == kXmlDocument ? parent : r.doc(parent);
  GuestAddr el = element(env, doc, use_ns, name, text);
  xml_append_child(env, parent, el);
  return el;
}
GuestAddr xmlNewChild(Environment& env, GuestAddr parent, GuestAddr ns, GuestAddr name, GuestAddr content) {
  return new_child(env, parent, ns, name, content, false);
}
GuestAddr xmlNewTextChild(Environment& env, GuestAddr parent, GuestAddr ns, GuestAddr name, GuestAddr content) {
  return new_child(env, parent, ns, name, content, true);
}
// Like xmlNewChild in decoding references, but the element is left unlinked and inherits no
// namespace; the caller places it.
GuestAddr xmlNewDocNode(Environment& env, GuestAddr doc, GuestAddr ns, GuestAddr name, GuestAddr content) {
  std::optional<std::string> text = text_opt(env, content);
  if (text) text = decode_references(*text);
  return element(env, doc, ns, name, text);
}
// The raw counterpart of xmlNewDocNode: an ampersand in the content is ordinary text.
GuestAddr xmlNewDocRawNode(Environment& env, GuestAddr doc, GuestAddr ns, GuestAddr name, GuestAddr content) {
  return element(env, doc, ns, name, text_opt(env, content));
}

// Sets the doc of this one node and does not descend, which is enough for the freshly made,
// childless nodes passed to it.
GuestAddr with_doc(Environment& env, GuestAddr node, GuestAddr doc) {
  xml_records(env).set_doc(node, doc);
  return node;
}
// The name comes from xml_intern_name and is shared, so it must not be freed as the node's own
// string.
GuestAddr xmlNewDocComment(Environment& env, GuestAddr doc, GuestAddr content) {
  return with_doc(env, xml_make_node(env, kXmlComment, xml_intern_name(env, "comment"), text_opt(env, content)), doc);
}
GuestAddr xmlNewComment(Environment& env, GuestAddr content) { return xmlNewDocComment(env, 0, content); }
// The length rules are those of bytes_of: NULL content or a length of zero or less makes a section
// with empty content.
GuestAddr xmlNewCDataBlock(Environment& env, GuestAddr doc, GuestAddr content, int32_t len) {
  return with_doc(env, xml_make_node(env, kXmlCdata, xml_intern_name(env, "cdata"), bytes_of(env, content, len)), doc);
}
// NULL content makes a text node with an empty string, where a comment or processing instruction
// made with NULL has no content.
GuestAddr xmlNewDocText(Environment& env, GuestAddr doc, GuestAddr content) {
  return with_doc(env, xml_make_text_node(env, content ? xml_read_text(env, content) : std::string()), doc);
}
GuestAddr xmlNewDocTextLen(Environment& env, GuestAddr doc, GuestAddr content, int32_t len) {
  return with_doc(env, xml_make_text_node(env, bytes_of(env, content, len)), doc);
}
GuestAddr xmlNewTextLen(Environment& env, GuestAddr content, int32_t len) {
  return xmlNewDocTextLen(env, 0, content, len);
}
// The target name varies from node to node, so it gets its own guest string instead of an interned
// one.
GuestAddr xmlNewDocPI(Environment& env, GuestAddr doc, GuestAddr name, GuestAddr content) {
  if (!name) return 0;
  GuestAddr pi = xml_make_node(env, kXmlPi, xml_alloc_guest_cstr(env, xml_read_text(env, name)), text_opt(env, content));
  return with_doc(env, pi, doc);
}
// An attribute with no element yet.
GuestAddr xmlNewDocProp(Environment& env, GuestAddr doc, GuestAddr name, GuestAddr value) {
  if (!name) return 0;
  GuestAddr attr = xml_make_attr(env, 0, 0, xml_read_text(env, name), text_opt(env, value));
  // The value is held as a text child, so the doc is set over the attribute's tree and not on the
  // attribute alone, as with_doc would do.
  xml_set_tree_doc(env, attr, doc);
  return attr;
}
// A fragment has neither name nor content; it only gathers children, and new_child and add_content
// accept it as a parent.
GuestAddr xmlNewDocFragment(Environment& env, GuestAddr doc) {
  GuestAddr f = xml_make_node(env, kXmlFragment, 0, std::nullopt);
  return with_doc(env, f, doc);
}

// ---- siblings

bool is_text(XmlRecords& r, GuestAddr n) { return n && r.type(n) == kXmlText; }

// Replaces the content with a joined copy. The old string is read into host memory first and then
// released, unless it is an interned one that others share. The content address changes, so one
// read before the call is stale after it.
void append_content(Environment& env, GuestAddr node, std::string_view more) {
  XmlRecords r = xml_records(env);
  GuestAddr old = r.content(node);
  std::string joined = old ? std::string(env.mem().cstr_bytes(old)) : std::string();
  joined += more;
  xml_free_unless_interned(env, old);
  r.set_content(node, xml_alloc_guest_cstr(env, joined));
}

// A host copy of the content, with "" for none, so the node can be freed while the text is still
// in use.
std::string content_of(Environment& env, GuestAddr node) {
  GuestAddr c = xml_records(env).content(node);
  return c ? std::string(env.mem().cstr_bytes(c)) : std::string();
}

// Links elem right after cur, in cur's document and under cur's parent.
void link_after(Environment& env, GuestAddr cur, GuestAddr elem) {
  // elem must already be unlinked, because its old neighbours are not updated here.
  XmlRecords r = xml_records(env);
  if (r.doc(elem) != r.doc(cur)) xml_set_tree_doc(env, elem, r.doc(cur));
  GuestAddr next = r.next(cur), parent = r.parent(cur);
  r.set_parent(elem, parent);
  r.set_prev(elem, cur);
  r.set_next(elem, next);
  r.set_next(cur, elem);
  // With no next sibling, cur was the last child, so the parent's last pointer moves to elem. The
  // first child cannot change, since elem goes in after cur.
  if (next) r.set_prev(next, elem);
  else if (parent) r.set_last(parent, elem);
}

GuestAddr xmlAddNextSibling(Environment& env, GuestAddr cur, GuestAddr elem) {
  if (!cur || !elem || cur == elem) return 0;
  XmlRecords r = xml_records(env);
  // Attributes form a list of their own, so they cannot be mixed with child nodes here.
  if (r.type(cur) == kXmlAttribute || r.type(elem) == kXmlAttribute) return 0;
  // Unlinked before cur's neighbours are read, since elem may itself be the node right after cur.
  xml_unlink(env, elem);
  // Text next to text joins it, as the library's tree keeps no two texts side by side.
  if (is_text(r, elem)) {
    // The text moves into cur and elem is freed, so the caller must go on with the returned node
    // and drop elem.
    if (is_text(r, cur)) {
      append_content(env, cur, content_of(env, elem));
      xml_free_node(env, elem);
      return cur;
    }
    if (GuestAddr next = r.next(cur); is_text(r, next)) {
      // elem stands before next, so its text comes first: "hel" put in front of "lo" leaves one
      // node with "hello". The existing node survives and elem is freed.
      std::string joined = content_of(env, elem) + content_of(env, next);
      xml_free_unless_interned(env, r.content(next));
      r.set_content(next, xml_alloc_guest_cstr(env, joined));
      xml_free_node(env, elem);
      return next;
    }
  }
  link_after(env, cur, elem);
  return elem;
}

GuestAddr xmlAddSibling(Environment& env, GuestAddr cur, GuestAddr elem) {
  if (!cur || !elem || cur == elem) return 0;
  XmlRecords r = xml_records(env);
  GuestAddr last = cur;
  XmlVisited seen(env);
  // The parent's last pointer saves walking the siblings; the loop below finds the end for a chain
  // that has no parent.
  if (GuestAddr parent = r.parent(cur); parent && r.last(parent)) last = r.last(parent);
  while (r.next(last)) {
    seen.visit(last);
    last = r.next(last);
  }
  xml_unlink(env, elem);
  // Text joined to a last text node leaves elem freed; the returned node is the one that holds the
  // text.
  if (is_text(r, elem) && is_text(r, last)) {
    append_content(env, last, content_of(env, elem));
    xml_free_node(env, elem);
    return last;
  }
  link_after(env, last, elem);
  return elem;
}

// cur takes old's place; old is unlinked and given back.
GuestAddr xmlReplaceNode(Environment& env, GuestAddr old, GuestAddr cur) {
  if (!old || old == cur) return 0;
  XmlRecords r = xml_records(env);
  // A node without a parent has no place to give up, so nothing is changed and 0 comes back.
  if (!r.parent(old)) return 0;
  // Without a replacement this is a plain removal; old is not freed, and the caller now owns it.
  if (!cur) {
    xml_unlink(env, old);
    return old;
  }
  // An attribute can only replace an attribute. On a mismatch old is returned with both nodes left
  // where they were.
  if ((r.type(old) == kXmlAttribute) != (r.type(cur) == kXmlAttribute)) return old;
  xml_unlink(env, cur);
  if (r.type(old) == kXmlAttribute) {
    GuestAddr parent = r.parent(old);
    xml_unlink(env, old);
    // Attributes go through xml_append_attribute because link_after would set the parent's last
    // child. The new attribute is thus added to the list as an appended one, not put in at old's
    // position.
    xml_append_attribute(env, parent, cur);
    return old;
  }
  // old marks the position until cur is linked behind it; only then is old taken out. Unlinking it
  // first would lose the place.
  link_after(env, old, cur);
  xml_unlink(env, old);
  return old;
}

// The chain from cur on becomes the last children of parent; the last one added is given back.
GuestAddr xmlAddChildList(Environment& env, GuestAddr parent, GuestAddr cur) {
  // Each node either becomes a child of parent or, being text after text, is merged into the last
  // child. The result can therefore be a node that parent already had.
  if (!parent || !cur) return 0;
  XmlRecords r = xml_records(env);
  GuestAddr last = 0;
  XmlVisited seen(env);
  while (cur) {
    seen.visit(cur);
    // Read before the links are cleared, and before a merged node is freed, or the rest of the
    // chain would be lost.
    GuestAddr next = r.next(cur);
    // The links are cleared by hand and no former parent is updated, so the chain passed in should
    // be detached already.
    r.set_next(cur, 0);
    r.set_prev(cur, 0);
    r.set_parent(cur, 0);
    GuestAddr tail = r.last(parent);
    // The tail is read afresh for each node, so several texts in a row collapse into one.
    if (is_text(r, cur) && is_text(r, tail)) {
      append_content(env, tail, content_of(env, cur));
      xml_free_node(env, cur);
      last = tail;
    } else {
      if (r.doc(cur) != r.doc(parent)) xml_set_tree_doc(env, cur, r.doc(parent));
      xml_append_child(env, parent, cur);
      last = cur;
    }
    cur = next;
  }
  return last;
}

// ---- freeing

void free_chain(Environment& env, GuestAddr cur) {
  // Frees cur and the siblings after it; siblings before it stay. Serves child nodes and
  // attributes alike.
  XmlRecords r = xml_records(env);
  XmlVisited seen(env);
  while (cur) {
    seen.visit(cur);
    // Must be read before the unlink and the free, which take away the way to the next node.
    GuestAddr next = r.next(cur);
    xml_unlink(env, cur);
    xml_free_node(env, cur);
    cur = next;
  }
}
void xmlFreeNodeList(Environment& env, GuestAddr cur) { free_chain(env, cur); }
void xmlFreePropList(Environment& env, GuestAddr cur) { free_chain(env, cur); }
// Unlinks the attribute first, so its element's list stays whole, and then frees it with its
// value.
void xmlFreeProp(Environment& env, GuestAddr attr) {
  if (!attr) return;
  xml_unlink(env, attr);
  xml_free_node(env, attr);
}

// ---- element walks

bool element_parent(XmlRecords& r, GuestAddr n) {
  // The types whose children the element walks look at. An attribute also has children, the text
  // of its value, but no element can be found there.
  uint32_t t = r.type(n);
  return t == kXmlElement || t == kXmlDocument || t == kXmlFragment;
}

// The node passed in is itself tested first, so the sibling functions pass a neighbour and the
// child functions pass an end of the child list. Text, comments and other nodes are stepped over.
GuestAddr step_element(Environment& env, GuestAddr from, bool forward) {
  XmlRecords r = xml_records(env);
  XmlVisited seen(env);
  for (GuestAddr n = from; n; n = forward ? r.next(n) : r.prev(n)) {
    seen.visit(n);
    if (r.type(n) == kXmlElement) return n;
  }
  return 0;
}
GuestAddr xmlFirstElementChild(Environment& env, GuestAddr parent) {
  XmlRecords r = xml_records(env);
  return parent && element_parent(r, parent) ? step_element(env, r.children(parent), true) : 0;
}
// Starts from the last child and goes backwards, so trailing white-space text does not hide the
// last element.
GuestAddr xmlLastElementChild(Environment& env, GuestAddr parent) {
  XmlRecords r = xml_records(env);
  return parent && element_parent(r, parent) ? step_element(env, r.last(parent), false) : 0;
}
// The siblings of an attribute are attributes, so they are turned away before the walk.
GuestAddr xmlNextElementSibling(Environment& env, GuestAddr node) {
  return node && xml_records(env).type(node) != kXmlAttribute ? step_element(env, xml_records(env).next(node), true) : 0;
}
GuestAddr xmlPreviousElementSibling(Environment& env, GuestAddr node) {
  return node && xml_records(env).type(node) != kXmlAttribute ? step_element(env, xml_records(env).prev(node), false) : 0;
}
// Counts direct children only: an element holding text, two elements and a comment gives 2.
uint32_t xmlChildElementCount(Environment& env, GuestAddr parent) {
  XmlRecords r = xml_records(env);
  if (!parent || !element_parent(r, parent)) return 0;
  uint32_t n = 0;
  XmlVisited seen(env);
  for (GuestAddr c = r.children(parent); c; c = r.next(c)) {
    seen.visit(c);
    if (r.type(c) == kXmlElement) n++;
  }
  return n;
}
// Returns a last child of whatever type, including text, where xmlLastElementChild would look
// further back.
GuestAddr xmlGetLastChild(Environment& env, GuestAddr parent) { return parent ? xml_records(env).last(parent) : 0; }

// ---- text and content

int32_t xmlNodeIsText(Environment& env, GuestAddr node) {
  // A CDATA section has a type of its own and gives 0 here.
  return node && xml_records(env).type(node) == kXmlText ? 1 : 0;
}
int32_t xmlIsBlankNode(Environment& env, GuestAddr node) {
  if (!node) return 0;
  uint32_t t = xml_records(env).type(node);
  // Only text and CDATA can be blank, so an element gives 0 even when it has no children.
  if (t != kXmlText && t != kXmlCdata) return 0;
  for (char c : content_of(env, node))
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return 0;
  // Empty or missing content passes the loop untouched and so counts as blank.
  return 1;
}
int32_t xmlTextConcat(Environment& env, GuestAddr node, GuestAddr content, int32_t len) {
  if (!node) return -1;
  // Only nodes that hold their text in the content field can be extended this way; an element is
  // refused with -1. A zero length appends nothing and still succeeds.
  if (!xml_is_character_type(xml_records(env).type(node))) return -1;
  append_content(env, node, bytes_of(env, content, len));
  return 0;
}
GuestAddr xmlTextMerge(Environment& env, GuestAddr first, GuestAddr second) {
  if (!first) return second;
  if (!second) return first;
  XmlRecords r = xml_records(env);
  // Unless both are text nodes nothing is merged, and first comes back unchanged with second still
  // in existence.
  if (!is_text(r, first) || !is_text(r, second)) return first;
  xml_text_merge(env, first, second);
  return first;
}
// Adds literal text, with no reference decoding. Character nodes take it into their content;
// elements, attributes and fragments take it at the end of their children; other types are left
// alone.
void add_content(Environment& env, GuestAddr node, const std::string& more) {
  if (!node) return;
  XmlRecords r = xml_records(env);
  uint32_t t = r.type(node);
  if (xml_is_character_type(t)) {
    append_content(env, node, more);
    return;
  }
  if (t != kXmlElement && t != kXmlAttribute && t != kXmlFragment) return;
  GuestAddr last = r.last(node);
  // Extending a last text child avoids two text nodes side by side.
  if (is_text(r, last)) {
    append_content(env, last, more);
    return;
  }
  GuestAddr text = xml_make_text_node(env, more);
  // The new text node has no doc yet, so it gets its parent's before it is linked.
  r.set_doc(text, r.doc(node));
  xml_append_child(env, node, text);
}
void xmlNodeAddContentLen(Environment& env, GuestAddr node, GuestAddr content, int32_t len) {
  if (len > 0 && content) add_content(env, node, bytes_of(env, content, len));
}
void xmlNodeAddContent(Environment& env, GuestAddr node, GuestAddr content) {
  if (content) add_content(env, node, xml_read_text(env, content));
}
void xmlNodeSetContentLen(Environment& env, GuestAddr node, GuestAddr content, int32_t len) {
  if (!node) return;
  XmlRecords r = xml_records(env);
  std::optional<std::string> text;
  // Content with a length of zero or less still makes an empty string, while NULL content means
  // none: a character node then has a null content field, and an element or attribute loses its
  // children.
  if (content) text = bytes_of(env, content, len);
  if (xml_is_character_type(r.type(node))) {
    // The new text was copied to host memory above, so this release is sound even if the caller
    // passed the node's own content.
    xml_free_unless_interned(env, r.content(node));
    r.set_content(node, text ? xml_alloc_guest_cstr(env, *text) : 0);
  } else if (r.type(node) == kXmlElement || r.type(node) == kXmlAttribute) {
    xml_set_text_children(env, node, text);
  }
}

int32_t xmlGetLineNo(Environment& env, GuestAddr node) {
  // The field is 16 bits wide, so the largest line it can give is 65535. A NULL node gives -1.
  return node ? int32_t(env.mem().read_u16(node + xml_node::kLine)) : -1;
}

// The node's path from the root as an XPath: names with their position among same-named
// siblings when there are several, text(), comment(), processing-instruction() and @name steps.
GuestAddr xmlGetNodePath(Environment& env, GuestAddr node) {
  if (!node) return 0;
  XmlRecords r = xml_records(env);
  // Steps are gathered from the node up to the root and joined in reverse at the end.
  std::vector<std::string> steps;
  XmlVisited seen(env);
  for (GuestAddr n = node; n; n = r.parent(n)) {
    seen.visit(n);
    uint32_t t = r.type(n);
    if (t == kXmlDocument) break;
    std::string step;
    // Tells which siblings share a step with n: the type must agree, and elements and processing
    // instructions must also have the same name. Comments and text count by type alone.
    auto same = [&](GuestAddr other) {
      if (r.type(other) != t) return false;
      return t != kXmlElement && t != kXmlPi ? true : xml_node_name(env, other) == xml_node_name(env, n);
    };
    // Attributes get no position number, since the name picks one out; the walk then goes on with
    // the owning element.
    if (t == kXmlAttribute) {
      steps.push_back("@" + xml_node_name(env, n));
      continue;
    }
    if (t == kXmlElement) {
      GuestAddr ns = r.ns(n);
      auto prefix = ns ? xml_ns_prefix_opt(env, ns) : std::nullopt;
      step = prefix ? *prefix + ":" + xml_node_name(env, n) : xml_node_name(env, n);
    } else if (t == kXmlText || t == kXmlCdata) {
      step = "text()";
    } else if (t == kXmlComment) {
      step = "comment()";
    } else if (t == kXmlPi) {
      step = "processing-instruction('" + xml_node_name(env, n) + "')";
    } else {
      // One node on the way with no XPath step of its own, such as a fragment, makes the whole
      // path NULL.
      return 0;
    }
    // XPath positions begin at 1. For the second of three "b" elements, the backward walk finds
    // one, giving index 2 and count 2, and the forward walk finds one more, giving count 3 and the
    // step "b[2]". A lone "b" keeps count 1 and gets no brackets.
    int index = 1, count = 1;
    for (GuestAddr p = r.prev(n); p; p = r.prev(p))
      if (same(p)) index++, count++;
    for (GuestAddr q = r.next(n); q; q = r.next(q))
      if (same(q)) count++;
    if (count > 1) step += "[" + std::to_string(index) + "]";
    steps.push_back(step);
  }
  std::string path;
  // The steps "@id", "b[2]" and "a", gathered in that order, come out as "/a/b[2]/@id".
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) path += "/" + *it;
  // No steps were gathered when the node is the document itself, whose path is "/".
  return xml_alloc_guest_cstr(env, path.empty() ? "/" : path);
}

// The xml: attribute of the nearest element that has one.
std::optional<std::string> inherited_xml_attr(Environment& env, GuestAddr node, std::string_view name) {
  XmlRecords r = xml_records(env);
  XmlVisited seen(env);
  // The walk goes up through elements and ends at the first node that is not one, usually the
  // document. An attribute that is present but empty counts as found and hides those further up.
  for (GuestAddr n = node; n && r.type(n) == kXmlElement; n = r.parent(n)) {
    seen.visit(n);
    if (GuestAddr a = find_attr(env, n, name, std::string(kXmlNamespace), false))
      return xml_node_text_content(env, a);
  }
  return std::nullopt;
}
GuestAddr xmlNodeGetLang(Environment& env, GuestAddr node) {
  auto lang = inherited_xml_attr(env, node, "lang");
  return lang ? xml_alloc_guest_cstr(env, *lang) : 0;
}
// 1 for preserve, 0 for default, -1 when nothing is set. Another value also gives -1, without
// looking past the element that carries it.
int32_t xmlNodeGetSpacePreserve(Environment& env, GuestAddr node) {
  auto space = inherited_xml_attr(env, node, "space");
  if (!space) return -1;
  if (*space == "preserve") return 1;
  if (*space == "default") return 0;
  return -1;
}
GuestAddr xmlNodeGetBase(Environment& env, GuestAddr doc, GuestAddr node) {
  // The attribute's text is returned as written; it is not resolved against bases further up or
  // the document's URL.
  if (auto base = inherited_xml_attr(env, node, "base")) return xml_alloc_guest_cstr(env, *base);
  // The document is needed only for its URL, as the fallback, and is taken from the node when the
  // caller gives none.
  if (!doc && node) doc = xml_records(env).doc(node);
  GuestAddr url = doc ? xml_records(env).doc_url(doc) : 0;
  return url ? xml_alloc_guest_cstr(env, env.mem().cstr_bytes(url)) : 0;
}
void set_xml_attr(Environment& env, GuestAddr node, const std::string& name, const std::optional<std::string>& value) {
  if (!node || xml_records(env).type(node) != kXmlElement) return;
  // Setting needs a real ns record for the xml prefix, found from this node. If the search gives
  // none, the attribute is not set.
  GuestAddr ns = xml_search_ns(env, xml_records(env).doc(node), node, std::string_view("xml"));
  if (ns) set_ns_prop(env, node, ns, name, value);
}
void xmlNodeSetLang(Environment& env, GuestAddr node, GuestAddr lang) {
  set_xml_attr(env, node, "lang", text_opt(env, lang));
}
// Any nonzero value means preserve, and zero writes "default" instead of removing the attribute.
void xmlNodeSetSpacePreserve(Environment& env, GuestAddr node, int32_t v) {
  set_xml_attr(env, node, "space", std::string(v ? "preserve" : "default"));
}
void xmlNodeSetBase(Environment& env, GuestAddr node, GuestAddr uri) {
  set_xml_attr(env, node, "base", text_opt(env, uri));
}

// ---- copies

GuestAddr xmlDocCopyNode(Environment& env, GuestAddr node, GuestAddr doc, int32_t extended) {
  // The parent passed is 0, so the copy comes back detached and the caller links it.
  return node ? xml_copy_node(env, node, doc, 0, uint32_t(extended)) : 0;
}
// Copies node and the siblings after it, with their attributes and children, and returns the first
// copy. The copies are linked to each other but have no parent.
GuestAddr copy_list(Environment& env, GuestAddr doc, GuestAddr node) {
  XmlRecords r = xml_records(env);
  GuestAddr first = 0, last = 0;
  XmlVisited seen(env);
  for (GuestAddr n = node; n; n = r.next(n)) {
    seen.visit(n);
    // Without a target document, each copy stays with the document of its original.
    GuestAddr c = xml_copy_node(env, n, doc ? doc : r.doc(n), 0, 1);
    if (!first) first = c;
    if (last) {
      r.set_next(last, c);
      r.set_prev(c, last);
    }
    last = c;
  }
  return first;
}
GuestAddr xmlCopyNodeList(Environment& env, GuestAddr node) { return copy_list(env, 0, node); }
GuestAddr xmlDocCopyNodeList(Environment& env, GuestAddr doc, GuestAddr node) { return copy_list(env, doc, node); }

GuestAddr xmlCopyDoc(Environment& env, GuestAddr doc, int32_t recursive) {
  if (!doc) return 0;
  XmlRecords r = xml_records(env);
  // Copies the string to host memory, and keeps an absent field absent so that the copy does not
  // gain an empty one.
  auto field = [&](GuestAddr a) { return a ? std::optional<std::string>(env.mem().cstr_bytes(a)) : std::nullopt; };
  auto version = field(r.doc_version(doc));
  GuestAddr copy = xml_make_doc(env, version);
  if (auto e = field(r.doc_encoding(doc))) r.set_doc_encoding(copy, xml_alloc_guest_cstr(env, *e));
  if (auto u = field(r.doc_url(doc))) r.set_doc_url(copy, xml_alloc_guest_cstr(env, *u));
  r.set_doc_standalone(copy, r.doc_standalone(doc));
  // Without recursive, the copy has the version, encoding, URL and standalone flag but no
  // children.
  if (recursive) {
    XmlVisited seen(env);
    for (GuestAddr c = r.children(doc); c; c = r.next(c)) {
      seen.visit(c);
      // The child is copied straight into the new document with no parent; appending then sets the
      // parent and the sibling links.
      xml_append_child(env, copy, xml_copy_node(env, c, copy, 0, 1));
    }
  }
  return copy;
}

// ---- buffers

GuestAddr xmlBufferCreateSize(Environment& env, uint32_t size) {
  XmlRecords r = xml_records(env);
  GuestAddr buf = env.heap.alloc(xml_buffer::kSize);
  env.mem().fill(buf, 0, xml_buffer::kSize);
  // Room for the size asked and the terminating zero; no block at all for size 0.
  if (size == 0) return buf;
  // Summed in 64 bits: a size of 0xFFFFFFFF would wrap to 1 in 32 bits and pass the test below.
  uint64_t room = uint64_t(size) + 2;
  // Asking the heap first turns an oversized request into NULL for the app, and the record already
  // made is given back.
  if (room >= kGuestMemorySize || !env.heap.can_alloc(GuestSize(room))) {
    env.heap.free(buf);
    return 0;
  }
  GuestAddr content = env.heap.alloc(GuestSize(room));
  // A zero in the first byte makes the new buffer read as an empty string.
  env.mem().write_u8(content, 0);
  r.set_buf_content(buf, content);
  // Both pointers name the start of the block, so they must be changed together whenever the block
  // is replaced, as xmlBufferGrow does.
  r.set_buf_content_io(buf, content);
  r.set_buf_size(buf, GuestSize(room));
  return buf;
}

// The length comes from the use count and not from a terminating zero, so zero bytes inside the
// buffer are kept.
std::string buffer_text(Environment& env, GuestAddr buf) {
  XmlRecords r = xml_records(env);
  GuestAddr content = r.buf_content(buf);
  if (!content) return {};
  auto span = env.mem().bytes(content, r.buf_use(buf));
  return std::string(span.begin(), span.end());
}

// Sets a buffer's whole text (its block grows as appending grows it).
void buffer_set(Environment& env, GuestAddr buf, std::string_view text) {
  // With the use count at zero the append starts over at the front of the block. The text must
  // therefore be a host copy and not a view of this buffer's own memory.
  xml_records(env).set_buf_use(buf, 0);
  xml_buffer_append(env, buf, text);
}

int32_t xmlBufferAdd(Environment& env, GuestAddr buf, GuestAddr str, int32_t len) {
  // A length of -1 means up to the terminating zero; anything lower is an error. Zero is a success
  // that adds nothing.
  if (!buf || !str || len < -1) return -1;
  if (len == 0) return 0;
  std::string text = len < 0 ? std::string(env.mem().cstr_bytes(str)) : bytes_of(env, str, len);
  xml_buffer_append(env, buf, text);
  return 0;
}
int32_t xmlBufferAddHead(Environment& env, GuestAddr buf, GuestAddr str, int32_t len) {
  if (!buf || !str || len < -1) return -1;
  if (len == 0) return 0;
  std::string text = len < 0 ? std::string(env.mem().cstr_bytes(str)) : bytes_of(env, str, len);
  // The joined text is built in full before the buffer is reset, so the old content is not lost.
  buffer_set(env, buf, text + buffer_text(env, buf));
  return 0;
}
// The length -1 makes xmlBufferAdd read str up to its terminating zero. The CCat name in the table
// is served by this function too.
int32_t xmlBufferCat(Environment& env, GuestAddr buf, GuestAddr str) { return str ? xmlBufferAdd(env, buf, str, -1) : -1; }
void xmlBufferWriteCHAR(Environment& env, GuestAddr buf, GuestAddr str) { xmlBufferCat(env, buf, str); }
// A string in double quotes, or in single quotes when it holds a double quote (and as &quot;
// where it holds both).
void xmlBufferWriteQuotedString(Environment& env, GuestAddr buf, GuestAddr str) {
  if (!buf || !str) return;
  // For example, plain gives "plain", a text with only double quotes goes into single quotes
  // unchanged, and a"b'c, which has both, becomes "a&quot;b'c".
  std::string s(env.mem().cstr_bytes(str));
  std::string out;
  if (s.find('"') == std::string::npos) out = "\"" + s + "\"";
  else if (s.find('\'') == std::string::npos) out = "'" + s + "'";
  else {
    out = "\"";
    for (char c : s) out += c == '"' ? std::string("&quot;") : std::string(1, c);
    out += "\"";
  }
  xml_buffer_append(env, buf, out);
}
// The block is kept for reuse; only the use count and the first byte are reset.
void xmlBufferEmpty(Environment& env, GuestAddr buf) {
  if (!buf) return;
  XmlRecords r = xml_records(env);
  r.set_buf_use(buf, 0);
  if (GuestAddr c = r.buf_content(buf)) env.mem().write_u8(c, 0);
}
int32_t xmlBufferShrink(Environment& env, GuestAddr buf, uint32_t len) {
  if (!buf) return -1;
  std::string text = buffer_text(env, buf);
  // Removing more than is there is an error and leaves the buffer as it was.
  if (len > text.size()) return -1;
  // The bytes are dropped from the front: shrinking "abcdef" by 2 leaves "cdef" and returns 2.
  buffer_set(env, buf, std::string_view(text).substr(len));
  return int32_t(len);
}
// Room for len more bytes; the new room is given back (0 when none was needed).
int32_t xmlBufferGrow(Environment& env, GuestAddr buf, uint32_t len) {
  if (!buf) return -1;
  XmlRecords r = xml_records(env);
  uint64_t use = r.buf_use(buf), size = r.buf_size(buf);
  // Strictly less, so a byte stays for the terminating zero. With 10 of 16 bytes used, 5 more fit
  // (15 < 16) and 0 is returned; 6 more do not, so the block becomes 116 bytes and the result is
  // 106.
  if (use + len < size) return 0;
  uint64_t want = use + len + 100;
  // Refused before anything is touched, so after -1 the buffer still holds its old block and text.
  if (want >= kGuestMemorySize || !env.heap.can_alloc(GuestSize(want))) return -1;
  std::string text = buffer_text(env, buf);
  GuestAddr block = env.heap.alloc(GuestSize(want));
  env.mem().write_cstr(block, text);
  // The text was saved and the new block filled first; only then is the old block released.
  // Pointers the app took into the old content are stale from here.
  if (GuestAddr old = r.buf_content(buf)) env.heap.free(old);
  r.set_buf_content(buf, block);
  r.set_buf_content_io(buf, block);
  r.set_buf_size(buf, GuestSize(want));
  return int32_t(want - use);
}
// Unlike its neighbours this reports success as 1 and failure as 0. size is the total wanted, so
// it is turned into the extra room xmlBufferGrow expects: for 50 with 10 used it asks for 40.
int32_t xmlBufferResize(Environment& env, GuestAddr buf, uint32_t size) {
  if (!buf) return 0;
  XmlRecords r = xml_records(env);
  if (size < r.buf_size(buf)) return 1;
  return xmlBufferGrow(env, buf, size - r.buf_use(buf)) >= 0 ? 1 : 0;
}

// ---- saving

GuestAddr fwrite_fn(Environment& env) { return dyld_lookup_symbol(env, "_fwrite").value_or(0); }

// Writes the bytes to the app's stream through the C library's fwrite; the count written.
int32_t write_stream(Environment& env, GuestAddr file, const std::string& bytes) {
  if (!file || bytes.empty()) return 0;
  // fwrite runs as guest code and can read only guest memory, so the bytes go through a temporary
  // block there.
  GuestAddr block = xml_alloc_guest_cstr(env, bytes);
  int32_t n = int32_t(env_call_guest(env, fwrite_fn(env), {block, 1, uint32_t(bytes.size()), file}));
  env.heap.free(block);
  return n;
}

// Returns the number of bytes written, or -1. The whole document is serialised in memory before
// the target is opened, so the check on the tree comes before any output.
int32_t save_file(Environment& env, GuestAddr path, GuestAddr doc, bool format) {
  if (!path || !doc) return -1;
  std::string name = xml_read_text(env, path);
  std::string out;
  xml_check_serializable(env, doc);
  xml_serialize_doc(env, doc, format, out);
  if (name == "-") {
    // The name "-" means standard output. The symbol is a cell that holds the stream pointer, so
    // it is read once more to get the stream itself.
    GuestAddr out_cell = dyld_lookup_symbol(env, "___stdoutp").value_or(0);
    return out_cell ? write_stream(env, env.mem().read_u32(out_cell), out) : -1;
  }
  auto mapped = fs_host_path(env.fs, name);
  // A path that maps to no host file, or to one that is not writable, fails with the file left
  // alone.
  if (!mapped || !mapped->writable) return -1;
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(out.data()), out.size());
  if (!host_replace_file(mapped->host, bytes)) return -1;
  return int32_t(out.size());
}
int32_t xmlSaveFile(Environment& env, GuestAddr path, GuestAddr doc) { return save_file(env, path, doc, false); }
int32_t xmlSaveFormatFile(Environment& env, GuestAddr path, GuestAddr doc, int32_t format) {
  return save_file(env, path, doc, format != 0);
}
// Serialises in full and then writes to the app's stream, so the result is the count fwrite
// reports, which can be less than the document's length.
int32_t xmlDocFormatDump(Environment& env, GuestAddr file, GuestAddr doc, int32_t format) {
  if (!file || !doc) return -1;
  std::string out;
  xml_check_serializable(env, doc);
  xml_serialize_doc(env, doc, format != 0, out);
  return write_stream(env, file, out);
}
int32_t xmlDocDump(Environment& env, GuestAddr file, GuestAddr doc) { return xmlDocFormatDump(env, file, doc, 0); }
// The document argument is not used; the node is written without formatting, from level 0.
void xmlElemDump(Environment& env, GuestAddr file, GuestAddr, GuestAddr node) {
  if (!file || !node) return;
  std::string out;
  xml_check_serializable(env, node);
  xml_serialize_node(env, node, 0, false, out);
  write_stream(env, file, out);
}
int32_t xmlBufferDump(Environment& env, GuestAddr file, GuestAddr buf) {
  if (!buf) return 0;
  return write_stream(env, file, buffer_text(env, buf));
}

// Maps each exported symbol, with its leading underscore, to its host function. A new function has
// to be listed here to be offered to the app. Two pairs share one function: BufferCat with
// BufferCCat, and BufferWriteCHAR with BufferWriteChar.
constexpr HostFunctionEntry kNodeFunctions[] = {
    {"_xmlGetProp", host_fn<&xmlGetProp>},
    {"_xmlGetNoNsProp", host_fn<&xmlGetNoNsProp>},
    {"_xmlGetNsProp", host_fn<&xmlGetNsProp>},
    {"_xmlSetProp", host_fn<&xmlSetProp>},
    {"_xmlSetNsProp", host_fn<&xmlSetNsProp>},
    {"_xmlUnsetProp", host_fn<&xmlUnsetProp>},
    {"_xmlUnsetNsProp", host_fn<&xmlUnsetNsProp>},
    {"_xmlNewChild", host_fn<&xmlNewChild>},
    {"_xmlNewTextChild", host_fn<&xmlNewTextChild>},
    {"_xmlNewDocNode", host_fn<&xmlNewDocNode>},
    {"_xmlNewDocRawNode", host_fn<&xmlNewDocRawNode>},
    {"_xmlNewComment", host_fn<&xmlNewComment>},
    {"_xmlNewDocComment", host_fn<&xmlNewDocComment>},
    {"_xmlNewCDataBlock", host_fn<&xmlNewCDataBlock>},
    {"_xmlNewDocText", host_fn<&xmlNewDocText>},
    {"_xmlNewDocTextLen", host_fn<&xmlNewDocTextLen>},
    {"_xmlNewTextLen", host_fn<&xmlNewTextLen>},
    {"_xmlNewDocPI", host_fn<&xmlNewDocPI>},
    {"_xmlNewDocProp", host_fn<&xmlNewDocProp>},
    {"_xmlNewDocFragment", host_fn<&xmlNewDocFragment>},
    {"_xmlAddNextSibling", host_fn<&xmlAddNextSibling>},
    {"_xmlAddSibling", host_fn<&xmlAddSibling>},
    {"_xmlReplaceNode", host_fn<&xmlReplaceNode>},
    {"_xmlAddChildList", host_fn<&xmlAddChildList>},
    {"_xmlFreeNodeList", host_fn<&xmlFreeNodeList>},
    {"_xmlFreeProp", host_fn<&xmlFreeProp>},
    {"_xmlFreePropList", host_fn<&xmlFreePropList>},
    {"_xmlFirstElementChild", host_fn<&xmlFirstElementChild>},
    {"_xmlLastElementChild", host_fn<&xmlLastElementChild>},
    {"_xmlNextElementSibling", host_fn<&xmlNextElementSibling>},
    {"_xmlPreviousElementSibling", host_fn<&xmlPreviousElementSibling>},
    {"_xmlChildElementCount", host_fn<&xmlChildElementCount>},
    {"_xmlGetLastChild", host_fn<&xmlGetLastChild>},
    {"_xmlNodeIsText", host_fn<&xmlNodeIsText>},
    {"_xmlIsBlankNode", host_fn<&xmlIsBlankNode>},
    {"_xmlTextConcat", host_fn<&xmlTextConcat>},
    {"_xmlTextMerge", host_fn<&xmlTextMerge>},
    {"_xmlNodeAddContent", host_fn<&xmlNodeAddContent>},
    {"_xmlNodeAddContentLen", host_fn<&xmlNodeAddContentLen>},
    {"_xmlNodeSetContentLen", host_fn<&xmlNodeSetContentLen>},
    {"_xmlGetLineNo", host_fn<&xmlGetLineNo>},
    {"_xmlGetNodePath", host_fn<&xmlGetNodePath>},
    {"_xmlNodeGetLang", host_fn<&xmlNodeGetLang>},
    {"_xmlNodeGetSpacePreserve", host_fn<&xmlNodeGetSpacePreserve>},
    {"_xmlNodeGetBase", host_fn<&xmlNodeGetBase>},
    {"_xmlNodeSetLang", host_fn<&xmlNodeSetLang>},
    {"_xmlNodeSetSpacePreserve", host_fn<&xmlNodeSetSpacePreserve>},
    {"_xmlNodeSetBase", host_fn<&xmlNodeSetBase>},
    {"_xmlDocCopyNode", host_fn<&xmlDocCopyNode>},
    {"_xmlCopyNodeList", host_fn<&xmlCopyNodeList>},
    {"_xmlDocCopyNodeList", host_fn<&xmlDocCopyNodeList>},
    {"_xmlCopyDoc", host_fn<&xmlCopyDoc>},
    {"_xmlBufferCreateSize", host_fn<&xmlBufferCreateSize>},
    {"_xmlBufferAdd", host_fn<&xmlBufferAdd>},
    {"_xmlBufferAddHead", host_fn<&xmlBufferAddHead>},
    {"_xmlBufferCat", host_fn<&xmlBufferCat>},
    {"_xmlBufferCCat", host_fn<&xmlBufferCat>},
    {"_xmlBufferWriteCHAR", host_fn<&xmlBufferWriteCHAR>},
    {"_xmlBufferWriteChar", host_fn<&xmlBufferWriteCHAR>},
    {"_xmlBufferWriteQuotedString", host_fn<&xmlBufferWriteQuotedString>},
    {"_xmlBufferEmpty", host_fn<&xmlBufferEmpty>},
    {"_xmlBufferShrink", host_fn<&xmlBufferShrink>},
    {"_xmlBufferGrow", host_fn<&xmlBufferGrow>},
    {"_xmlBufferResize", host_fn<&xmlBufferResize>},
    {"_xmlBufferDump", host_fn<&xmlBufferDump>},
    {"_xmlSaveFile", host_fn<&xmlSaveFile>},
    {"_xmlSaveFormatFile", host_fn<&xmlSaveFormatFile>},
    {"_xmlDocDump", host_fn<&xmlDocDump>},
    {"_xmlDocFormatDump", host_fn<&xmlDocFormatDump>},
    {"_xmlElemDump", host_fn<&xmlElemDump>},
};

}  // namespace

std::span<const HostFunctionEntry> libxml2_node_functions() { return kNodeFunctions; }

}  // namespace vh

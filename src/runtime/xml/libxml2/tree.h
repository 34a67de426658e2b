// The guest XML tree: makers, linking, namespace lookup, freeing, the last error and the
// readers that the parser, the serialiser, the content functions and XPath share. Every routine
// works on the records in guest memory (records.h); app text is read as UTF-8 with every invalid
// sequence replaced by U+FFFD.
//
// Walks over a tree use an explicit stack and a visited set: a record reached twice (a tree that
// was linked into a cycle) ends the emulation with "libxml2: node 0x... is reached twice: the tree
// has a cycle".
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct XmlState;
class XmlRecords;

XmlState& xml_state(Environment& env);
XmlRecords xml_records(Environment& env);

// The records met by one walk; the second meeting of one is the cycle's fatal stop.
class XmlVisited {
 public:
  explicit XmlVisited(Environment& env) : env_(env) {}
  void visit(GuestAddr record);

 private:
  static constexpr size_t kInline = 16;
  Environment& env_;
  GuestAddr inline_[kInline] = {};
  size_t count_ = 0;
  std::unordered_set<GuestAddr> spilled_;
};

// A walk's stack: the first entries live inline, so the short walks of single nodes allocate
// nothing on the host.
template <class T>
class XmlStack {
 public:
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  T& back() { return at(size_ - 1); }
  T& at(size_t i) { return i < kInline ? inline_[i] : spilled_[i - kInline]; }
  void push_back(const T& v) {
    if (size_ < kInline)
      inline_[size_] = v;
    else if (size_ - kInline < spilled_.size())
      spilled_[size_ - kInline] = v;
    else
      spilled_.push_back(v);
    size_++;
  }
  void pop_back() { size_--; }
  // Reverses the entries from index first to the top.
  void reverse_from(size_t first) {
    for (size_t i = first, j = size_; i + 1 < j; i++, j--) std::swap(at(i), at(j - 1));
  }

 private:
  static constexpr size_t kInline = 16;
  T inline_[kInline] = {};
  std::vector<T> spilled_;
  size_t size_ = 0;
};

// ---- readers ----
// The name (offset 8) of a node or attribute as text; empty when the pointer is 0.
std::string xml_node_name(Environment& env, GuestAddr node);
// The same read, absent for a 0 record or a 0 pointer (on an xmlNs it is the href).
std::optional<std::string> xml_node_name_opt(Environment& env, GuestAddr record);
// The prefix of a namespace, absent for a 0 namespace or a 0 prefix.
std::optional<std::string> xml_ns_prefix_opt(Environment& env, GuestAddr ns);
// The attributes of an element in order; empty for every other type.
std::vector<GuestAddr> xml_node_attribute_list(Environment& env, GuestAddr node);
// The text value: own content for text, CDATA, PI and comment nodes, else the text and CDATA
// content below, descending only into elements.
std::string xml_node_text_content(Environment& env, GuestAddr node);
// App text: the NUL-terminated guest string, invalid UTF-8 replaced.
std::string xml_read_text(Environment& env, GuestAddr s);

// ---- writers ----
GuestAddr xml_alloc_guest_cstr(Environment& env, std::string_view bytes);
void xml_set_last_error(Environment& env, uint32_t code, std::string_view text);
GuestAddr xml_intern_name(Environment& env, std::string_view bytes);
// Whether s is the address of one of the interned names; those are never freed.
bool xml_is_interned(Environment& env, GuestAddr s);
void xml_free_unless_interned(Environment& env, GuestAddr s);

GuestAddr xml_make_doc(Environment& env, std::optional<std::string_view> version);
GuestAddr xml_make_node(Environment& env, uint32_t type, GuestAddr name, std::optional<std::string_view> content);
GuestAddr xml_make_text_node(Environment& env, std::string_view bytes);
GuestAddr xml_make_ns(Environment& env, std::optional<std::string_view> href, std::optional<std::string_view> prefix);
// With a tail (the parent's last attribute, 0 for none, kept by a caller that builds the whole
// chain) the attribute is linked after it without a walk of the chain, and becomes the tail.
GuestAddr xml_make_attr(Environment& env, GuestAddr parent, GuestAddr ns, std::string_view name,
                        std::optional<std::string_view> value, GuestAddr* tail = nullptr);

void xml_unlink(Environment& env, GuestAddr node);
void xml_set_tree_doc(Environment& env, GuestAddr node, GuestAddr doc);
void xml_text_merge(Environment& env, GuestAddr target, GuestAddr source);
// Links cur as the last child of parent (no other change).
void xml_append_child(Environment& env, GuestAddr parent, GuestAddr cur);
// Links an attribute at the end of the element's properties chain; with a tail as xml_make_attr's.
void xml_append_attribute(Environment& env, GuestAddr element, GuestAddr attr, GuestAddr* tail = nullptr);
// Appends a namespace at the end of an element's nsDef list; with a tail likewise.
void xml_append_ns_def(Environment& env, GuestAddr element, GuestAddr ns, GuestAddr* tail = nullptr);
void xml_free_node(Environment& env, GuestAddr node);
void xml_free_ns(Environment& env, GuestAddr ns);
GuestAddr xml_search_ns(Environment& env, GuestAddr doc, GuestAddr node, std::optional<std::string_view> prefix);
// The namespaces in scope at node, nearest first, one for each prefix (the nearest declaring it).
std::vector<GuestAddr> xml_ns_in_scope(Environment& env, GuestAddr node);

// Whether the guest string at s (non-zero) holds exactly these bytes.
bool xml_cstr_equals(Environment& env, GuestAddr s, std::string_view bytes);

// The cell behind the data symbol xmlFree (the C library's free until the app's xmlMemSetup).
GuestAddr xml_free_cell(Environment& env);

// DTDs (tree_extras.cpp): the DOCTYPE line with its entity declarations; the freeing of a DTD's
// identifiers and entities (not its record); the freeing of a document's two DTDs.
std::string xml_dtd_text(Environment& env, GuestAddr dtd);
void xml_free_dtd_parts(Environment& env, GuestAddr dtd);
void xml_free_doc_dtds(Environment& env, GuestAddr doc);

std::span<const HostFunctionEntry> libxml2_tree_functions();
std::span<const HostFunctionEntry> libxml2_tree_extra_functions();
std::span<const HostFunctionEntry> libxml2_uri_functions();
std::span<const HostFunctionEntry> libxml2_output_functions();
std::span<const HostFunctionEntry> libxml2_string_functions();
std::span<const DataSymbolEntry> libxml2_string_data_symbols();
std::span<const HostFunctionEntry> libxml2_reader_functions();
std::span<const HostFunctionEntry> libxml2_push_functions();
std::span<const HostFunctionEntry> libxml2_node_functions();
std::span<const HostFunctionEntry> libxml2_content_functions();
std::span<const HostFunctionEntry> libxml2_serialize_functions();
std::span<const HostFunctionEntry> libxml2_functions();
std::span<const DataSymbolEntry> libxml2_data_symbols();

}  // namespace vh

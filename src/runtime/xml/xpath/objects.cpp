// XPath result objects, node-sets and the casts between the four value types, as the app makes,
// reads, grows and frees them itself. Node-set tables grow on the guest heap as libxml2's do (ten
// entries first, then doubling); the nodes of a set belong to their document and are never freed.
#include "runtime/xml/xpath/objects.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/alloc/static_data.h"
#include "runtime/xml/libxml2/records.h"
#include "runtime/xml/libxml2/tree.h"
#include "common/text.h"
#include "common/xpath_syntax.h"

namespace vh {

namespace o = xpath_object;
namespace ns = xpath_node_set;

// Callers rely on the zero fill: they write only the fields a value uses, and the pointers left at
// 0 read as "no table", "no set" or "no string".
GuestAddr xpath_zeroed(Environment& env, GuestSize size) {
  GuestAddr a = env.heap.alloc(size);
  env.mem().fill(a, 0, size);
  return a;
}

namespace {

// The most entries a node-set table may have: its bytes must fit in guest memory.
constexpr uint32_t kMostEntries = uint32_t(kGuestMemorySize / 8);

// Takes the count in 64 bits so that a doubled size reaches the check unwrapped; only after it is
// 4 * entries narrowed to a guest size.
GuestAddr alloc_table(Environment& env, uint64_t entries) {
  if (entries > kMostEntries) env_guest_crash(env, "guest heap exhausted allocating a node-set");
  return env.heap.alloc(GuestSize(4 * entries));
}

}  // namespace

// Writes the nodes as given, without sorting or removing duplicates. Capacity equals the count, so
// the first append to such a set must grow its table; an empty set gets no table at all.
GuestAddr xpath_write_node_set(Environment& env, const XPathNodeSet& nodes) {
  const GuestMemory& mem = env.mem();
  GuestAddr set = xpath_zeroed(env, ns::kSize);
  auto n = uint32_t(nodes.size());
  mem.write_u32(set + ns::kNodeNr, n);
  mem.write_u32(set + ns::kNodeMax, n);
  if (n) {
    GuestAddr tab = alloc_table(env, n);
    for (uint32_t k = 0; k < n; k++) mem.write_u32(tab + 4 * k, nodes[k]);
    mem.write_u32(set + ns::kNodeTab, tab);
  }
  return set;
}

// Builds a new guest object with its own set or string, which xpath_free_object releases together
// with it. Only the field belonging to the type is filled.
GuestAddr xpath_write_object(Environment& env, const XPathValue& value) {
  const GuestMemory& mem = env.mem();
  GuestAddr obj = xpath_zeroed(env, o::kSize);
  if (auto* set = std::get_if<XPathNodeSet>(&value)) {
    mem.write_u32(obj + o::kType, o::kNodeSetType);
    mem.write_u32(obj + o::kNodeSet, xpath_write_node_set(env, *set));
  } else if (auto* b = std::get_if<bool>(&value)) {
    mem.write_u32(obj + o::kType, o::kBooleanType);
    mem.write_u32(obj + o::kBool, *b ? 1 : 0);
  } else if (auto* d = std::get_if<double>(&value)) {
    mem.write_u32(obj + o::kType, o::kNumberType);
    mem.write_f64(obj + o::kFloat, *d);
  } else {
    mem.write_u32(obj + o::kType, o::kStringType);
    mem.write_u32(obj + o::kString, xml_alloc_guest_cstr(env, std::get<std::string>(value)));
  }
  return obj;
}

// Returns a host copy, so callers may change, grow or free the guest set while they walk the
// result. A null set, a missing table and a count of zero or less all read as empty.
XPathNodeSet xpath_read_node_set(Environment& env, GuestAddr set) {
  XPathNodeSet out;
  if (!set) return out;
  const GuestMemory& mem = env.mem();
  auto n = int32_t(mem.read_u32(set + ns::kNodeNr));
  GuestAddr tab = mem.read_u32(set + ns::kNodeTab);
  if (n <= 0 || !tab) return out;
  // The bound also keeps 4 * n below from wrapping, which would make the range check cover fewer
  // bytes than the loop reads.
  if (uint32_t(n) > kMostEntries) env_guest_crash(env, "xmlNodeSet " + hex_text(set) + " lists more nodes than guest memory holds");
  auto bytes = mem.bytes(tab, GuestSize(4 * uint32_t(n)));  // the whole table, checked at once
  // Entries are put together from little-endian bytes, whatever the host's order: 78 56 34 12
  // becomes 0x12345678. The top byte is made unsigned before its shift so that it cannot run into
  // an int's sign bit.
  out.resize(size_t(n));
  for (size_t k = 0; k < out.size(); k++)
    out[k] = GuestAddr(bytes[4 * k] | bytes[4 * k + 1] << 8 | bytes[4 * k + 2] << 16 | uint32_t(bytes[4 * k + 3]) << 24);
  return out;
}

// Nullopt stands for a null object or a type not handled here; the casts turn it into false, NaN
// or an empty string.
std::optional<XPathValue> xpath_read_object(Environment& env, GuestAddr obj) {
  if (!obj) return std::nullopt;
  const GuestMemory& mem = env.mem();
  switch (mem.read_u32(obj + o::kType)) {
    // A result tree reads as a plain node-set, so its type is lost if the value is written back
    // through xpath_write_object; xmlXPathObjectCopy therefore works on the guest fields.
    case o::kNodeSetType:
    case o::kTreeType: return xpath_read_node_set(env, mem.read_u32(obj + o::kNodeSet));
    case o::kBooleanType: return mem.read_u32(obj + o::kBool) != 0;
    case o::kNumberType: return mem.read_f64(obj + o::kFloat);
    case o::kStringType: {
      GuestAddr s = mem.read_u32(obj + o::kString);
      return s ? xml_read_text(env, s) : std::string();
    }
    default: return std::nullopt;
  }
}

namespace {

// The table goes first because its address is stored in the set, which must still be readable at
// that point.
void free_node_set(Environment& env, GuestAddr set) {
  if (!set) return;
  if (GuestAddr tab = env.mem().read_u32(set + ns::kNodeTab)) env.heap.free(tab);
  env.heap.free(set);
}

}  // namespace

// The type field decides which pointer the object owns, so changing the type of a live object also
// changes what is freed here. The owned part is released before the object that holds its address.
void xpath_free_object(Environment& env, GuestAddr obj) {
  if (!obj) return;
  const GuestMemory& mem = env.mem();
  uint32_t type = mem.read_u32(obj + o::kType);
  if (type == o::kNodeSetType || type == o::kTreeType)
    free_node_set(env, mem.read_u32(obj + o::kNodeSet));
  else if (type == o::kStringType)
    if (GuestAddr s = mem.read_u32(obj + o::kString)) env.heap.free(s);
  env.heap.free(obj);
}

void xpath_sort_guest_nodes(Environment& env, XPathNodeSet& nodes) {
  // Besides saving the index, this keeps front() below from being called on an empty set.
  if (nodes.size() < 2) return;
  // A throwaway evaluation that serves only to carry the index. The braces fill the fields in
  // declaration order, so a field added to XPathEvaluation ahead of root would shift these values.
  XPathEvaluation ev{env, {}, xpath_root_of(env, nodes.front()), {}, {}, {}, {}};
  xpath_document_order_index(ev, ev.root);
  // The stable sort keeps nodes of other trees, which all compare equal as kMissing, in the order
  // they came. Duplicates are kept as well. The whole tree is indexed for each sort, however few
  // nodes there are.
  std::stable_sort(nodes.begin(), nodes.end(), [&](GuestAddr a, GuestAddr b) {
    return ev.position.find(a) < ev.position.find(b);  // nodes of other trees (kMissing) go last
  });
}

namespace {

// ---- casts ----
std::string node_string(Environment& env, GuestAddr node) { return node ? xml_node_text_content(env, node) : ""; }

// Takes the first entry as stored, which is the first in document order only if the list is sorted
// already.
std::string set_string(Environment& env, const XPathNodeSet& nodes) {
  return nodes.empty() ? std::string() : node_string(env, nodes.front());
}

bool value_boolean(const std::optional<XPathValue>& v) { return v && xpath_value_to_boolean(*v); }

// Works from the environment alone, where xpath_value_to_number needs an evaluation. Node-sets go
// through the string of their first node, and a missing value is NaN.
double value_number(Environment& env, const std::optional<XPathValue>& v) {
  if (!v) return std::numeric_limits<double>::quiet_NaN();
  if (auto* set = std::get_if<XPathNodeSet>(&*v)) return xpath_string_to_number(set_string(env, *set));
  if (auto* b = std::get_if<bool>(&*v)) return *b ? 1 : 0;
  if (auto* d = std::get_if<double>(&*v)) return *d;
  return xpath_string_to_number(std::get<std::string>(*v));
}

std::string value_string(Environment& env, const std::optional<XPathValue>& v) {
  if (!v) return {};
  if (auto* set = std::get_if<XPathNodeSet>(&*v)) return set_string(env, *set);
  if (auto* b = std::get_if<bool>(&*v)) return *b ? "true" : "false";
  if (auto* d = std::get_if<double>(&*v)) return xpath_number_to_string(*d);
  return std::get<std::string>(*v);
}

double xmlXPathCastBooleanToNumber(Environment&, int32_t b) { return b ? 1.0 : 0.0; }
// The result is a newly allocated guest string even for these fixed words, so each call hands its
// caller a separate one.
GuestAddr xmlXPathCastBooleanToString(Environment& env, int32_t b) {
  return xml_alloc_guest_cstr(env, b ? "true" : "false");
}
// Only the count matters, so no sort is needed; it is read as signed, and a negative count is
// false.
int32_t xmlXPathCastNodeSetToBoolean(Environment& env, GuestAddr set) {
  return set && int32_t(env.mem().read_u32(set + ns::kNodeNr)) > 0;
}
// Declared ahead because the two casts below sort before they read; the definition stands with the
// other node-set functions.
void xmlXPathNodeSetSort(Environment& env, GuestAddr set);
// libxml2 sorts the set in place before it takes its first node.
GuestAddr xmlXPathCastNodeSetToString(Environment& env, GuestAddr set) {
  xmlXPathNodeSetSort(env, set);
  return xml_alloc_guest_cstr(env, set_string(env, xpath_read_node_set(env, set)));
}
// The sort reorders the app's own set, a lasting effect of what looks like a plain read.
double xmlXPathCastNodeSetToNumber(Environment& env, GuestAddr set) {
  xmlXPathNodeSetSort(env, set);
  return xpath_string_to_number(set_string(env, xpath_read_node_set(env, set)));
}
double xmlXPathCastNodeToNumber(Environment& env, GuestAddr node) {
  // Tested here because node_string turns a null node into an empty string, which would hide that
  // there was no node.
  if (!node) return std::numeric_limits<double>::quiet_NaN();
  return xpath_string_to_number(node_string(env, node));
}
GuestAddr xmlXPathCastNodeToString(Environment& env, GuestAddr node) {
  return xml_alloc_guest_cstr(env, node_string(env, node));
}
// NaN needs its own test, since NaN != 0 is true.
int32_t xmlXPathCastNumberToBoolean(Environment&, double d) { return d != 0 && !std::isnan(d); }
GuestAddr xmlXPathCastNumberToString(Environment& env, double d) {
  return xml_alloc_guest_cstr(env, xpath_number_to_string(d));
}
// Looks at the first byte only: any non-empty string is true, "0" and "false" included.
int32_t xmlXPathCastStringToBoolean(Environment& env, GuestAddr s) { return s && env.mem().read_u8(s) != 0; }
double xmlXPathCastStringToNumber(Environment& env, GuestAddr s) {
  if (!s) return std::numeric_limits<double>::quiet_NaN();
  return xpath_string_to_number(xml_read_text(env, s));
}
int32_t xmlXPathCastToBoolean(Environment& env, GuestAddr obj) { return value_boolean(xpath_read_object(env, obj)); }
double xmlXPathCastToNumber(Environment& env, GuestAddr obj) { return value_number(env, xpath_read_object(env, obj)); }
// A node-set object gives the string of its first stored node; unlike xmlXPathCastNodeSetToString,
// this does not sort the set.
GuestAddr xmlXPathCastToString(Environment& env, GuestAddr obj) {
  return xml_alloc_guest_cstr(env, value_string(env, xpath_read_object(env, obj)));
}

// The conversions hand back the object itself when it has the type already, else a new object
// of the type in its place (the old one is freed).
template <uint32_t kType>
GuestAddr convert(Environment& env, GuestAddr obj) {
  // The same address comes back and nothing is freed, so the caller must go on with the returned
  // address and not assume that the old one is gone or still there.
  if (obj && env.mem().read_u32(obj + o::kType) == kType) return obj;
  // The value is copied to the host first; that is what lets the old object be freed before the
  // new one is written.
  auto v = xpath_read_object(env, obj);
  XPathValue out;
  if (kType == o::kBooleanType) out = value_boolean(v);
  // A null object converts to 0 here, while xmlXPathCastToNumber gives NaN for it. An object of an
  // unhandled type still becomes NaN through value_number.
  if (kType == o::kNumberType) out = obj ? value_number(env, v) : 0.0;
  if (kType == o::kStringType) out = value_string(env, v);
  xpath_free_object(env, obj);
  return xpath_write_object(env, out);
}

// ---- objects ----
GuestAddr xmlXPathNewBoolean(Environment& env, int32_t b) { return xpath_write_object(env, b != 0); }
GuestAddr xmlXPathNewFloat(Environment& env, double d) { return xpath_write_object(env, d); }
// The object gets its own copy of the text and the caller keeps its string; xmlXPathWrapString is
// the variant that takes the string over.
GuestAddr xmlXPathNewString(Environment& env, GuestAddr s) {
  return xpath_write_object(env, s ? xml_read_text(env, s) : std::string());
}
GuestAddr xmlXPathNewNodeSet(Environment& env, GuestAddr node) {
  // The braces build a list holding this one address; parentheses would instead ask for that many
  // zero entries. A null node gives an object with an empty set, not a null object.
  return xpath_write_object(env, node ? XPathNodeSet{node} : XPathNodeSet{});
}
// A tree the object stands for: a node-set of its root, typed as a result tree.
GuestAddr xmlXPathNewValueTree(Environment& env, GuestAddr node) {
  GuestAddr obj = xmlXPathNewNodeSet(env, node);
  env.mem().write_u32(obj + o::kType, o::kTreeType);
  // On a result tree this field is a mark, not a truth value; xmlXPathObjectCopy sets it back to 0
  // in its copies.
  env.mem().write_u32(obj + o::kBool, 1);
  return obj;
}
// Stores the caller's set itself, not a copy. From then on xpath_free_object frees the set and its
// table with the object, so the caller must not free them separately.
GuestAddr xmlXPathWrapNodeSet(Environment& env, GuestAddr set) {
  GuestAddr obj = xpath_zeroed(env, o::kSize);
  env.mem().write_u32(obj + o::kType, o::kNodeSetType);
  env.mem().write_u32(obj + o::kNodeSet, set);
  return obj;
}
// Takes over the string in the same way, so it has to be a guest heap block: xpath_free_object
// passes this address to the heap.
GuestAddr xmlXPathWrapString(Environment& env, GuestAddr s) {
  GuestAddr obj = xpath_zeroed(env, o::kSize);
  env.mem().write_u32(obj + o::kType, o::kStringType);
  env.mem().write_u32(obj + o::kString, s);
  return obj;
}
GuestAddr xmlXPathObjectCopy(Environment& env, GuestAddr obj) {
  if (!obj) return 0;
  const GuestMemory& mem = env.mem();
  GuestAddr copy = xpath_zeroed(env, o::kSize);
  uint32_t type = mem.read_u32(obj + o::kType);
  // Copies each word, including the fields that no branch below touches. For a moment both objects
  // share the same set or string; the branches then replace the pointer, without which freeing
  // both would free it twice.
  for (GuestSize off = 0; off < o::kSize; off += 4) mem.write_u32(copy + off, mem.read_u32(obj + off));
  if (type == o::kNodeSetType || type == o::kTreeType) {
    GuestAddr set = mem.read_u32(obj + o::kNodeSet);
    // The copied set has a table of exactly its own length, whatever spare capacity the source
    // had, and a null set stays null.
    mem.write_u32(copy + o::kNodeSet, set ? xpath_write_node_set(env, xpath_read_node_set(env, set)) : 0);
    if (type == o::kTreeType) mem.write_u32(copy + o::kBool, 0);  // the copy does not own the tree
  } else if (type == o::kStringType) {
    GuestAddr s = mem.read_u32(obj + o::kString);
    mem.write_u32(copy + o::kString, s ? xml_alloc_guest_cstr(env, mem.cstr_bytes(s)) : 0);
  }
  return copy;
}
void xmlXPathFreeObject(Environment& env, GuestAddr obj) { xpath_free_object(env, obj); }
// Frees the object and leaves its node-set to the caller.
void xmlXPathFreeNodeSetList(Environment& env, GuestAddr obj) {
  if (obj) env.heap.free(obj);
}

// ---- node-sets ----
struct GuestSet {
  Environment& env;
  GuestAddr set;
  uint32_t count() const {
    auto n = int32_t(env.mem().read_u32(set + ns::kNodeNr));
    return n > 0 ? uint32_t(n) : 0;
  }
  GuestAddr table() const { return env.mem().read_u32(set + ns::kNodeTab); }
  // Makes no range check, so k must be below count().
  GuestAddr at(uint32_t k) const { return env.mem().read_u32(table() + 4 * k); }
  void set_count(uint32_t n) const { env.mem().write_u32(set + ns::kNodeNr, n); }
  // A linear search, so building a set through xmlXPathNodeSetAdd takes time that grows with the
  // square of its size.
  bool contains(GuestAddr node) const {
    for (uint32_t k = 0, n = count(); k < n; k++)
      if (at(k) == node) return true;
    return false;
  }
  // Appends, growing the table to ten entries first, then twice its size.
  void append(GuestAddr node) const {
    const GuestMemory& mem = env.mem();
    uint32_t n = count();
    uint32_t max = mem.read_u32(set + ns::kNodeMax);
    GuestAddr tab = table();
    if (!tab || n >= max) {
      // A fresh set has capacity 0 and gets 10 entries, then 20, then 40; a full set of 3 made by
      // xpath_write_node_set also goes to 10. The 64-bit product cannot wrap before alloc_table
      // checks it.
      uint64_t grown = std::max<uint64_t>(10, uint64_t(std::max(max, n)) * 2);
      GuestAddr bigger = alloc_table(env, grown);
      for (uint32_t k = 0; tab && k < n; k++) mem.write_u32(bigger + 4 * k, mem.read_u32(tab + 4 * k));
      // Freed only after the entries have been copied out. Table addresses read before an append
      // may therefore be stale after it.
      if (tab) env.heap.free(tab);
      mem.write_u32(set + ns::kNodeTab, bigger);
      mem.write_u32(set + ns::kNodeMax, uint32_t(grown));
      tab = bigger;
    }
    // The entry is written before the count that makes it visible.
    mem.write_u32(tab + 4 * n, node);
    set_count(n + 1);
  }
  void remove_at(uint32_t index) const {
    const GuestMemory& mem = env.mem();
    uint32_t n = count();
    if (index >= n) return;
    GuestAddr tab = table();
    // Moves the later entries down by one, which keeps their order: removing index 0 from A, B, C
    // leaves B, C and a cleared third entry with a count of 2. The capacity stays, so the freed
    // place is reused by the next append.
    for (uint32_t k = index; k + 1 < n; k++) mem.write_u32(tab + 4 * k, mem.read_u32(tab + 4 * (k + 1)));
    mem.write_u32(tab + 4 * (n - 1), 0);
    set_count(n - 1);
  }
};

// A null node gives an empty set without a table; the first append allocates it.
GuestAddr xmlXPathNodeSetCreate(Environment& env, GuestAddr node) {
  GuestAddr set = xpath_zeroed(env, ns::kSize);
  if (node) GuestSet{env, set}.append(node);
  return set;
}
int32_t xmlXPathNodeSetAdd(Environment& env, GuestAddr set, GuestAddr node) {
  if (!set || !node) return -1;
  GuestSet s{env, set};
  // A node already present counts as success: the set is unchanged and the answer is still 0.
  if (!s.contains(node)) s.append(node);
  return 0;
}
int32_t xmlXPathNodeSetAddUnique(Environment& env, GuestAddr set, GuestAddr node) {
  if (!set || !node) return -1;
  // Skips the search for duplicates, so it is up to the caller to know that the node is not in the
  // set yet.
  GuestSet{env, set}.append(node);
  return 0;
}
int32_t xmlXPathNodeSetContains(Environment& env, GuestAddr set, GuestAddr node) {
  return set && GuestSet{env, set}.contains(node);
}
// Adds to the first set (a new one when it is 0) each node of the second it does not hold yet.
GuestAddr xmlXPathNodeSetMerge(Environment& env, GuestAddr first, GuestAddr second) {
  if (!second) return first;
  if (!first) first = xmlXPathNodeSetCreate(env, 0);
  GuestSet s{env, first};
  // Walks a host copy of the second set, so it stays valid when an append replaces a table, even
  // if both arguments are the same set. The second set is left unchanged and still belongs to the
  // caller.
  for (GuestAddr node : xpath_read_node_set(env, second))
    if (!s.contains(node)) s.append(node);
  return first;
}
void xmlXPathNodeSetDel(Environment& env, GuestAddr set, GuestAddr node) {
  if (!set || !node) return;
  GuestSet s{env, set};
  // Stops at the first match, so a node entered twice keeps its later entry. Returning at once
  // also matters because the removal shifts the entries and makes n out of date.
  for (uint32_t k = 0, n = s.count(); k < n; k++)
    if (s.at(k) == node) return s.remove_at(k);
}
void xmlXPathNodeSetRemove(Environment& env, GuestAddr set, int32_t index) {
  // Negative indexes are dropped before the unsigned cast; those past the end are ignored by
  // remove_at.
  if (set && index >= 0) GuestSet{env, set}.remove_at(uint32_t(index));
}
void xmlXPathNodeSetSort(Environment& env, GuestAddr set) {
  XPathNodeSet nodes = xpath_read_node_set(env, set);
  if (nodes.size() < 2) return;
  xpath_sort_guest_nodes(env, nodes);
  GuestAddr tab = GuestSet{env, set}.table();
  // Sorting neither adds nor drops entries, so the nodes fit back into the same table and the
  // count needs no update.
  for (size_t k = 0; k < nodes.size(); k++) env.mem().write_u32(tab + 4 * GuestSize(k), nodes[k]);
}
void xmlXPathFreeNodeSet(Environment& env, GuestAddr set) { free_node_set(env, set); }

// 1 when the first node comes first in document order, -1 when it comes after, 0 for one node,
// -2 when either is 0 or they lie in different trees.
int32_t xmlXPathCmpNodes(Environment& env, GuestAddr a, GuestAddr b) {
  if (!a || !b) return -2;
  if (a == b) return 0;
  // The index covers one tree only, so positions can be compared only once both nodes are known to
  // share a root.
  if (xpath_root_of(env, a) != xpath_root_of(env, b)) return -2;
  XPathEvaluation ev{env, {}, xpath_root_of(env, a), {}, {}, {}, {}};
  xpath_document_order_index(ev, ev.root);
  return ev.position.find(a) < ev.position.find(b) ? 1 : -1;
}

// Stamps each element with minus its place in document order (from -1) in its content field and
// answers the number of elements; -1 for no document.
int32_t xmlXPathOrderDocElems(Environment& env, GuestAddr doc) {
  if (!doc) return -1;
  XmlRecords r = xml_records(env);
  XmlVisited seen(env);
  XmlStack<GuestAddr> stack;
  // Siblings are pushed from last to first so that the first is popped first, which makes the walk
  // follow document order. The explicit stack keeps deep trees from using up the host's call
  // stack.
  for (GuestAddr c = r.last(doc); c; c = r.prev(c)) stack.push_back(c);
  int32_t count = 0;
  while (!stack.empty()) {
    GuestAddr n = stack.back();
    stack.pop_back();
    seen.visit(n);
    // Other nodes are neither counted nor stamped: in a text node the content field holds the
    // address of its text, which a stamp would destroy.
    if (r.type(n) != kXmlElement) continue;
    // For a root a with children b and c, the stamps are -1, -2 and -3 and the answer is 3. In the
    // 32-bit field, -1 is stored as 0xFFFFFFFF.
    r.set_content(n, uint32_t(-int64_t(++count)));
    for (GuestAddr c = r.last(n); c; c = r.prev(c)) stack.push_back(c);
  }
  return count;
}

int32_t xmlXPathIsNaN(Environment&, double d) { return std::isnan(d) ? 1 : 0; }
int32_t xmlXPathIsInf(Environment&, double d) { return std::isinf(d) ? (d > 0 ? 1 : -1) : 0; }
void xmlXPathInit(Environment&) {}

// The sign of kWhich picks the value: 0 for NaN, positive for plus infinity and negative for minus
// infinity. The result is the address of a guest cell holding the double, not the double itself.
template <int kWhich>
GuestAddr build_constant(Environment& env) {
  GuestAddr cell = mem_static_alloc(env, 8);
  double v = kWhich == 0 ? std::numeric_limits<double>::quiet_NaN()
             : kWhich > 0 ? std::numeric_limits<double>::infinity()
                          : -std::numeric_limits<double>::infinity();
  env.mem().write_f64(cell, v);
  return cell;
}

// Pairs each guest symbol name with its host function. The C string and the xmlChar string
// constructors share one function, and the three conversions are instances of convert, whose body
// handles just these three types.
constexpr HostFunctionEntry kObjectFunctions[] = {
    {"_xmlXPathCastBooleanToNumber", host_fn<&xmlXPathCastBooleanToNumber>},
    {"_xmlXPathCastBooleanToString", host_fn<&xmlXPathCastBooleanToString>},
    {"_xmlXPathCastNodeSetToBoolean", host_fn<&xmlXPathCastNodeSetToBoolean>},
    {"_xmlXPathCastNodeSetToNumber", host_fn<&xmlXPathCastNodeSetToNumber>},
    {"_xmlXPathCastNodeSetToString", host_fn<&xmlXPathCastNodeSetToString>},
    {"_xmlXPathCastNodeToNumber", host_fn<&xmlXPathCastNodeToNumber>},
    {"_xmlXPathCastNodeToString", host_fn<&xmlXPathCastNodeToString>},
    {"_xmlXPathCastNumberToBoolean", host_fn<&xmlXPathCastNumberToBoolean>},
    {"_xmlXPathCastNumberToString", host_fn<&xmlXPathCastNumberToString>},
    {"_xmlXPathCastStringToBoolean", host_fn<&xmlXPathCastStringToBoolean>},
    {"_xmlXPathCastStringToNumber", host_fn<&xmlXPathCastStringToNumber>},
    {"_xmlXPathCastToBoolean", host_fn<&xmlXPathCastToBoolean>},
    {"_xmlXPathCastToNumber", host_fn<&xmlXPathCastToNumber>},
    {"_xmlXPathCastToString", host_fn<&xmlXPathCastToString>},
    {"_xmlXPathConvertBoolean", host_fn<&convert<o::kBooleanType>>},
    {"_xmlXPathConvertNumber", host_fn<&convert<o::kNumberType>>},
    {"_xmlXPathConvertString", host_fn<&convert<o::kStringType>>},
    {"_xmlXPathNewBoolean", host_fn<&xmlXPathNewBoolean>},
    {"_xmlXPathNewCString", host_fn<&xmlXPathNewString>},
    {"_xmlXPathNewFloat", host_fn<&xmlXPathNewFloat>},
    {"_xmlXPathNewNodeSet", host_fn<&xmlXPathNewNodeSet>},
    {"_xmlXPathNewString", host_fn<&xmlXPathNewString>},
    {"_xmlXPathNewValueTree", host_fn<&xmlXPathNewValueTree>},
    {"_xmlXPathWrapNodeSet", host_fn<&xmlXPathWrapNodeSet>},
    {"_xmlXPathWrapString", host_fn<&xmlXPathWrapString>},
    {"_xmlXPathObjectCopy", host_fn<&xmlXPathObjectCopy>},
    {"_xmlXPathFreeObject", host_fn<&xmlXPathFreeObject>},
    {"_xmlXPathFreeNodeSetList", host_fn<&xmlXPathFreeNodeSetList>},
    {"_xmlXPathNodeSetCreate", host_fn<&xmlXPathNodeSetCreate>},
    {"_xmlXPathNodeSetAdd", host_fn<&xmlXPathNodeSetAdd>},
    {"_xmlXPathNodeSetAddUnique", host_fn<&xmlXPathNodeSetAddUnique>},
    {"_xmlXPathNodeSetContains", host_fn<&xmlXPathNodeSetContains>},
    {"_xmlXPathNodeSetMerge", host_fn<&xmlXPathNodeSetMerge>},
    {"_xmlXPathNodeSetDel", host_fn<&xmlXPathNodeSetDel>},
    {"_xmlXPathNodeSetRemove", host_fn<&xmlXPathNodeSetRemove>},
    {"_xmlXPathNodeSetSort", host_fn<&xmlXPathNodeSetSort>},
    {"_xmlXPathFreeNodeSet", host_fn<&xmlXPathFreeNodeSet>},
    {"_xmlXPathCmpNodes", host_fn<&xmlXPathCmpNodes>},
    {"_xmlXPathOrderDocElems", host_fn<&xmlXPathOrderDocElems>},
    {"_xmlXPathIsNaN", host_fn<&xmlXPathIsNaN>},
    {"_xmlXPathIsInf", host_fn<&xmlXPathIsInf>},
    {"_xmlXPathInit", host_fn<&xmlXPathInit>},
};

// These symbols are data, so each entry names a builder that allocates and fills the cell instead
// of a function the app would call.
constexpr DataSymbolEntry kDataSymbols[] = {
    {"_xmlXPathNAN", &build_constant<0>},
    {"_xmlXPathPINF", &build_constant<1>},
    {"_xmlXPathNINF", &build_constant<-1>},
};

}  // namespace

// The spans point at constant arrays of static lifetime, so callers may keep them.
std::span<const HostFunctionEntry> xpath_object_functions() { return kObjectFunctions; }
std::span<const DataSymbolEntry> xpath_data_symbols() { return kDataSymbols; }

}  // namespace vh

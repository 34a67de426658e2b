// XPath result objects and node-sets in guest memory (libxml2's 32-bit layouts): the writers and
// readers the evaluation interface and the object functions share, and the object, node-set and
// cast functions of the interface.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/xml/xpath/eval.h"

namespace vh {

namespace xpath_object {
inline constexpr GuestSize kSize = 40;
inline constexpr GuestSize kType = 0, kNodeSet = 4, kBool = 8, kFloat = 12, kString = 20;
inline constexpr uint32_t kNodeSetType = 1, kBooleanType = 2, kNumberType = 3, kStringType = 4, kTreeType = 9;
}  // namespace xpath_object

namespace xpath_node_set {
inline constexpr GuestSize kSize = 12;
inline constexpr GuestSize kNodeNr = 0, kNodeMax = 4, kNodeTab = 8;
}  // namespace xpath_node_set

GuestAddr xpath_zeroed(Environment& env, GuestSize size);
// A new xmlNodeSet holding the nodes, its table exactly their number of entries.
GuestAddr xpath_write_node_set(Environment& env, const XPathNodeSet& nodes);
// A new xmlXPathObject holding the value.
GuestAddr xpath_write_object(Environment& env, const XPathValue& value);
// The nodes of a guest xmlNodeSet as they stand (none for 0 or a count of 0 or less).
XPathNodeSet xpath_read_node_set(Environment& env, GuestAddr set);
// The value of a guest object; absent for 0 and for the types XPath values have no place for.
std::optional<XPathValue> xpath_read_object(Environment& env, GuestAddr obj);
void xpath_free_object(Environment& env, GuestAddr obj);
// The place of each node in its document's order: a one-off index of the first node's tree.
void xpath_sort_guest_nodes(Environment& env, XPathNodeSet& nodes);

std::span<const HostFunctionEntry> xpath_object_functions();
std::span<const DataSymbolEntry> xpath_data_symbols();

}  // namespace vh

// Node content, properties, copies and the xmlStr functions; xml_escape_text is shared with the
// serialiser.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// The text with &, <, >, carriage return escaped; attribute mode also escapes tab, line feed and
// the double quote. The apostrophe is never escaped.
std::string xml_escape_text(std::string_view text, bool attribute_mode);

// The first attribute of the list with this name whose namespace matches: with an href, an ns
// holding that href; without, no ns or an ns without href.
std::optional<GuestAddr> xml_find_ns_attribute(Environment& env, const std::vector<GuestAddr>& attributes,
                                               std::string_view name, std::optional<std::string_view> href);

// A copy of node (and, by extended, its namespaces, attributes and children) whose doc is doc and
// whose parent field is parent; the copy is not linked into parent.
GuestAddr xml_copy_node(Environment& env, GuestAddr node, GuestAddr doc, GuestAddr parent, uint32_t extended);

// Replaces a node's children with one text node holding the value (none for no value).
void xml_set_text_children(Environment& env, GuestAddr node, const std::optional<std::string>& value);

// A sibling list's text: each node's piece, from its type and content ("" for none), in order.
std::string xml_node_list_text(Environment& env, GuestAddr list,
                               const std::function<std::string(uint32_t type, GuestAddr node, std::string content)>& piece);

}  // namespace vh

// NSPredicate: predicates parsed from format strings (the tree of predicate_parse.h kept as the
// object's host state), evaluated against objects through key-value coding, printed back as
// format strings, and the array and set filters that use them.
#pragma once
#include <span>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/foundation/predicate_parse.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

struct NsPredicateState {
  std::vector<GuestAddr> retained;  // %@ arguments; each non-nil one holds a reference
  PredicateNode root;
  // A block predicate (predicateWithBlock:) has no tree: its copied block answers each object.
  GuestAddr block = 0;
};
VH_HOST_STATE_ACCESSORS(NsPredicateState, nspredicate)

// The ids for which the predicate holds, in order; the tree is cloned once for the list.
std::vector<GuestAddr> ns_predicate_filter_ids(Environment& env, std::span<const GuestAddr> ids, GuestAddr predicate,
                                               std::string_view method);

std::span<const HostClassDescriptor> foundation_predicate_classes();
std::span<const HostCategoryDescriptor> foundation_predicate_categories();

}  // namespace vh

// NSCharacterSet and NSMutableCharacterSet: each object holds one character-set tree
// (charset_node.h), shared with the sets copied from it. ns_character_set_contains is the one
// membership test of string trimming, splitting and searching and of the scanner.
#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;
struct CharacterSetNode;

struct NsCharacterSetState {
  std::shared_ptr<const CharacterSetNode> tree;  // never null
};
VH_HOST_STATE_ACCESSORS(NsCharacterSetState, nscharacterset)

// Whether the set object holds the UTF-16 unit: nil holds nothing, a host set answers from its
// tree, any other object is sent characterIsMember: (guest code may run).
bool ns_character_set_contains(Environment& env, GuestAddr set, uint16_t unit);

// Membership over many units of one set: a host set's tree is taken once and evaluated without
// any message; other objects are asked per unit.
class CharacterSetTester {
 public:
  CharacterSetTester(Environment& env, GuestAddr set);
  bool contains(uint16_t unit);

 private:
  Environment& env_;
  GuestAddr set_;
  std::shared_ptr<const CharacterSetNode> tree_;
};

std::span<const HostClassDescriptor> foundation_charset_classes();

}  // namespace vh

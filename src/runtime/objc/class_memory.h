// Classes made at run time (objc_allocateClassPair): their class_t, class_ro_t records and names
// live on the guest heap, in blocks the class owns, so that objc_disposeClassPair gives them back.
#pragma once
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// objc_build_class_pair for a class at cls and its metaclass at meta that live on the guest heap:
// the two class_ro_t records and name copies are zeroed heap blocks too, appended to blocks.
void objc_build_heap_class_pair(Environment& env, GuestAddr cls, GuestAddr meta, GuestAddr super, std::string_view name,
                                std::vector<GuestAddr>& blocks);

}  // namespace vh

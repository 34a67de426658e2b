// The collections' part of the Environment.
#pragma once
#include <cstdint>
#include <unordered_map>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

struct CollectionsState {
  GuestAddr literal_class = 0;  // __NSCFConstantString, 0 until looked up
  bool literal_class_known = false;
  GuestAddr zero_cell = 0;       // the permanent mutations cell of enumerators and empty objects
  // Collection descriptions running inside one another, and the bytes of text they have built
  // since the outermost began (ns_description_append).
  uint32_t describing = 0;
  uint64_t described_bytes = 0;
  std::unordered_map<GuestAddr, GuestAddr> cells;  // collection -> its mutations cell
  uint64_t next_state_serial = 1;  // numbers states whose identity must outlive guest code
  uint64_t uuid_last_time = 0;     // the UUID generator's last seed time (nanoseconds)
};

CollectionsState& env_collections(Environment& env);

}  // namespace vh

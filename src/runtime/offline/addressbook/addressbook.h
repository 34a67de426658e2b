// AddressBook on a phone whose address book is always empty: person records and multi-value
// properties are built in memory and read back; the people picker keeps its settings but its
// interface is not there. Nothing is stored on disk.
#pragma once
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct AbPersonState {
  std::unordered_map<uint32_t, GuestAddr> properties;  // values held; 0 for a NULL stored
  GuestAddr image_data = 0;                            // held
};
VH_HOST_STATE_ACCESSORS(AbPersonState, abperson)

struct AbMultiValueEntry {
  GuestAddr label = 0, value = 0;  // held
};
struct AbMultiValueState {
  std::vector<AbMultiValueEntry> entries;  // an entry's index is its identifier
};
VH_HOST_STATE_ACCESSORS(AbMultiValueState, abmultivalue)

std::span<const HostFunctionEntry> addressbook_functions();
std::span<const DataSymbolEntry> addressbook_data_symbols();
std::span<const HostClassDescriptor> addressbook_classes();

}  // namespace vh

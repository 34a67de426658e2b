// AddressBook on a phone whose own address book is empty: each address book object holds the
// people and groups the app adds to it, in memory, with a saved state to revert to; person
// records, groups and multi-value properties are built in memory and read back, and turn into
// vCards and back; the people picker keeps its settings but shows an empty list. Nothing is
// stored on disk and nothing is shared between address book objects.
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

// The state of a record: a person (kABPersonType), a group (kABGroupType) or a book's source
// (kABSourceType).
struct AbPersonState {
  std::unordered_map<uint32_t, GuestAddr> properties;  // values held; 0 for a NULL stored
  GuestAddr image_data = 0;                            // held
  uint32_t record_type = 0;                            // kABPersonType 0, kABGroupType 1, kABSourceType 2
  int32_t record_id = -1;                              // kABRecordInvalidID until saved in a book
  std::vector<GuestAddr> members;                      // a group's people, each held once
};
VH_HOST_STATE_ACCESSORS(AbPersonState, abperson)

struct AbMultiValueEntry {
  GuestAddr label = 0, value = 0;  // held
  int32_t identifier = 0;
};
struct AbMultiValueState {
  std::vector<AbMultiValueEntry> entries;
  uint32_t property_type = 0;
  int32_t next_identifier = 0;  // identifiers count up from 0 and are never given twice
};
VH_HOST_STATE_ACCESSORS(AbMultiValueState, abmultivalue)

struct AbExternalChangeCallback {
  GuestAddr callback = 0, context = 0;
};
struct AbAddressBookState {
  std::vector<GuestAddr> records;  // held, in order of adding
  std::vector<GuestAddr> saved;    // held: the records as the last save left them
  std::vector<AbExternalChangeCallback> callbacks;
  GuestAddr source = 0;  // held; the book's one local source, made on first need
  int32_t next_record_id = 1;
  bool unsaved = false;
};
VH_HOST_STATE_ACCESSORS(AbAddressBookState, abaddressbook)

std::span<const HostFunctionEntry> addressbook_functions();
std::span<const DataSymbolEntry> addressbook_data_symbols();
std::span<const HostClassDescriptor> addressbook_classes();

}  // namespace vh

#include "runtime/offline/addressbook/addressbook.h"

#include <string>
#include <utility>

#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_search.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/offline/records/addressbook.h"

namespace vh {

namespace {

GuestAddr new_of(Environment& env, std::string_view cls) { return objc_alloc_instance(env, objc_class_by_name(env, cls)); }

AbPersonState& person_state(Environment& env, GuestAddr person) {
  if (AbPersonState* s = objc_host_object_get_abperson(objc_runtime(env), person)) return *s;
  env_guest_crash(env, "AddressBook record function called with " + hex_text(person) + ", which is not an ABPerson");
}
AbMultiValueState& multi_value_state(Environment& env, GuestAddr mv) {
  if (AbMultiValueState* s = objc_host_object_get_abmultivalue(objc_runtime(env), mv)) return *s;
  env_guest_crash(env, "ABMultiValue function called with " + hex_text(mv) + ", which is not an ABMultiValue");
}

// ---- the address book ----

GuestAddr ABAddressBookCreate(Environment& env) { return new_of(env, "ABAddressBook"); }
GuestAddr ABAddressBookCopyArrayOfAllPeople(Environment& env, GuestAddr) {
  GuestAddr array = new_of(env, "NSArray");
  objc_host_object_insert_nsarray(objc_runtime(env), array, {});
  return objc_retain(env, objc_autorelease(env, array));
}
// No record is ever added to the book, so no one has the name.
GuestAddr ABAddressBookCopyPeopleWithName(Environment& env, GuestAddr book, GuestAddr) {
  return ABAddressBookCopyArrayOfAllPeople(env, book);
}

// ---- persons ----

GuestAddr ABPersonCreate(Environment& env) {
  GuestAddr person = new_of(env, "ABPerson");
  objc_host_object_insert_abperson(objc_runtime(env), person, {});
  return person;
}
GuestAddr ABRecordCopyValue(Environment& env, GuestAddr record, uint32_t property) {
  const AbPersonState& s = person_state(env, record);
  auto it = s.properties.find(property);
  return it == s.properties.end() ? 0 : objc_retain(env, it->second);
}
uint32_t ABRecordSetValue(Environment& env, GuestAddr record, uint32_t property, GuestAddr value, GuestAddr) {
  objc_retain(env, value);
  GuestAddr old = std::exchange(person_state(env, record).properties[property], value);
  if (old) objc_release(env, old);
  return 1;
}
GuestAddr ABPersonCopyImageData(Environment& env, GuestAddr person) {
  return objc_retain(env, person_state(env, person).image_data);
}
uint32_t ABPersonHasImageData(Environment& env, GuestAddr person) {
  return person_state(env, person).image_data ? 1 : 0;
}
uint32_t ABPersonSetImageData(Environment& env, GuestAddr person, GuestAddr data, GuestAddr) {
  objc_retain(env, data);
  GuestAddr old = std::exchange(person_state(env, person).image_data, data);
  if (old) objc_release(env, old);
  return 1;
}

std::string person_string_property(Environment& env, GuestAddr person, uint32_t property) {
  const AbPersonState& s = person_state(env, person);
  auto it = s.properties.find(property);
  GuestAddr value = it == s.properties.end() ? 0 : it->second;
  return value ? ns_string_to_utf8(env, value) : std::string();
}
std::pair<std::string, std::string> person_sort_key(Environment& env, GuestAddr person, uint32_t ordering) {
  std::string first = ns_text_lowercase(person_string_property(env, person, 0));
  std::string last = ns_text_lowercase(person_string_property(env, person, 1));
  if (ordering == 0) return {std::move(first), std::move(last)};
  return {std::move(last), std::move(first)};
}
int32_t ABPersonComparePeopleByName(Environment& env, GuestAddr a, GuestAddr b, uint32_t ordering) {
  // std::string compares as unsigned bytes: the UTF-8 order.
  auto ka = person_sort_key(env, a, ordering);
  auto kb = person_sort_key(env, b, ordering);
  if (ka < kb) return -1;
  return kb < ka ? 1 : 0;
}
uint32_t ABPersonGetSortOrdering(Environment&) { return 1; }

// The person's name as shown, first name first: the first, middle and last names that are set,
// joined by spaces; NULL when none is set.
GuestAddr ABRecordCopyCompositeName(Environment& env, GuestAddr record) {
  std::string name;
  for (uint32_t property : {0u, 6u, 1u}) {
    const std::string part = person_string_property(env, record, property);
    if (part.empty()) continue;
    if (!name.empty()) name += ' ';
    name += part;
  }
  return name.empty() ? 0 : ns_string_from_utf8(env, name);
}

// ---- multi-values ----

GuestAddr ABMultiValueCreateMutable(Environment& env, uint32_t) {
  GuestAddr mv = new_of(env, "ABMultiValue");
  objc_host_object_insert_abmultivalue(objc_runtime(env), mv, {});
  return mv;
}
uint32_t ABMultiValueAddValueAndLabel(Environment& env, GuestAddr mv, GuestAddr value, GuestAddr label,
                                      GuestAddr out_identifier) {
  objc_retain(env, value);
  objc_retain(env, label);
  auto& entries = multi_value_state(env, mv).entries;
  const uint32_t index = uint32_t(entries.size());
  entries.push_back({label, value});
  if (out_identifier) env_cpu(env).memory().write_u32(out_identifier, index);
  return 1;
}
uint32_t ABMultiValueGetCount(Environment& env, GuestAddr mv) {
  return uint32_t(multi_value_state(env, mv).entries.size());
}
const AbMultiValueEntry& entry_at(Environment& env, GuestAddr mv, uint32_t index, std::string_view function) {
  const auto& entries = multi_value_state(env, mv).entries;
  if (index >= entries.size())
    objc_raise_exception(env, "NSRangeException",
                         std::string(function) + ": index " + std::to_string(index) + " out of range");
  return entries[index];
}
GuestAddr ABMultiValueCopyValueAtIndex(Environment& env, GuestAddr mv, uint32_t index) {
  return objc_retain(env, entry_at(env, mv, index, "ABMultiValueCopyValueAtIndex").value);
}
GuestAddr ABMultiValueCopyLabelAtIndex(Environment& env, GuestAddr mv, uint32_t index) {
  return objc_retain(env, entry_at(env, mv, index, "ABMultiValueCopyLabelAtIndex").label);
}

// ---- deallocation ----

void ABPerson_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> held;
  if (const AbPersonState* s = objc_host_object_get_abperson(objc_runtime(env), self)) {
    for (const auto& [property, value] : s->properties) held.push_back(value);
    held.push_back(s->image_data);
  }
  for (GuestAddr obj : held) objc_release(env, obj);
  objc_free_object(env, self);
}
void ABMultiValue_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> held;
  if (const AbMultiValueState* s = objc_host_object_get_abmultivalue(objc_runtime(env), self))
    for (const AbMultiValueEntry& e : s->entries) {
      held.push_back(e.label);
      held.push_back(e.value);
    }
  for (GuestAddr obj : held) objc_release(env, obj);
  objc_free_object(env, self);
}

// ---- the people picker ----

GuestAddr Picker_delegate(Environment& env, GuestAddr self, GuestAddr) {
  return ab_people_picker_record(env, self).people_picker_delegate;
}
void Picker_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  ab_people_picker_record(env, self).people_picker_delegate = delegate;
}
GuestAddr Picker_displayedProperties(Environment& env, GuestAddr self, GuestAddr) {
  return ab_people_picker_record(env, self).displayed_properties;
}
void Picker_setDisplayedProperties(Environment& env, GuestAddr self, GuestAddr, GuestAddr properties) {
  GuestAddr copy = objc_copy(env, properties);
  GuestAddr old = std::exchange(ab_people_picker_record(env, self).displayed_properties, copy);
  if (old) objc_release(env, old);
}
GuestAddr Picker_addressBook(Environment& env, GuestAddr self, GuestAddr) {
  return ab_people_picker_record(env, self).address_book;
}
void Picker_setAddressBook(Environment& env, GuestAddr self, GuestAddr, GuestAddr book) {
  ab_people_picker_record(env, self).address_book = book;
}
// UINavigationController's own implementation of the selector on the picker.
void navigation_super(Environment& env, GuestAddr self, GuestAddr sel) {
  GuestAddr cls = objc_class_by_name(env, "UINavigationController");
  if (auto imp = objc_cached_method_lookup(objc_runtime(env), cls, sel)) objc_call_imp(env, *imp, {self, sel});
}
GuestAddr new_text(Environment& env, std::string_view text) { return objc_autorelease(env, ns_string_from_utf8(env, text)); }
// The book is empty: the picker shows the empty list of all contacts under a bar with Cancel.
void Picker_loadView(Environment& env, GuestAddr self, GuestAddr sel) {
  if (!objc_send_named(env, self, "topViewController")) {
    GuestAddr list = objc_send_named(env, objc_send_named(env, objc_class_by_name(env, "UITableViewController"), "alloc"),
                                     "initWithStyle:", {0});
    objc_send_named(env, list, "setTitle:", {new_text(env, "All Contacts")});
    GuestAddr cancel = objc_send_named(env, objc_send_named(env, objc_class_by_name(env, "UIBarButtonItem"), "alloc"),
                                       "initWithBarButtonSystemItem:target:action:",
                                       {1, self, objc_intern_selector(env, "_vornhavenCancel:")});
    objc_send_named(env, objc_send_named(env, list, "navigationItem"), "setRightBarButtonItem:", {cancel});
    objc_release(env, cancel);
    objc_send_named(env, self, "pushViewController:animated:", {list, 0});
    objc_release(env, list);
  }
  navigation_super(env, self, sel);
}
// Cancel: the delegate's peoplePickerNavigationControllerDidCancel: when its class has one, else
// the picker dismisses itself.
void Picker_cancel(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  GuestAddr delegate = ab_people_picker_record(env, self).people_picker_delegate;
  if (objc_responds_to_selector_named(env, delegate, "peoplePickerNavigationControllerDidCancel:")) {
    objc_send_named(env, delegate, "peoplePickerNavigationControllerDidCancel:", {self});
    return;
  }
  objc_send_named(env, self, "dismissModalViewControllerAnimated:", {1});
}
void Picker_dealloc(Environment& env, GuestAddr self, GuestAddr sel) {
  if (auto record = ab_take_people_picker_record(env, self); record && record->displayed_properties)
    objc_release(env, record->displayed_properties);
  navigation_super(env, self, sel);
}

const HostFunctionEntry kAddressbookFunctions[] = {
    {"_ABAddressBookCreate", host_fn<&ABAddressBookCreate>},
    {"_ABAddressBookCopyArrayOfAllPeople", host_fn<&ABAddressBookCopyArrayOfAllPeople>},
    {"_ABAddressBookGetPersonCount", &host_stub_return_zero, HostCallKind::leaf},
    {"_ABAddressBookCopyPeopleWithName", host_fn<&ABAddressBookCopyPeopleWithName>},
    {"_ABRecordCopyCompositeName", host_fn<&ABRecordCopyCompositeName>},
    {"_ABPersonCreate", host_fn<&ABPersonCreate>},
    {"_ABRecordCopyValue", host_fn<&ABRecordCopyValue>},
    {"_ABRecordSetValue", host_fn<&ABRecordSetValue>},
    {"_ABPersonCopyImageData", host_fn<&ABPersonCopyImageData>},
    {"_ABPersonHasImageData", host_fn<&ABPersonHasImageData>},
    {"_ABPersonSetImageData", host_fn<&ABPersonSetImageData>},
    {"_ABPersonComparePeopleByName", host_fn<&ABPersonComparePeopleByName>},
    {"_ABPersonGetSortOrdering", host_fn<&ABPersonGetSortOrdering>, HostCallKind::leaf},
    {"_ABMultiValueCreateMutable", host_fn<&ABMultiValueCreateMutable>},
    {"_ABMultiValueAddValueAndLabel", host_fn<&ABMultiValueAddValueAndLabel>},
    {"_ABMultiValueGetCount", host_fn<&ABMultiValueGetCount>},
    {"_ABMultiValueCopyValueAtIndex", host_fn<&ABMultiValueCopyValueAtIndex>},
    {"_ABMultiValueCopyLabelAtIndex", host_fn<&ABMultiValueCopyLabelAtIndex>},
};

template <uint32_t V>
GuestAddr build_property(Environment& env) {
  GuestAddr cell = mem_static_alloc(env, 4);
  env_cpu(env).memory().write_u32(cell, V);
  return cell;
}
const DataSymbolEntry kAddressbookDataSymbols[] = {
    {"_kABPersonFirstNameProperty", &build_property<0>},
    {"_kABPersonLastNameProperty", &build_property<1>},
    {"_kABPersonPhoneProperty", &build_property<3>},
    {"_kABPersonEmailProperty", &build_property<4>},
    {"_kABPersonMiddleNameProperty", &build_property<6>},
};

const HostMethod kPersonMethods[] = {{"dealloc", host_fn<&ABPerson_dealloc>}};
const HostMethod kMultiValueMethods[] = {{"dealloc", host_fn<&ABMultiValue_dealloc>}};
const HostMethod kPickerMethods[] = {
    {"peoplePickerDelegate", host_fn<&Picker_delegate>, HostCallKind::leaf},
    {"setPeoplePickerDelegate:", host_fn<&Picker_setDelegate>, HostCallKind::leaf},
    {"displayedProperties", host_fn<&Picker_displayedProperties>, HostCallKind::leaf},
    {"setDisplayedProperties:", host_fn<&Picker_setDisplayedProperties>},
    {"addressBook", host_fn<&Picker_addressBook>, HostCallKind::leaf},
    {"setAddressBook:", host_fn<&Picker_setAddressBook>, HostCallKind::leaf},
    {"loadView", host_fn<&Picker_loadView>},
    {"_vornhavenCancel:", host_fn<&Picker_cancel>},
    {"dealloc", host_fn<&Picker_dealloc>},
};
const HostClassDescriptor kAddressbookClasses[] = {
    {"ABAddressBook", {}, {}, "NSObject"},
    {"ABPerson", {}, kPersonMethods, "NSObject"},
    {"ABMultiValue", {}, kMultiValueMethods, "NSObject"},
    {"ABPeoplePickerNavigationController", {}, kPickerMethods, "UINavigationController"},
};

}  // namespace

std::span<const HostFunctionEntry> addressbook_functions() { return kAddressbookFunctions; }
std::span<const DataSymbolEntry> addressbook_data_symbols() { return kAddressbookDataSymbols; }
std::span<const HostClassDescriptor> addressbook_classes() { return kAddressbookClasses; }

}  // namespace vh

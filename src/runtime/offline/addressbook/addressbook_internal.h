// What the address book's files share: the property and type numbers, the record and
// multi-value lookups, and each file's part of the function table.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/offline/addressbook/addressbook.h"

namespace vh {

struct Environment;

// The property identifiers of a person (kABPerson...Property) and of a group.
namespace ab_property {
constexpr uint32_t kFirstName = 0, kLastName = 1, kPhone = 3, kEmail = 4, kAddress = 5, kMiddleName = 6,
                   kFirstNamePhonetic = 7, kLastNamePhonetic = 8, kMiddleNamePhonetic = 9, kOrganization = 10,
                   kDepartment = 11, kDate = 12, kInstantMessage = 13, kNote = 14, kKind = 16, kBirthday = 17,
                   kJobTitle = 18, kNickname = 19, kPrefix = 20, kSuffix = 21, kURL = 22, kRelatedNames = 23,
                   kCreationDate = 27, kModificationDate = 28, kSocialProfile = 46;
constexpr uint32_t kGroupName = 0;
constexpr uint32_t kSourceName = 0, kSourceType = 1;
}  // namespace ab_property

// ABPropertyType values: single kinds, and the multi-value kinds (0x100 | the single kind).
namespace ab_type {
constexpr uint32_t kInvalid = 0, kString = 1, kInteger = 2, kReal = 3, kDateTime = 4, kDictionary = 5;
constexpr uint32_t kMultiValueMask = 0x100;
constexpr uint32_t kMultiString = kMultiValueMask | kString, kMultiDateTime = kMultiValueMask | kDateTime,
                   kMultiDictionary = kMultiValueMask | kDictionary;
}  // namespace ab_type

// The record's state; a fatal guest error for an object that is no person or group.
AbPersonState& ab_record_state(Environment& env, GuestAddr record);
// The multi-value's state; a fatal guest error for an object that is none.
AbMultiValueState& ab_multi_value_state(Environment& env, GuestAddr mv);

// A new person with no properties (+1).
GuestAddr ab_person_create(Environment& env);
// Stores the value retained (0 for NULL) and releases the value it replaces.
void ab_record_set_value(Environment& env, GuestAddr record, uint32_t property, GuestAddr value);
// The text of a string property; empty when it is absent or NULL.
std::string ab_record_string(Environment& env, GuestAddr record, uint32_t property);
// A new multi-value of the property type (+1) and an entry appended to one (both retained).
GuestAddr ab_multi_value_create(Environment& env, uint32_t property_type);
int32_t ab_multi_value_append(Environment& env, GuestAddr mv, GuestAddr value, GuestAddr label);

std::span<const HostFunctionEntry> ab_multi_value_functions();
std::span<const HostFunctionEntry> ab_vcard_functions();

}  // namespace vh

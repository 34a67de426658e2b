// The address book objects, records (people and groups), their functions and constants, and the
// people picker; the multi-values are in multivalue.cpp, the vCards in vcard.cpp.
#include "runtime/offline/addressbook/addressbook.h"

#include <algorithm>
#include <string>
#include <utility>

#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_constants.h"
#include "runtime/foundation/string_search.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/owned_state.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/offline/addressbook/addressbook_internal.h"
#include "runtime/offline/records/addressbook.h"

namespace vh {

AbPersonState& ab_record_state(Environment& env, GuestAddr record) {
  if (AbPersonState* s = objc_host_object_get_abperson(objc_runtime(env), record)) return *s;
  env_guest_crash(env, "AddressBook record function called with " + hex_text(record) + ", which is not an ABPerson");
}
GuestAddr ab_person_create(Environment& env) {
  GuestAddr person = objc_alloc_instance(env, objc_class_by_name(env, "ABPerson"));
  objc_host_object_insert_abperson(objc_runtime(env), person, {});
  return person;
}
void ab_record_set_value(Environment& env, GuestAddr record, uint32_t property, GuestAddr value) {
  objc_retain(env, value);
  GuestAddr old = std::exchange(ab_record_state(env, record).properties[property], value);
  if (old) objc_release(env, old);
}
std::string ab_record_string(Environment& env, GuestAddr record, uint32_t property) {
  const AbPersonState& s = ab_record_state(env, record);
  auto it = s.properties.find(property);
  GuestAddr value = it == s.properties.end() ? 0 : it->second;
  return value ? ns_string_to_utf8(env, value) : std::string();
}

namespace {

GuestAddr new_of(Environment& env, std::string_view cls) { return objc_alloc_instance(env, objc_class_by_name(env, cls)); }

constexpr uint32_t kPersonType = 0, kGroupType = 1, kSourceType = 2;  // kABPersonType, kABGroupType, kABSourceType

GuestAddr new_array(Environment& env, std::span<const GuestAddr> items) {
  return ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), items);
}

// ---- the address book ----

// The book's state, made empty on first need; nullptr for NULL; a fatal guest error for an
// object that carries state of another kind (a record given as the book).
AbAddressBookState* book_state(Environment& env, GuestAddr book) {
  if (!book) return nullptr;
  if (AbAddressBookState* s = objc_host_object_get_abaddressbook(objc_runtime(env), book)) return s;
  if (objc_host_objects(objc_runtime(env)).contains(book))
    env_guest_crash(env, "ABAddressBook function called with " + hex_text(book) + ", which is not an ABAddressBook");
  return &objc_host_object_insert_abaddressbook(objc_runtime(env), book, {});
}
std::vector<GuestAddr> book_records(Environment& env, GuestAddr book, uint32_t type) {
  std::vector<GuestAddr> found;
  const AbAddressBookState* b = book_state(env, book);
  if (!b) return found;
  for (GuestAddr record : b->records)
    if (const AbPersonState* s = objc_host_object_get_abperson(objc_runtime(env), record); s && s->record_type == type)
      found.push_back(record);
  return found;
}
// Replaces a held list by another, retaining the new entries before releasing the old.
void replace_held(Environment& env, std::vector<GuestAddr>& list, std::vector<GuestAddr> items) {
  for (GuestAddr item : items) objc_retain(env, item);
  std::vector<GuestAddr> old = std::exchange(list, std::move(items));
  for (GuestAddr item : old) objc_release(env, item);
}

GuestAddr ABAddressBookCreate(Environment& env) {
  GuestAddr book = new_of(env, "ABAddressBook");
  objc_host_object_insert_abaddressbook(objc_runtime(env), book, {});
  return book;
}
uint32_t ABAddressBookAddRecord(Environment& env, GuestAddr book, GuestAddr record, GuestAddr) {
  ab_record_state(env, record);
  AbAddressBookState* b = book_state(env, book);
  if (!b) return 0;
  if (std::find(b->records.begin(), b->records.end(), record) != b->records.end()) return 1;
  objc_retain(env, record);
  b = book_state(env, book);
  b->records.push_back(record);
  b->unsaved = true;
  return 1;
}
// False for a record the book does not hold.
uint32_t ABAddressBookRemoveRecord(Environment& env, GuestAddr book, GuestAddr record, GuestAddr) {
  AbAddressBookState* b = book_state(env, book);
  if (!b) return 0;
  auto it = std::find(b->records.begin(), b->records.end(), record);
  if (it == b->records.end()) return 0;
  b->records.erase(it);
  b->unsaved = true;
  objc_release(env, record);
  return 1;
}
// Saving gives each record its identifier within the book (from 1 on) and makes the book's
// records the ones Revert returns to.
uint32_t ABAddressBookSave(Environment& env, GuestAddr book, GuestAddr) {
  AbAddressBookState* b = book_state(env, book);
  if (!b) return 0;
  for (GuestAddr record : b->records)
    if (AbPersonState* s = objc_host_object_get_abperson(objc_runtime(env), record); s && s->record_id < 0)
      s->record_id = b->next_record_id++;
  std::vector<GuestAddr> now = b->records;
  b->unsaved = false;
  replace_held(env, book_state(env, book)->saved, std::move(now));
  return 1;
}
uint32_t ABAddressBookHasUnsavedChanges(Environment& env, GuestAddr book) {
  const AbAddressBookState* b = book_state(env, book);
  return b && b->unsaved ? 1 : 0;
}
void ABAddressBookRevert(Environment& env, GuestAddr book) {
  AbAddressBookState* b = book_state(env, book);
  if (!b) return;
  std::vector<GuestAddr> saved = b->saved;
  b->unsaved = false;
  replace_held(env, book_state(env, book)->records, std::move(saved));
}
// The book's one source: a local one (kABSourceTypeLocal, no name) with record identifier 0.
GuestAddr book_source(Environment& env, GuestAddr book) {
  AbAddressBookState* b = book_state(env, book);
  if (!b) return 0;
  if (b->source) return b->source;
  GuestAddr source = new_of(env, "ABSource");
  AbPersonState s;
  s.record_type = kSourceType;
  s.record_id = 0;
  objc_host_object_insert_abperson(objc_runtime(env), source, std::move(s));
  GuestAddr local = ns_number_new_autoreleased(env, NumberValue::of_int(0));
  ab_record_set_value(env, source, ab_property::kSourceType, local);
  book_state(env, book)->source = source;
  return source;
}
GuestAddr ABAddressBookCopyDefaultSource(Environment& env, GuestAddr book) {
  return objc_retain(env, book_source(env, book));
}
GuestAddr ABAddressBookCopyArrayOfAllSources(Environment& env, GuestAddr book) {
  std::vector<GuestAddr> sources;
  if (GuestAddr source = book_source(env, book)) sources.push_back(source);
  return new_array(env, sources);
}
GuestAddr ABAddressBookGetSourceWithRecordID(Environment& env, GuestAddr book, int32_t id) {
  return id == 0 ? book_source(env, book) : 0;
}

// Nothing but the app changes this book, so a registered callback is kept and never called.
void ABAddressBookRegisterExternalChangeCallback(Environment& env, GuestAddr book, GuestAddr callback,
                                                 GuestAddr context) {
  if (AbAddressBookState* b = book_state(env, book); b && callback) b->callbacks.push_back({callback, context});
}
void ABAddressBookUnregisterExternalChangeCallback(Environment& env, GuestAddr book, GuestAddr callback,
                                                   GuestAddr context) {
  if (AbAddressBookState* b = book_state(env, book))
    std::erase_if(b->callbacks, [&](const AbExternalChangeCallback& c) {
      return c.callback == callback && (!context || c.context == context);
    });
}

// People sorted by name under the ordering, ties in the book's order.
void sort_people(Environment& env, std::vector<GuestAddr>& people, uint32_t ordering);

GuestAddr ABAddressBookCopyArrayOfAllPeople(Environment& env, GuestAddr book) {
  return new_array(env, book_records(env, book, kPersonType));
}
// The book has one source, its own: every person is in it.
GuestAddr ABAddressBookCopyArrayOfAllPeopleInSource(Environment& env, GuestAddr book, GuestAddr) {
  return ABAddressBookCopyArrayOfAllPeople(env, book);
}
GuestAddr ABAddressBookCopyArrayOfAllPeopleInSourceWithSortOrdering(Environment& env, GuestAddr book, GuestAddr,
                                                                   uint32_t ordering) {
  std::vector<GuestAddr> people = book_records(env, book, kPersonType);
  sort_people(env, people, ordering);
  return new_array(env, people);
}
uint32_t ABAddressBookGetPersonCount(Environment& env, GuestAddr book) {
  return uint32_t(book_records(env, book, kPersonType).size());
}
GuestAddr ABAddressBookCopyArrayOfAllGroups(Environment& env, GuestAddr book) {
  return new_array(env, book_records(env, book, kGroupType));
}
GuestAddr ABAddressBookCopyArrayOfAllGroupsInSource(Environment& env, GuestAddr book, GuestAddr) {
  return ABAddressBookCopyArrayOfAllGroups(env, book);
}
uint32_t ABAddressBookGetGroupCount(Environment& env, GuestAddr book) {
  return uint32_t(book_records(env, book, kGroupType).size());
}
template <uint32_t Type>
GuestAddr ABAddressBookGetRecordWithRecordID(Environment& env, GuestAddr book, int32_t id) {
  for (GuestAddr record : book_records(env, book, Type))
    if (ab_record_state(env, record).record_id == id && id >= 0) return record;
  return 0;
}

std::string composite_name(Environment& env, GuestAddr record);

// A prefix search: a person matches when every word of the query begins a word of the person's
// composite name, ignoring case.
GuestAddr ABAddressBookCopyPeopleWithName(Environment& env, GuestAddr book, GuestAddr name) {
  auto words = [](const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
      size_t j = text.find(' ', i);
      if (j == std::string::npos) j = text.size();
      if (j > i) out.push_back(text.substr(i, j - i));
      i = j + 1;
    }
    return out;
  };
  const std::vector<std::string> query = words(ns_text_lowercase(ns_string_to_utf8(env, name)));
  std::vector<GuestAddr> found;
  for (GuestAddr person : book_records(env, book, kPersonType)) {
    const std::vector<std::string> own = words(ns_text_lowercase(composite_name(env, person)));
    const bool all = std::all_of(query.begin(), query.end(), [&](const std::string& q) {
      return std::any_of(own.begin(), own.end(), [&](const std::string& w) { return w.starts_with(q); });
    });
    if (all) found.push_back(person);
  }
  return new_array(env, found);
}

// The labels' names as the phone shows them; any other label is its own name.
GuestAddr ABAddressBookCopyLocalizedLabel(Environment& env, GuestAddr label) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"_$!<Work>!$_", "work"},         {"_$!<Home>!$_", "home"},         {"_$!<Other>!$_", "other"},
      {"_$!<Mobile>!$_", "mobile"},     {"_$!<Main>!$_", "main"},         {"_$!<HomeFAX>!$_", "home fax"},
      {"_$!<WorkFAX>!$_", "work fax"},  {"_$!<Pager>!$_", "pager"},       {"iPhone", "iPhone"},
      {"_$!<HomePage>!$_", "home page"}, {"_$!<Anniversary>!$_", "anniversary"},
  };
  if (!label) return 0;
  const std::string text = ns_string_to_utf8(env, label);
  for (const auto& [raw, shown] : kNames)
    if (text == raw) return ns_string_from_utf8(env, shown);
  return objc_copy(env, label);
}

// ---- records ----

GuestAddr new_record(Environment& env, std::string_view cls, uint32_t type) {
  GuestAddr record = new_of(env, cls);
  AbPersonState s;
  s.record_type = type;
  objc_host_object_insert_abperson(objc_runtime(env), record, std::move(s));
  return record;
}

GuestAddr ABPersonCreate(Environment& env) { return ab_person_create(env); }
GuestAddr ABPersonCreateInSource(Environment& env, GuestAddr) { return ab_person_create(env); }
GuestAddr ABGroupCreate(Environment& env) { return new_record(env, "ABGroup", kGroupType); }
GuestAddr ABGroupCreateInSource(Environment& env, GuestAddr) { return ABGroupCreate(env); }

int32_t ABRecordGetRecordID(Environment& env, GuestAddr record) { return ab_record_state(env, record).record_id; }
uint32_t ABRecordGetRecordType(Environment& env, GuestAddr record) { return ab_record_state(env, record).record_type; }
GuestAddr ABRecordCopyValue(Environment& env, GuestAddr record, uint32_t property) {
  const AbPersonState& s = ab_record_state(env, record);
  auto it = s.properties.find(property);
  return it == s.properties.end() ? 0 : objc_retain(env, it->second);
}
uint32_t ABRecordSetValue(Environment& env, GuestAddr record, uint32_t property, GuestAddr value, GuestAddr) {
  ab_record_set_value(env, record, property, value);
  return 1;
}
uint32_t ABRecordRemoveValue(Environment& env, GuestAddr record, uint32_t property, GuestAddr) {
  AbPersonState& s = ab_record_state(env, record);
  auto it = s.properties.find(property);
  if (it == s.properties.end()) return 1;
  GuestAddr old = it->second;
  s.properties.erase(it);
  objc_release(env, old);
  return 1;
}

GuestAddr ABPersonCopyImageData(Environment& env, GuestAddr person) {
  return objc_retain(env, ab_record_state(env, person).image_data);
}
// The picture is kept as the app gave it, so its thumbnail is the same data.
GuestAddr ABPersonCopyImageDataWithFormat(Environment& env, GuestAddr person, uint32_t) {
  return ABPersonCopyImageData(env, person);
}
uint32_t ABPersonHasImageData(Environment& env, GuestAddr person) {
  return ab_record_state(env, person).image_data ? 1 : 0;
}
uint32_t ABPersonSetImageData(Environment& env, GuestAddr person, GuestAddr data, GuestAddr) {
  objc_retain(env, data);
  GuestAddr old = std::exchange(ab_record_state(env, person).image_data, data);
  if (old) objc_release(env, old);
  return 1;
}
uint32_t ABPersonRemoveImageData(Environment& env, GuestAddr person, GuestAddr) {
  return ABPersonSetImageData(env, person, 0, 0);
}
// No other source links people: a person's linked people are the person alone.
GuestAddr ABPersonCopyArrayOfAllLinkedPeople(Environment& env, GuestAddr person) {
  ab_record_state(env, person);
  const GuestAddr items[] = {person};
  return new_array(env, items);
}

std::pair<std::string, std::string> person_sort_key(Environment& env, GuestAddr person, uint32_t ordering) {
  std::string first = ns_text_lowercase(ab_record_string(env, person, ab_property::kFirstName));
  std::string last = ns_text_lowercase(ab_record_string(env, person, ab_property::kLastName));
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
void sort_people(Environment& env, std::vector<GuestAddr>& people, uint32_t ordering) {
  std::vector<std::pair<std::pair<std::string, std::string>, GuestAddr>> keyed;
  for (GuestAddr p : people) keyed.push_back({person_sort_key(env, p, ordering), p});
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (size_t i = 0; i < people.size(); i++) people[i] = keyed[i].second;
}
uint32_t ABPersonGetSortOrdering(Environment&) { return 1; }
uint32_t ABPersonGetCompositeNameFormat(Environment&) { return 0; }  // first name first

// The kind of value each property holds.
uint32_t ABPersonGetTypeOfProperty(Environment&, uint32_t property) {
  using namespace ab_property;
  switch (property) {
    case kFirstName: case kLastName: case kMiddleName: case kPrefix: case kSuffix: case kNickname:
    case kFirstNamePhonetic: case kLastNamePhonetic: case kMiddleNamePhonetic: case kOrganization:
    case kJobTitle: case kDepartment: case kNote:
      return ab_type::kString;
    case kBirthday: case kCreationDate: case kModificationDate: return ab_type::kDateTime;
    case kKind: return ab_type::kInteger;
    case kPhone: case kEmail: case kURL: case kRelatedNames: return ab_type::kMultiString;
    case kDate: return ab_type::kMultiDateTime;
    case kAddress: case kInstantMessage: case kSocialProfile: return ab_type::kMultiDictionary;
    default: return ab_type::kInvalid;
  }
}
GuestAddr ABPersonCopyLocalizedPropertyName(Environment& env, uint32_t property) {
  using namespace ab_property;
  static const std::pair<uint32_t, std::string_view> kNames[] = {
      {kFirstName, "First"},          {kLastName, "Last"},
      {kMiddleName, "Middle"},        {kPrefix, "Prefix"},
      {kSuffix, "Suffix"},            {kNickname, "Nickname"},
      {kFirstNamePhonetic, "Phonetic First Name"}, {kLastNamePhonetic, "Phonetic Last Name"},
      {kMiddleNamePhonetic, "Phonetic Middle Name"}, {kOrganization, "Company"},
      {kJobTitle, "Job Title"},       {kDepartment, "Department"},
      {kEmail, "Email"},              {kBirthday, "Birthday"},
      {kNote, "Notes"},               {kCreationDate, "Creation Date"},
      {kModificationDate, "Modification Date"}, {kAddress, "Address"},
      {kDate, "Date"},                {kKind, "Kind"},
      {kPhone, "Phone"},              {kInstantMessage, "Instant Message"},
      {kSocialProfile, "Social Profile"}, {kURL, "URL"},
      {kRelatedNames, "Related Names"},
  };
  for (const auto& [id, name] : kNames)
    if (id == property) return ns_string_from_utf8(env, name);
  return 0;
}
// This book's people and groups belong to no account source.
GuestAddr ABRecordCopySource(Environment& env, GuestAddr record) {
  ab_record_state(env, record);
  return 0;
}

// The name as shown: prefix, first, middle and last names and suffix that are set, joined by
// spaces; the organisation when none is; empty when neither is set.
std::string composite_name(Environment& env, GuestAddr record) {
  using namespace ab_property;
  std::string name;
  for (uint32_t property : {kPrefix, kFirstName, kMiddleName, kLastName, kSuffix}) {
    const std::string part = ab_record_string(env, record, property);
    if (part.empty()) continue;
    if (!name.empty()) name += ' ';
    name += part;
  }
  if (name.empty() && ab_record_state(env, record).record_type == kPersonType)
    name = ab_record_string(env, record, kOrganization);
  return name;
}
GuestAddr ABRecordCopyCompositeName(Environment& env, GuestAddr record) {
  const std::string name = composite_name(env, record);
  return name.empty() ? 0 : ns_string_from_utf8(env, name);
}

// ---- groups ----

AbPersonState& group_state(Environment& env, GuestAddr group) {
  AbPersonState& s = ab_record_state(env, group);
  if (s.record_type != kGroupType)
    env_guest_crash(env, "ABGroup function called with " + hex_text(group) + ", which is not an ABGroup");
  return s;
}
uint32_t ABGroupAddMember(Environment& env, GuestAddr group, GuestAddr person, GuestAddr) {
  if (ab_record_state(env, person).record_type != kPersonType) return 0;
  std::vector<GuestAddr>& members = group_state(env, group).members;
  if (std::find(members.begin(), members.end(), person) != members.end()) return 1;
  objc_retain(env, person);
  group_state(env, group).members.push_back(person);
  return 1;
}
uint32_t ABGroupRemoveMember(Environment& env, GuestAddr group, GuestAddr person, GuestAddr) {
  std::vector<GuestAddr>& members = group_state(env, group).members;
  auto it = std::find(members.begin(), members.end(), person);
  if (it == members.end()) return 0;
  members.erase(it);
  objc_release(env, person);
  return 1;
}
// The members in order of adding (+1); NULL for a group without members.
GuestAddr ABGroupCopyArrayOfAllMembers(Environment& env, GuestAddr group) {
  const std::vector<GuestAddr> members = group_state(env, group).members;
  return members.empty() ? 0 : new_array(env, members);
}
GuestAddr ABGroupCopyArrayOfAllMembersWithSortOrdering(Environment& env, GuestAddr group, uint32_t ordering) {
  std::vector<GuestAddr> members = group_state(env, group).members;
  if (members.empty()) return 0;
  sort_people(env, members, ordering);
  return new_array(env, members);
}

// ---- deallocation ----

void ABPerson_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> held;
  if (const AbPersonState* s = objc_host_object_get_abperson(objc_runtime(env), self)) {
    for (const auto& [property, value] : s->properties) held.push_back(value);
    held.push_back(s->image_data);
    held.insert(held.end(), s->members.begin(), s->members.end());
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
void ABAddressBook_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> held;
  if (const AbAddressBookState* s = objc_host_object_get_abaddressbook(objc_runtime(env), self)) {
    held = s->records;
    held.insert(held.end(), s->saved.begin(), s->saved.end());
    held.push_back(s->source);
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

const HostFunctionEntry kRecordFunctions[] = {
    {"_ABAddressBookCreate", host_fn<&ABAddressBookCreate>},
    {"_ABAddressBookAddRecord", host_fn<&ABAddressBookAddRecord>},
    {"_ABAddressBookRemoveRecord", host_fn<&ABAddressBookRemoveRecord>},
    {"_ABAddressBookSave", host_fn<&ABAddressBookSave>},
    {"_ABAddressBookHasUnsavedChanges", host_fn<&ABAddressBookHasUnsavedChanges>},
    {"_ABAddressBookRevert", host_fn<&ABAddressBookRevert>},
    {"_ABAddressBookRegisterExternalChangeCallback", host_fn<&ABAddressBookRegisterExternalChangeCallback>},
    {"_ABAddressBookUnregisterExternalChangeCallback", host_fn<&ABAddressBookUnregisterExternalChangeCallback>},
    {"_ABAddressBookCopyArrayOfAllPeople", host_fn<&ABAddressBookCopyArrayOfAllPeople>},
    {"_ABAddressBookCopyArrayOfAllPeopleInSource", host_fn<&ABAddressBookCopyArrayOfAllPeopleInSource>},
    {"_ABAddressBookCopyArrayOfAllPeopleInSourceWithSortOrdering",
     host_fn<&ABAddressBookCopyArrayOfAllPeopleInSourceWithSortOrdering>},
    {"_ABAddressBookGetPersonCount", host_fn<&ABAddressBookGetPersonCount>},
    {"_ABAddressBookGetPersonWithRecordID", host_fn<&ABAddressBookGetRecordWithRecordID<kPersonType>>},
    {"_ABAddressBookCopyArrayOfAllGroups", host_fn<&ABAddressBookCopyArrayOfAllGroups>},
    {"_ABAddressBookGetGroupCount", host_fn<&ABAddressBookGetGroupCount>},
    {"_ABAddressBookGetGroupWithRecordID", host_fn<&ABAddressBookGetRecordWithRecordID<kGroupType>>},
    {"_ABAddressBookCopyPeopleWithName", host_fn<&ABAddressBookCopyPeopleWithName>},
    {"_ABAddressBookCopyDefaultSource", host_fn<&ABAddressBookCopyDefaultSource>},
    {"_ABAddressBookCopyArrayOfAllSources", host_fn<&ABAddressBookCopyArrayOfAllSources>},
    {"_ABAddressBookGetSourceWithRecordID", host_fn<&ABAddressBookGetSourceWithRecordID>},
    {"_ABAddressBookCopyLocalizedLabel", host_fn<&ABAddressBookCopyLocalizedLabel>},
    {"_ABRecordGetRecordID", host_fn<&ABRecordGetRecordID>},
    {"_ABRecordGetRecordType", host_fn<&ABRecordGetRecordType>},
    {"_ABRecordCopyValue", host_fn<&ABRecordCopyValue>},
    {"_ABRecordSetValue", host_fn<&ABRecordSetValue>},
    {"_ABRecordRemoveValue", host_fn<&ABRecordRemoveValue>},
    {"_ABRecordCopyCompositeName", host_fn<&ABRecordCopyCompositeName>},
    {"_ABPersonCreate", host_fn<&ABPersonCreate>},
    {"_ABPersonCreateInSource", host_fn<&ABPersonCreateInSource>},
    {"_ABPersonCopySource", host_fn<&ABRecordCopySource>},
    {"_ABGroupCopySource", host_fn<&ABRecordCopySource>},
    {"_ABGroupCreateInSource", host_fn<&ABGroupCreateInSource>},
    {"_ABAddressBookCopyArrayOfAllGroupsInSource", host_fn<&ABAddressBookCopyArrayOfAllGroupsInSource>},
    {"_ABPersonCopyArrayOfAllLinkedPeople", host_fn<&ABPersonCopyArrayOfAllLinkedPeople>},
    {"_ABPersonCopyImageData", host_fn<&ABPersonCopyImageData>},
    {"_ABPersonCopyImageDataWithFormat", host_fn<&ABPersonCopyImageDataWithFormat>},
    {"_ABPersonHasImageData", host_fn<&ABPersonHasImageData>},
    {"_ABPersonSetImageData", host_fn<&ABPersonSetImageData>},
    {"_ABPersonRemoveImageData", host_fn<&ABPersonRemoveImageData>},
    {"_ABPersonComparePeopleByName", host_fn<&ABPersonComparePeopleByName>},
    {"_ABPersonGetSortOrdering", host_fn<&ABPersonGetSortOrdering>, HostCallKind::leaf},
    {"_ABPersonGetCompositeNameFormat", host_fn<&ABPersonGetCompositeNameFormat>, HostCallKind::leaf},
    {"_ABPersonGetTypeOfProperty", host_fn<&ABPersonGetTypeOfProperty>, HostCallKind::leaf},
    {"_ABPersonCopyLocalizedPropertyName", host_fn<&ABPersonCopyLocalizedPropertyName>},
    {"_ABGroupCreate", host_fn<&ABGroupCreate>},
    {"_ABGroupAddMember", host_fn<&ABGroupAddMember>},
    {"_ABGroupRemoveMember", host_fn<&ABGroupRemoveMember>},
    {"_ABGroupCopyArrayOfAllMembers", host_fn<&ABGroupCopyArrayOfAllMembers>},
    {"_ABGroupCopyArrayOfAllMembersWithSortOrdering", host_fn<&ABGroupCopyArrayOfAllMembersWithSortOrdering>},
};

template <uint32_t V>
GuestAddr build_property(Environment& env) {
  GuestAddr cell = mem_static_alloc(env, 4);
  env_memory(env).write_u32(cell, V);
  return cell;
}
constexpr StringConstant kLabels[] = {
    {"_kABWorkLabel", "_$!<Work>!$_"},
    {"_kABHomeLabel", "_$!<Home>!$_"},
    {"_kABOtherLabel", "_$!<Other>!$_"},
    {"_kABPersonPhoneMobileLabel", "_$!<Mobile>!$_"},
    {"_kABPersonPhoneIPhoneLabel", "iPhone"},
    {"_kABPersonPhoneMainLabel", "_$!<Main>!$_"},
    {"_kABPersonPhoneHomeFAXLabel", "_$!<HomeFAX>!$_"},
    {"_kABPersonPhoneWorkFAXLabel", "_$!<WorkFAX>!$_"},
    {"_kABPersonPhonePagerLabel", "_$!<Pager>!$_"},
    {"_kABPersonHomePageLabel", "_$!<HomePage>!$_"},
    {"_kABPersonAnniversaryLabel", "_$!<Anniversary>!$_"},
    {"_kABPersonFatherLabel", "_$!<Father>!$_"},
    {"_kABPersonMotherLabel", "_$!<Mother>!$_"},
    {"_kABPersonParentLabel", "_$!<Parent>!$_"},
    {"_kABPersonBrotherLabel", "_$!<Brother>!$_"},
    {"_kABPersonSisterLabel", "_$!<Sister>!$_"},
    {"_kABPersonChildLabel", "_$!<Child>!$_"},
    {"_kABPersonFriendLabel", "_$!<Friend>!$_"},
    {"_kABPersonSpouseLabel", "_$!<Spouse>!$_"},
    {"_kABPersonPartnerLabel", "_$!<Partner>!$_"},
    {"_kABPersonAssistantLabel", "_$!<Assistant>!$_"},
    {"_kABPersonManagerLabel", "_$!<Manager>!$_"},
    // The keys of an address's dictionary.
    {"_kABPersonAddressStreetKey", "Street"},
    {"_kABPersonAddressCityKey", "City"},
    {"_kABPersonAddressStateKey", "State"},
    {"_kABPersonAddressZIPKey", "ZIP"},
    {"_kABPersonAddressCountryKey", "Country"},
    {"_kABPersonAddressCountryCodeKey", "CountryCode"},
    // An instant-message address's dictionary and its services.
    {"_kABPersonInstantMessageServiceKey", "service"},
    {"_kABPersonInstantMessageUsernameKey", "username"},
    {"_kABPersonInstantMessageServiceYahoo", "Yahoo"},
    {"_kABPersonInstantMessageServiceJabber", "Jabber"},
    {"_kABPersonInstantMessageServiceMSN", "MSN"},
    {"_kABPersonInstantMessageServiceICQ", "ICQ"},
    {"_kABPersonInstantMessageServiceAIM", "AIM"},
    {"_kABPersonInstantMessageServiceFacebook", "Facebook"},
    {"_kABPersonInstantMessageServiceGaduGadu", "GaduGadu"},
    {"_kABPersonInstantMessageServiceGoogleTalk", "GoogleTalk"},
    {"_kABPersonInstantMessageServiceQQ", "QQ"},
    {"_kABPersonInstantMessageServiceSkype", "Skype"},
    // A social profile's dictionary and its services.
    {"_kABPersonSocialProfileURLKey", "url"},
    {"_kABPersonSocialProfileServiceKey", "service"},
    {"_kABPersonSocialProfileUsernameKey", "username"},
    {"_kABPersonSocialProfileUserIdentifierKey", "identifier"},
    {"_kABPersonSocialProfileServiceTwitter", "twitter"},
    {"_kABPersonSocialProfileServiceGameCenter", "gamecenter"},
    {"_kABPersonSocialProfileServiceFacebook", "facebook"},
    {"_kABPersonSocialProfileServiceMyspace", "myspace"},
    {"_kABPersonSocialProfileServiceLinkedIn", "linkedin"},
    {"_kABPersonSocialProfileServiceFlickr", "flickr"},
    {"_ABAddressBookErrorDomain", "ABAddressBookErrorDomain"},
};
// kABPersonKindPerson and kABPersonKindOrganization: numbers that live as long as the process.
template <int64_t V>
GuestAddr build_kind(Environment& env) {
  GuestAddr number = objc_retain(env, ns_number_new_autoreleased(env, NumberValue::of_int(V)));
  objc_make_permanent(env, number);
  GuestAddr cell = mem_static_alloc(env, 4);
  env_memory(env).write_u32(cell, number);
  return cell;
}
constexpr auto kLabelSymbols = string_constant_symbols<kLabels>();
const std::vector<DataSymbolEntry> kAddressbookDataSymbols = [] {
  using namespace ab_property;
  std::vector<DataSymbolEntry> all = {
      {"_kABPersonFirstNameProperty", &build_property<kFirstName>},
      {"_kABPersonLastNameProperty", &build_property<kLastName>},
      {"_kABPersonMiddleNameProperty", &build_property<kMiddleName>},
      {"_kABPersonPrefixProperty", &build_property<kPrefix>},
      {"_kABPersonSuffixProperty", &build_property<kSuffix>},
      {"_kABPersonNicknameProperty", &build_property<kNickname>},
      {"_kABPersonFirstNamePhoneticProperty", &build_property<kFirstNamePhonetic>},
      {"_kABPersonLastNamePhoneticProperty", &build_property<kLastNamePhonetic>},
      {"_kABPersonMiddleNamePhoneticProperty", &build_property<kMiddleNamePhonetic>},
      {"_kABPersonOrganizationProperty", &build_property<kOrganization>},
      {"_kABPersonJobTitleProperty", &build_property<kJobTitle>},
      {"_kABPersonDepartmentProperty", &build_property<kDepartment>},
      {"_kABPersonEmailProperty", &build_property<kEmail>},
      {"_kABPersonBirthdayProperty", &build_property<kBirthday>},
      {"_kABPersonNoteProperty", &build_property<kNote>},
      {"_kABPersonCreationDateProperty", &build_property<kCreationDate>},
      {"_kABPersonModificationDateProperty", &build_property<kModificationDate>},
      {"_kABPersonAddressProperty", &build_property<kAddress>},
      {"_kABPersonDateProperty", &build_property<kDate>},
      {"_kABPersonKindProperty", &build_property<kKind>},
      {"_kABPersonPhoneProperty", &build_property<kPhone>},
      {"_kABPersonInstantMessageProperty", &build_property<kInstantMessage>},
      {"_kABPersonSocialProfileProperty", &build_property<kSocialProfile>},
      {"_kABPersonURLProperty", &build_property<kURL>},
      {"_kABPersonRelatedNamesProperty", &build_property<kRelatedNames>},
      {"_kABGroupNameProperty", &build_property<kGroupName>},
      {"_kABSourceNameProperty", &build_property<kSourceName>},
      {"_kABSourceTypeProperty", &build_property<kSourceType>},
      {"_kABPersonKindPerson", &build_kind<0>},
      {"_kABPersonKindOrganization", &build_kind<1>},
  };
  all.insert(all.end(), kLabelSymbols.begin(), kLabelSymbols.end());
  return all;
}();

const HostMethod kPersonMethods[] = {{"dealloc", host_fn<&ABPerson_dealloc>}};
const HostMethod kBookMethods[] = {{"dealloc", host_fn<&ABAddressBook_dealloc>}};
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
    {"ABAddressBook", {}, kBookMethods, "NSObject"},
    {"ABPerson", {}, kPersonMethods, "NSObject"},
    {"ABGroup", {}, kPersonMethods, "NSObject"},
    {"ABSource", {}, kPersonMethods, "NSObject"},
    {"ABMultiValue", {}, kMultiValueMethods, "NSObject"},
    {"ABPeoplePickerNavigationController", {}, kPickerMethods, "UINavigationController"},
};

}  // namespace

std::span<const HostFunctionEntry> addressbook_functions() {
  static const std::vector<HostFunctionEntry> kAll = [] {
    std::vector<HostFunctionEntry> all(std::begin(kRecordFunctions), std::end(kRecordFunctions));
    for (auto part : {ab_multi_value_functions(), ab_vcard_functions()}) all.insert(all.end(), part.begin(), part.end());
    return all;
  }();
  return kAll;
}
std::span<const DataSymbolEntry> addressbook_data_symbols() { return kAddressbookDataSymbols; }
std::span<const HostClassDescriptor> addressbook_classes() { return kAddressbookClasses; }

}  // namespace vh

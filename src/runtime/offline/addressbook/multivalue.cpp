// ABMultiValue: an ordered list of (label, value) entries of one property type, each with an
// identifier that stays with its entry while others are inserted or removed.
#include <algorithm>
#include <string>
#include <utility>

#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/equality.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/offline/addressbook/addressbook_internal.h"

namespace vh {

// Keeps label and value lists for the guest and answers its calls for adding, removing, replacing
// and looking up entries. The state hangs on the guest object and is fetched by this lookup in
// every operation, so a wrong object stops the guest before a list is touched. Additions from the
// guest and from host code both go through insert_entry, which takes the references and hands out
// the identifier. Removal and replacement release what they drop. Changing calls answer 0 for a
// bad index, while the indexed getters raise NSRangeException.
AbMultiValueState& ab_multi_value_state(Environment& env, GuestAddr mv) {
  if (AbMultiValueState* s = objc_host_object_get_abmultivalue(objc_runtime(env), mv)) return *s;
  env_guest_crash(env, "ABMultiValue function called with " + hex_text(mv) + ", which is not an ABMultiValue");
}

// Allocates the guest object and then attaches an empty state whose identifiers start at 0. Until
// the state is attached, ab_multi_value_state would treat the object as a fatal error.
GuestAddr ab_multi_value_create(Environment& env, uint32_t property_type) {
  GuestAddr mv = objc_alloc_instance(env, objc_class_by_name(env, "ABMultiValue"));
  objc_host_object_insert_abmultivalue(objc_runtime(env), mv, {{}, property_type, 0});
  return mv;
}

namespace {

// Inserts (label, value), both retained first, at the index; the new entry's identifier.
int32_t insert_entry(Environment& env, GuestAddr mv, GuestAddr value, GuestAddr label, size_t index) {
  objc_retain(env, value);
  objc_retain(env, label);
  // Looked up after the two retains, so no other call runs between taking this reference and
  // changing the list.
  AbMultiValueState& s = ab_multi_value_state(env, mv);
  // The counter moves on with every insertion and removal never turns it back. After two additions
  // (0 and 1), removing the first and adding another leaves identifiers 1 and 2, at indexes 0 and
  // 1.
  const int32_t identifier = s.next_identifier++;
  // The index is cut down to the list's size, which lets callers pass SIZE_MAX to append: with two
  // entries, min(SIZE_MAX, 2) is 2, the end.
  s.entries.insert(s.entries.begin() + std::ptrdiff_t(std::min(index, s.entries.size())), {label, value, identifier});
  return identifier;
}
// The out pointer is optional; with 0 the identifier is simply not reported.
void write_identifier(Environment& env, GuestAddr out, int32_t identifier) {
  if (out) env_memory(env).write_u32(out, uint32_t(identifier));
}

GuestAddr ABMultiValueCreateMutable(Environment& env, uint32_t property_type) {
  return ab_multi_value_create(env, property_type);
}
// The copy keeps the entries' identifiers and goes on counting where the original stands.
GuestAddr ABMultiValueCreateMutableCopy(Environment& env, GuestAddr mv) {
  // A copy of the whole state, so later changes to either list leave the other alone. The objects
  // themselves are shared, which is why each label and value is retained once more for the second
  // list. With identifiers 0 and 2 and the counter at 3, the next entry added to the copy gets 3.
  const AbMultiValueState original = ab_multi_value_state(env, mv);
  for (const AbMultiValueEntry& e : original.entries) {
    objc_retain(env, e.label);
    objc_retain(env, e.value);
  }
  GuestAddr copy = objc_alloc_instance(env, objc_class_by_name(env, "ABMultiValue"));
  objc_host_object_insert_abmultivalue(objc_runtime(env), copy, original);
  return copy;
}
uint32_t ABMultiValueAddValueAndLabel(Environment& env, GuestAddr mv, GuestAddr value, GuestAddr label,
                                      GuestAddr out_identifier) {
  write_identifier(env, out_identifier, insert_entry(env, mv, value, label, SIZE_MAX));
  return 1;
}
uint32_t ABMultiValueInsertValueAndLabelAtIndex(Environment& env, GuestAddr mv, GuestAddr value, GuestAddr label,
                                                uint32_t index, GuestAddr out_identifier) {
  // An index equal to the count is allowed and appends: with three entries, 3 is accepted and 4
  // refused. The test comes before insert_entry, because that would clamp a bad index instead of
  // refusing it, and a refused call retains nothing and leaves the out identifier unwritten.
  if (index > ab_multi_value_state(env, mv).entries.size()) return 0;
  write_identifier(env, out_identifier, insert_entry(env, mv, value, label, index));
  return 1;
}
uint32_t ABMultiValueRemoveValueAndLabelAtIndex(Environment& env, GuestAddr mv, uint32_t index) {
  AbMultiValueState& s = ab_multi_value_state(env, mv);
  if (index >= s.entries.size()) return 0;
  // Taken out by value, since the erase destroys the entry while its two references still have to
  // be released.
  const AbMultiValueEntry gone = s.entries[index];
  s.entries.erase(s.entries.begin() + index);
  // Released after the erase, so the list no longer names these objects if this was their last
  // reference. Later entries have moved down one index but keep their identifiers.
  objc_release(env, gone.label);
  objc_release(env, gone.value);
  return 1;
}
// Replaces the label or the value of the entry at the index; false past the end.
template <GuestAddr AbMultiValueEntry::*Field>
uint32_t replace_at(Environment& env, GuestAddr mv, GuestAddr object, uint32_t index) {
  if (index >= ab_multi_value_state(env, mv).entries.size()) return 0;
  // The new object is retained before the old one is released. If both are the same object, the
  // other order could drop its last reference while the entry still points to it.
  objc_retain(env, object);
  // Swaps just the field chosen by the template argument, so the entry keeps its identifier and
  // its other field.
  GuestAddr old = std::exchange(ab_multi_value_state(env, mv).entries[index].*Field, object);
  objc_release(env, old);
  return 1;
}
uint32_t ABMultiValueReplaceValueAtIndex(Environment& env, GuestAddr mv, GuestAddr value, uint32_t index) {
  return replace_at<&AbMultiValueEntry::value>(env, mv, value, index);
}
uint32_t ABMultiValueReplaceLabelAtIndex(Environment& env, GuestAddr mv, GuestAddr label, uint32_t index) {
  return replace_at<&AbMultiValueEntry::label>(env, mv, label, index);
}

uint32_t ABMultiValueGetCount(Environment& env, GuestAddr mv) {
  return uint32_t(ab_multi_value_state(env, mv).entries.size());
}
uint32_t ABMultiValueGetPropertyType(Environment& env, GuestAddr mv) {
  return ab_multi_value_state(env, mv).property_type;
}
// The reference points into the entry vector and holds only until the list next changes, so
// callers read their field from it at once. The function name is used for the exception text.
const AbMultiValueEntry& entry_at(Environment& env, GuestAddr mv, uint32_t index, std::string_view function) {
  const auto& entries = ab_multi_value_state(env, mv).entries;
  if (index >= entries.size())
    objc_raise_exception(env, "NSRangeException",
                         std::string(function) + ": index " + std::to_string(index) + " out of range");
  return entries[index];
}
// "Copy" here means a further reference to the same object, which the caller must release; the
// value is not duplicated.
GuestAddr ABMultiValueCopyValueAtIndex(Environment& env, GuestAddr mv, uint32_t index) {
  return objc_retain(env, entry_at(env, mv, index, "ABMultiValueCopyValueAtIndex").value);
}
GuestAddr ABMultiValueCopyLabelAtIndex(Environment& env, GuestAddr mv, uint32_t index) {
  return objc_retain(env, entry_at(env, mv, index, "ABMultiValueCopyLabelAtIndex").label);
}
int32_t ABMultiValueGetIdentifierAtIndex(Environment& env, GuestAddr mv, uint32_t index) {
  return entry_at(env, mv, index, "ABMultiValueGetIdentifierAtIndex").identifier;
}
// A linear search, since removals and insertions break any fixed relation between index and
// identifier. Identifiers do not repeat within a list, so the first match is the sole one; -1 also
// covers an entry that has been removed.
int32_t ABMultiValueGetIndexForIdentifier(Environment& env, GuestAddr mv, int32_t identifier) {
  const auto& entries = ab_multi_value_state(env, mv).entries;
  for (size_t i = 0; i < entries.size(); i++)
    if (entries[i].identifier == identifier) return int32_t(i);
  return -1;
}
// The first entry whose value is equal to the argument (isEqual:); -1 when none is.
int32_t ABMultiValueGetFirstIndexOfValue(Environment& env, GuestAddr mv, GuestAddr value) {
  // The values are gathered first, so the loop does not walk the live entry vector while
  // ns_object_is_equal runs.
  std::vector<GuestAddr> values;
  for (const AbMultiValueEntry& e : ab_multi_value_state(env, mv).entries) values.push_back(e.value);
  // Identical addresses match without a call, which also lets a NULL argument find a NULL value.
  // ns_object_is_equal is reached only when both sides are non-NULL.
  for (size_t i = 0; i < values.size(); i++)
    if (values[i] == value || (values[i] && value && ns_object_is_equal(env, value, values[i]))) return int32_t(i);
  return -1;
}
// The values in order (+1); NULL for a multi-value without entries. NULL values are left out.
GuestAddr ABMultiValueCopyArrayOfAllValues(Environment& env, GuestAddr mv) {
  std::vector<GuestAddr> values;
  for (const AbMultiValueEntry& e : ab_multi_value_state(env, mv).entries)
    if (e.value) values.push_back(e.value);
  // Tests the entries and not the gathered values: a list holding nothing but NULL values gives an
  // empty array, not NULL.
  if (ab_multi_value_state(env, mv).entries.empty()) return 0;
  return ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), values);
}

// Ties each symbol name to its handler; a function added above can be found through
// ab_multi_value_functions only once it has a row here.
const HostFunctionEntry kMultiValueFunctions[] = {
    {"_ABMultiValueCreateMutable", host_fn<&ABMultiValueCreateMutable>},
    {"_ABMultiValueCreateMutableCopy", host_fn<&ABMultiValueCreateMutableCopy>},
    {"_ABMultiValueAddValueAndLabel", host_fn<&ABMultiValueAddValueAndLabel>},
    {"_ABMultiValueInsertValueAndLabelAtIndex", host_fn<&ABMultiValueInsertValueAndLabelAtIndex>},
    {"_ABMultiValueRemoveValueAndLabelAtIndex", host_fn<&ABMultiValueRemoveValueAndLabelAtIndex>},
    {"_ABMultiValueReplaceValueAtIndex", host_fn<&ABMultiValueReplaceValueAtIndex>},
    {"_ABMultiValueReplaceLabelAtIndex", host_fn<&ABMultiValueReplaceLabelAtIndex>},
    {"_ABMultiValueGetCount", host_fn<&ABMultiValueGetCount>},
    {"_ABMultiValueGetPropertyType", host_fn<&ABMultiValueGetPropertyType>},
    {"_ABMultiValueCopyValueAtIndex", host_fn<&ABMultiValueCopyValueAtIndex>},
    {"_ABMultiValueCopyLabelAtIndex", host_fn<&ABMultiValueCopyLabelAtIndex>},
    {"_ABMultiValueGetIdentifierAtIndex", host_fn<&ABMultiValueGetIdentifierAtIndex>},
    {"_ABMultiValueGetIndexForIdentifier", host_fn<&ABMultiValueGetIndexForIdentifier>},
    {"_ABMultiValueGetFirstIndexOfValue", host_fn<&ABMultiValueGetFirstIndexOfValue>},
    {"_ABMultiValueCopyArrayOfAllValues", host_fn<&ABMultiValueCopyArrayOfAllValues>},
};

}  // namespace

// The host-side way to append, with the same retains as the guest's call. The caller keeps its own
// references and must still release them, as read_person does.
int32_t ab_multi_value_append(Environment& env, GuestAddr mv, GuestAddr value, GuestAddr label) {
  return insert_entry(env, mv, value, label, SIZE_MAX);
}

std::span<const HostFunctionEntry> ab_multi_value_functions() { return kMultiValueFunctions; }

}  // namespace vh

// NSMutableAttributedString: every edit works on a copy of the contents and installs the result
// in one piece; text edits splice units and ids, attribute edits map each distinct dictionary of
// the range once. Its mutableString views are mutable strings whose every edit is sent to the
// attributed string as the one replaceCharactersInRange:withString: it amounts to, so the
// attributes follow that method's rules; the view's own text is the attributed string's, laid
// into it whenever the attributed string changes.
#include <algorithm>
#include <functional>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/foundation/attributed.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/range.h"
#include "runtime/core/env.h"
#include "runtime/core/pending_frees.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_search.h"
#include "runtime/foundation/string_text.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// Replaces the units location .. location + length - 1 with the new units and ids.
void replace_range(Environment& env, GuestAddr obj, uint32_t location, uint32_t length, std::u16string_view units,
                   std::span<const GuestAddr> ids, std::string_view method) {
  // The check comes first because the rest relies on it: with the range inside the n units, n -
  // length cannot go below zero and the iterators further down stay in bounds.
  const uint32_t n = ns_attributed_string_check_range(env, obj, location, length, method);
  // The sum is 64-bit, so a huge insertion cannot wrap to a small size, and it is tested before
  // the contents are copied. With n = 10, length = 4 and 6 new units, it asks for 12.
  ns_attributed_string_check_size(env, uint64_t(n) - length + units.size());
  NsAttributedStringState c = ns_attributed_string_contents(env, obj);
  // Text and ids get the same splice, which keeps one id per unit as long as the caller passes as
  // many ids as units. Replacing 3 units at location 2 of "abcdef" with "X" leaves "abXf" and four
  // ids.
  c.text.replace(location, length, units);
  auto at = c.attributes.begin() + location;
  // erase returns the position after the removed ids. The earlier iterator is no longer valid, so
  // the insertion has to use the returned one.
  at = c.attributes.erase(at, at + length);
  c.attributes.insert(at, ids.begin(), ids.end());
  // The ids in c are plain copies without a retain of their own; the install takes the retains, so
  // the caller keeps whatever reference it holds on the ids it passed.
  ns_attributed_string_set_contents(env, obj, std::move(c.text), std::move(c.attributes));
}

// The dictionary of every unit of the range becomes transform(dictionary), which returns +1; each
// distinct old id is transformed once and its units share the result.
void map_attributes(Environment& env, GuestAddr obj, uint32_t location, uint32_t length, std::string_view method,
                    const std::function<GuestAddr(GuestAddr)>& transform) {
  // Raises before any transform runs, and guarantees that location + length in the loop below
  // neither wraps nor passes the end of the ids.
  ns_attributed_string_check_range(env, obj, location, length, method);
  NsAttributedStringState c = ns_attributed_string_contents(env, obj);
  // Holds one +1 result per distinct old id until the contents are installed. For ids A A B A,
  // transform runs for A and for B, and the last A finds its result here.
  std::vector<std::pair<GuestAddr, GuestAddr>> memo;  // (old id, new id), in order of first appearance
  GuestAddr last_old = 0, last_new = 0;
  // A separate flag is needed because 0 is a possible id, so last_old == 0 cannot stand for
  // "nothing seen yet".
  bool have_last = false;
  for (uint32_t i = location; i < location + length; i++) {
    GuestAddr old = c.attributes[i];
    // Neighbouring units with the same id skip the search, so the memo is consulted only where the
    // id changes.
    if (!have_last || old != last_old) {
      auto found = std::find_if(memo.begin(), memo.end(), [&](const auto& p) { return p.first == old; });
      if (found == memo.end()) {
        memo.emplace_back(old, transform(old));
        found = memo.end() - 1;
      }
      last_old = old, last_new = found->second, have_last = true;
    }
    c.attributes[i] = last_new;
  }
  // Install before releasing: the install retains the new ids once per unit, and only then can the
  // +1 from transform be dropped. The other order could free a dictionary that is about to be
  // stored.
  ns_attributed_string_set_contents(env, obj, std::move(c.text), std::move(c.attributes));
  for (const auto& [old, made] : memo) objc_release(env, made);
}

// New text takes one dictionary for all its units: that of the first replaced unit, or for an
// insertion that of the unit before it, or at location 0 that of the first unit. With ids A A B,
// replacing the last unit gives B, inserting at 2 gives A. A nil string counts as empty, so the
// call deletes.
void NSMutableAttributedString_replaceCharacters_withString(Environment& env, GuestAddr self, GuestAddr, NsRange r,
                                                            GuestAddr string) {
  constexpr std::string_view kMethod = "replaceCharactersInRange:withString:";
  // The text first: an app's string subclass may run code that edits the receiver.
  std::u16string units = string ? *ns_string_units(env, string) : std::u16string();
  // Checked here as well as in replace_range, because the ids are indexed by location before that
  // call.
  const uint32_t n = ns_attributed_string_check_range(env, self, r.location, r.length, kMethod);
  // made owns a reference only when a new dictionary is created below; inherited is borrowed from
  // the receiver, which keeps it alive until the new contents are installed.
  GuestAddr made = 0;
  GuestAddr inherited = 0;
  if (!units.empty()) {
    const std::vector<GuestAddr> current = ns_attributed_string_contents(env, self).attributes;
    if (r.length > 0 && r.location < n) inherited = current[r.location];
    else if (r.location > 0 && r.location <= n) inherited = current[r.location - 1];
    else if (r.location == 0 && n > 0) inherited = current[0];
    // Reached with no id when the receiver is empty or the chosen unit has id 0. The new units
    // then share one empty dictionary instead of holding nil.
    if (!inherited) inherited = made = ns_dictionary_from_pairs(env, {});
  }
  std::vector<GuestAddr> ids(units.size(), inherited);
  replace_range(env, self, r.location, r.length, units, ids, kMethod);
  // Drops the creation reference after replace_range has stored the ids, as each unit now holds
  // its own retain.
  objc_release(env, made);
}
void replace_with_contents_of(Environment& env, GuestAddr self, uint32_t location, uint32_t length, GuestAddr other,
                              std::string_view method) {
  // Working from a copy lets other be the receiver itself: appending "ab" to itself inserts the
  // copied "ab" and gives "abab". An object without contents yields an empty copy, so the range is
  // just deleted.
  NsAttributedStringState c = ns_attributed_string_contents(env, other);
  replace_range(env, self, location, length, c.text, c.attributes, method);
}
void NSMutableAttributedString_replaceCharacters_withAttributedString(Environment& env, GuestAddr self, GuestAddr,
                                                                      NsRange r, GuestAddr other) {
  replace_with_contents_of(env, self, r.location, r.length, other, "replaceCharactersInRange:withAttributedString:");
}
void NSMutableAttributedString_insertAttributedString(Environment& env, GuestAddr self, GuestAddr, GuestAddr other,
                                                      uint32_t index) {
  replace_with_contents_of(env, self, index, 0, other, "insertAttributedString:atIndex:");
}
void NSMutableAttributedString_appendAttributedString(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // The end of the text is a valid location for a zero-length range, so appending is an insertion
  // at n.
  const uint32_t n = uint32_t(ns_attributed_string_contents(env, self).text.size());
  replace_with_contents_of(env, self, n, 0, other, "appendAttributedString:");
}
void NSMutableAttributedString_deleteCharactersInRange(Environment& env, GuestAddr self, GuestAddr, NsRange r) {
  replace_range(env, self, r.location, r.length, {}, {}, "deleteCharactersInRange:");
}
void NSMutableAttributedString_setAttributedString(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // The copy also makes passing the receiver itself harmless, since the install retains the new
  // ids before it releases the same old ones.
  NsAttributedStringState c = ns_attributed_string_contents(env, other);
  ns_attributed_string_set_contents(env, self, std::move(c.text), std::move(c.attributes));
}

void NSMutableAttributedString_setAttributes(Environment& env, GuestAddr self, GuestAddr, GuestAddr dict, NsRange r) {
  // The old dictionary is ignored, yet the transform still runs once per distinct old id, so a
  // range with two dictionaries ends up with two separate results. Both branches return +1, as
  // map_attributes requires; a nil dict gives an empty dictionary.
  map_attributes(env, self, r.location, r.length, "setAttributes:range:", [&](GuestAddr) {
    return dict ? objc_send_named(env, dict, "copy") : ns_dictionary_from_pairs(env, {});
  });
}
void NSMutableAttributedString_addAttribute(Environment& env, GuestAddr self, GuestAddr, GuestAddr name,
                                            GuestAddr value, NsRange r) {
  // Raised ahead of map_attributes, so the receiver is left unchanged.
  if (!value)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "NSConcreteMutableAttributedString addAttribute:value:range:: nil value");
  // The change is made on a mutable copy because the old dictionary may be shared with units
  // outside the range or with other strings. Other keys stay, and an existing value for name is
  // replaced.
  map_attributes(env, self, r.location, r.length, "addAttribute:value:range:", [&](GuestAddr d) {
    GuestAddr m = objc_send_named(env, d, "mutableCopy");
    objc_send_named(env, m, "setObject:forKey:", {value, name});
    return m;
  });
}
void NSMutableAttributedString_addAttributes(Environment& env, GuestAddr self, GuestAddr, GuestAddr dict, NsRange r) {
  // Entries of dict win over existing ones with the same key. With a nil dict the units still
  // receive new copies, with equal entries.
  map_attributes(env, self, r.location, r.length, "addAttributes:range:", [&](GuestAddr d) {
    GuestAddr m = objc_send_named(env, d, "mutableCopy");
    if (dict) objc_send_named(env, m, "addEntriesFromDictionary:", {dict});
    return m;
  });
}
void NSMutableAttributedString_removeAttribute(Environment& env, GuestAddr self, GuestAddr, GuestAddr name,
                                               NsRange r) {
  map_attributes(env, self, r.location, r.length, "removeAttribute:range:", [&](GuestAddr d) {
    GuestAddr m = objc_send_named(env, d, "mutableCopy");
    objc_send_named(env, m, "removeObjectForKey:", {name});
    return m;
  });
}

// ---- the mutableString views

constexpr std::string_view kViewClass = "NSMutableAttributedStringText";

AttributedStringViews& views(Environment& env) { return env_state<AttributedStringViews>(env); }

// Each call makes a new view. The view retains the attributed string, while the maps hold bare
// addresses of both, so there is no retain cycle; View_dealloc must take the entries out again.
GuestAddr NSMutableAttributedString_mutableString(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr view = objc_alloc_instance(env, objc_class_by_name(env, kViewClass));
  ns_string_replace_text(env, view, ns_text_from_units(ns_attributed_string_contents(env, self).text));
  // Keeps the attributed string alive for as long as the view can send edits to it. The matching
  // release is the last step of View_dealloc.
  objc_retain(env, self);
  views(env).views_of[self].push_back(view);
  views(env).owner_of[view] = self;
  return objc_autorelease(env, view);
}

// Gives 0 for an address that is not a registered view.
GuestAddr owner_of(Environment& env, GuestAddr view) {
  auto& owners = views(env).owner_of;
  auto it = owners.find(view);
  return it == owners.end() ? 0 : it->second;
}
// Counted in UTF-16 units, the same measure the attributed string's ranges use.
uint32_t view_length(Environment& env, GuestAddr view) { return uint32_t(ns_string_units(env, view)->size()); }
// The one edit: the attributed string's replaceCharactersInRange:withString:, sent to it, with its
// range checked first, as that method checks it.
void replace_in_owner(Environment& env, GuestAddr view, uint32_t location, uint32_t length, GuestAddr text) {
  // The view's text is not touched here. Appending "x" to a view of "ab" sends range (2, 0) to the
  // owner; once its contents are "abx", ns_attributed_string_update_views writes that text to the
  // views. Sending a message, not calling the function, lets a subclass's override take part.
  const GuestAddr owner = owner_of(env, view);
  ns_attributed_string_check_range(env, owner, location, length, "replaceCharactersInRange:withString:");
  objc_send_named(env, owner, "replaceCharactersInRange:withString:", {location, length, text});
}

void View_replaceCharactersInRange(Environment& env, GuestAddr self, GuestAddr, NsRange r, GuestAddr text) {
  replace_in_owner(env, self, r.location, r.length, text);
}
void View_appendString(Environment& env, GuestAddr self, GuestAddr, GuestAddr text) {
  replace_in_owner(env, self, view_length(env, self), 0, text);
}
void View_appendFormat(Environment& env, GuestAddr self, GuestAddr, GuestAddr format, GuestVarArgs args) {
  // The text is formatted before the length is read, so the insertion point is the end of the text
  // as it stands at the time of the edit.
  GuestAddr text = ns_string_new_autoreleased(env, ns_string_format(env, format, args));
  replace_in_owner(env, self, view_length(env, self), 0, text);
}
void View_setString(Environment& env, GuestAddr self, GuestAddr, GuestAddr text) {
  replace_in_owner(env, self, 0, view_length(env, self), text);
}
void View_insertString(Environment& env, GuestAddr self, GuestAddr, GuestAddr text, uint32_t index) {
  replace_in_owner(env, self, index, 0, text);
}
void View_deleteCharactersInRange(Environment& env, GuestAddr self, GuestAddr, NsRange r) {
  // The text argument 0 is a nil string, which the owner's method treats as empty, making this a
  // plain deletion.
  replace_in_owner(env, self, r.location, r.length, 0);
}
// Each occurrence is one replacement, the last first, so the earlier ones keep their places.
uint32_t View_replaceOccurrences(Environment& env, GuestAddr self, GuestAddr, GuestAddr target, GuestAddr replacement,
                                 uint32_t options, NsRange range) {
  auto units = ns_string_units(env, self);
  // Read once before the edits, since each edit rewrites the view's text and target could be the
  // view itself.
  const auto target_length = uint32_t(ns_string_units(env, target)->size());
  // Used only to find the matches and their count; the edits themselves go through the owner
  // below.
  NsUnitsReplaced r = ns_units_replace_in_range(*units, *ns_string_units(env, target),
                                                *ns_string_units(env, replacement), options, range.location,
                                                range.length);
  // Replacing "-" with "++" in "a-b-c" finds 1 and 3. Editing 3 first gives "a-b++c", and 1 still
  // points at the first dash; going forward, the second dash would have moved to 4.
  for (auto it = r.at.rbegin(); it != r.at.rend(); ++it) replace_in_owner(env, self, *it, target_length, replacement);
  return r.count;
}
void View_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  AttributedStringViews& v = views(env);
  // Looked up before the entry is erased, because the list removal and the final release both need
  // it.
  const GuestAddr owner = owner_of(env, self);
  v.owner_of.erase(self);
  // The view must leave the list before it is freed, or the next change of the owner would write
  // text into a dead object. An emptied list goes too, so no entry remains under an address that a
  // later object could reuse.
  if (auto it = v.views_of.find(owner); it != v.views_of.end()) {
    std::erase(it->second, self);
    if (it->second.empty()) v.views_of.erase(it);
  }
  // The C buffer's ticket lives in the view's host state, so it is read and freed before the
  // object goes.
  if (NsStringState* s = objc_host_object_get_nsstring(objc_runtime(env), self))
    env_free_guest_ticket(env, s->c_buffer_ticket);
  objc_free_object(env, self);
  // Last, because this may be the final reference and deallocate the attributed string; by now
  // neither map links it to this view.
  objc_release(env, owner);
}

// Only the editing methods and dealloc are replaced. Reading methods come from NSMutableString and
// work on the view's own copy of the text, which is why that copy must be kept current.
constexpr HostMethod kViewMethods[] = {
    {"replaceCharactersInRange:withString:", host_fn<&View_replaceCharactersInRange>},
    {"appendString:", host_fn<&View_appendString>},
    {"appendFormat:", host_fn<&View_appendFormat>},
    {"setString:", host_fn<&View_setString>},
    {"insertString:atIndex:", host_fn<&View_insertString>},
    {"deleteCharactersInRange:", host_fn<&View_deleteCharactersInRange>},
    {"replaceOccurrencesOfString:withString:options:range:", host_fn<&View_replaceOccurrences>},
    {"dealloc", host_fn<&View_dealloc>},
};

// beginEditing and endEditing do nothing, because each edit installs its result at once and there
// is no batch to open or close.
constexpr HostMethod kAttributedEditMutableMethods[] = {
    {"replaceCharactersInRange:withString:", host_fn<&NSMutableAttributedString_replaceCharacters_withString>},
    {"replaceCharactersInRange:withAttributedString:",
     host_fn<&NSMutableAttributedString_replaceCharacters_withAttributedString>},
    {"insertAttributedString:atIndex:", host_fn<&NSMutableAttributedString_insertAttributedString>},
    {"appendAttributedString:", host_fn<&NSMutableAttributedString_appendAttributedString>},
    {"deleteCharactersInRange:", host_fn<&NSMutableAttributedString_deleteCharactersInRange>},
    {"setAttributedString:", host_fn<&NSMutableAttributedString_setAttributedString>},
    {"setAttributes:range:", host_fn<&NSMutableAttributedString_setAttributes>},
    {"addAttribute:value:range:", host_fn<&NSMutableAttributedString_addAttribute>},
    {"addAttributes:range:", host_fn<&NSMutableAttributedString_addAttributes>},
    {"removeAttribute:range:", host_fn<&NSMutableAttributedString_removeAttribute>},
    {"mutableString", host_fn<&NSMutableAttributedString_mutableString>},
    {"beginEditing", &host_stub_return_void},
    {"endEditing", &host_stub_return_void},
};
// kViewClass is also the name mutableString looks up to allocate a view, so both uses must stay on
// the same constant.
constexpr HostClassDescriptor kAttributedEditClasses[] = {
    {"NSMutableAttributedString", {}, kAttributedEditMutableMethods, "NSAttributedString"},
    {kViewClass, {}, kViewMethods, "NSMutableString"},
};

}  // namespace

void ns_attributed_string_update_views(Environment& env, GuestAddr obj) {
  // No state means no view has been registered, so strings that never handed one out return here
  // without converting their text.
  AttributedStringViews* v = env_state_if<AttributedStringViews>(env);
  if (!v) return;
  auto it = v->views_of.find(obj);
  if (it == v->views_of.end()) return;
  // A copy of the list, so the loop does not depend on the map entry staying unchanged while the
  // views are rewritten.
  const std::vector<GuestAddr> list = it->second;
  // Converted once and shared by all the views in the list.
  const std::string text = ns_text_from_units(ns_attributed_string_contents(env, obj).text);
  for (GuestAddr view : list) ns_string_replace_text(env, view, text);
}

std::span<const HostClassDescriptor> foundation_attributed_edit_classes() { return kAttributedEditClasses; }

}  // namespace vh

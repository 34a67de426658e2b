// UIPasteboard: in-memory pasteboards, apart from the host's clipboard, each permanent once made
// and found again by its name. A pasteboard holds a list of items, each a list of (type, value)
// representations; the string, URL, image and colour members read and write the items under
// their standard types.
#include "runtime/uikit/pasteboard.h"

#include <string>
#include <utility>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/index_set.h"
#include "runtime/foundation/notification.h"
#include "runtime/foundation/string.h"
#include "common/text.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/shared_objects.h"

namespace vh {

namespace {

// Gives guest code UIPasteboard on top of a map, one per environment, from name to permanent
// pasteboard object, with the contents in a host-side PasteboardState attached to that object. The
// setters turn their argument into owned items and hand them to change_items, the step that stores
// them, counts the change, releases what was replaced and posts the notification. The getters that
// look into the items work on a copy of the list. The two method tables at the end bind these
// functions to their selectors.
constexpr std::string_view kGeneralPasteboard = "com.apple.UIKit.pboard.general";
constexpr std::string_view kUtf8PlainText = "public.utf8-plain-text";
// Accepted by strings_of when strings are read, but not written: setString: and setStrings: store
// under the UTF-8 type above.
constexpr std::string_view kPlainText = "public.text";
constexpr std::string_view kUrlType = "public.url";
constexpr std::string_view kPngType = "public.png";
constexpr std::string_view kColorType = "com.apple.uikit.color";

UiMiscState& misc_state(Environment& env) { return env_state<UiMiscState>(env); }

// A value the pasteboard keeps: a copy of what can be copied (strings, data, URLs), else the
// object itself, retained (images, colours).
GuestAddr kept_value(Environment& env, GuestAddr obj) {
  if (!obj) return 0;
  // Both branches hand back a reference the caller owns, one from copy and one from retain, and
  // release_items later gives back exactly one. Because a string is copied, a mutable one that the
  // guest changes afterwards does not alter the pasteboard.
  if (objc_responds_to_selector_named(env, obj, "copyWithZone:")) return objc_send_named(env, obj, "copy");
  return objc_retain(env, obj);
}

// Null when the object carries no pasteboard state, so each caller tests the result before using
// it.
PasteboardState* board(Environment& env, GuestAddr obj) { return objc_host_object_get_pasteboard(objc_runtime(env), obj); }

// Makes the object, attaches its state and only then enters it in the map, so a lookup by name
// finds a pasteboard that is ready. The name is stored as given, without a retain here: callers
// pass an interned string or one they have just created or copied. An existing entry under the key
// would be overwritten, so callers look the key up first.
GuestAddr enter_pasteboard(Environment& env, GuestAddr cls, const std::string& key, GuestAddr name, bool persistent) {
  GuestAddr p = ui_new_permanent(env, cls);
  PasteboardState s;
  s.name = name;
  s.persistent = persistent;
  objc_host_object_insert_pasteboard(objc_runtime(env), p, std::move(s));
  misc_state(env).pasteboards[key] = p;
  return p;
}

GuestAddr UIPasteboard_class_generalPasteboard(Environment& env, GuestAddr self, GuestAddr) {
  const std::string key(kGeneralPasteboard);
  auto& map = misc_state(env).pasteboards;
  if (auto it = map.find(key); it != map.end()) return it->second;
  return enter_pasteboard(env, ns_receiver_class(env, self), key, ns_string_intern(env, kGeneralPasteboard), true);
}
GuestAddr UIPasteboard_class_pasteboardWithName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name,
                                                uint32_t create) {
  const std::string key = ns_string_to_utf8(env, name);
  auto& map = misc_state(env).pasteboards;
  if (auto it = map.find(key); it != map.end()) return it->second;
  // The flag matters just for an unknown name. A guest BOOL occupies the low byte of its argument
  // word, so the upper bits are masked off: 0x100 counts as NO, 0x101 as YES.
  if (!(create & 0xFF)) return 0;
  GuestAddr cls = ns_receiver_class(env, self);
  return enter_pasteboard(env, cls, key, objc_send_named(env, name, "copy"), false);
}
// A new pasteboard under a name no other has.
GuestAddr UIPasteboard_class_pasteboardWithUniqueName(Environment& env, GuestAddr self, GuestAddr) {
  auto& map = misc_state(env).pasteboards;
  std::string key;
  // Counting starts one past the number of pasteboards and skips names in use. With the general
  // one, unique.2 and unique.3 present, removing unique.2 leaves two entries, so the search starts
  // at 3, finds it taken and settles on 4.
  for (uint32_t n = uint32_t(map.size()) + 1;; n++) {
    key = "com.apple.UIKit.pboard.unique." + std::to_string(n);
    if (!map.contains(key)) break;
  }
  return enter_pasteboard(env, ns_receiver_class(env, self), key, ns_string_from_utf8(env, key), false);
}
// The name is no longer found; the pasteboard itself, permanent, is emptied and told removed.
void release_items(Environment& env, std::vector<PasteboardItem> items);
void UIPasteboard_class_removePasteboardWithName(Environment& env, GuestAddr, GuestAddr, GuestAddr name) {
  auto& map = misc_state(env).pasteboards;
  const std::string key = ns_string_to_utf8(env, name);
  auto it = map.find(key);
  if (it == map.end() || key == kGeneralPasteboard) return;
  GuestAddr p = it->second;
  map.erase(it);
  // The list is emptied before its contents are released, because a release can run a dealloc in
  // guest code, and that code must not meet items that are already gone.
  if (PasteboardState* s = board(env, p)) release_items(env, std::exchange(s->items, {}));
  ns_notification_center_post(
      env, ns_notification_new_autoreleased(env, ns_string_intern(env, "UIPasteboardRemovedNotification"), p, 0));
}

GuestAddr UIPasteboard_name(Environment& env, GuestAddr self, GuestAddr) {
  PasteboardState* s = board(env, self);
  return s ? s->name : 0;
}
bool UIPasteboard_isPersistent(Environment& env, GuestAddr self, GuestAddr) {
  PasteboardState* s = board(env, self);
  return s && s->persistent;
}
// The general pasteboard is always persistent.
void UIPasteboard_setPersistent(Environment& env, GuestAddr self, GuestAddr, uint32_t on) {
  PasteboardState* s = board(env, self);
  // Comparing addresses is enough here: the general pasteboard was given this interned string as
  // its name, and interning the same text again yields the same object.
  if (s && s->name != ns_string_intern(env, kGeneralPasteboard)) s->persistent = (on & 0xFF) != 0;
}
uint32_t UIPasteboard_changeCount(Environment& env, GuestAddr self, GuestAddr) {
  PasteboardState* s = board(env, self);
  return s ? s->change_count : 0;
}
int32_t UIPasteboard_numberOfItems(Environment& env, GuestAddr self, GuestAddr) {
  PasteboardState* s = board(env, self);
  return s ? int32_t(s->items.size()) : 0;
}

// Releases the type and the value of each representation, the two references an item owns. Callers
// must already have detached the list from the state, or the pasteboard would keep dead addresses.
void release_items(Environment& env, std::vector<PasteboardItem> items) {
  for (const PasteboardItem& item : items)
    for (auto [t, v] : item) {
      objc_release(env, t);
      objc_release(env, v);
    }
}
bool type_in(Environment& env, GuestAddr type, const std::vector<GuestAddr>& types);
// The types of the items, each once, in the order they first appear.
GuestAddr types_array(Environment& env, const std::vector<PasteboardItem>& items) {
  // setStrings: with three strings makes three items, each with a type string of its own. type_in
  // compares by equality, not by address, so the answer holds that type once.
  std::vector<GuestAddr> types;
  for (const PasteboardItem& item : items)
    for (auto [t, v] : item)
      if (!type_in(env, t, types)) types.push_back(t);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), types));
}
// Gives the pasteboard new items (owned), counts the change and tells the observers of the
// types added and removed.
void change_items(Environment& env, GuestAddr self, std::vector<PasteboardItem> items, bool append) {
  PasteboardState* s = board(env, self);
  if (!s) {
    release_items(env, std::move(items));
    return;
  }
  std::vector<PasteboardItem> removed;
  // Only addresses are copied, with no extra retain: the pasteboard takes over the references,
  // while items stays readable for the list of added types below.
  if (append) s->items.insert(s->items.end(), items.begin(), items.end());
  else removed = std::exchange(s->items, items);
  // Counted even when items is empty, as after setString: with nil, which clears the pasteboard.
  s->change_count++;
  // Both arrays are built while the removed items are still owned; after release_items their type
  // strings could be gone. Replacing one text by another reports the text type as both added and
  // removed, and an append reports an empty removed list.
  GuestAddr added_types = types_array(env, items), removed_types = types_array(env, removed);
  const NsPair info[] = {{ns_string_intern(env, "UIPasteboardChangedTypesAddedKey"), added_types},
                         {ns_string_intern(env, "UIPasteboardChangedTypesRemovedKey"), removed_types}};
  GuestAddr user_info = objc_autorelease(env, ns_dictionary_from_pairs(env, info));
  release_items(env, std::move(removed));
  // Posted when the new items and count are in place, so an observer that reads the pasteboard
  // sees the result of the change. It may itself set new items, so nothing here uses the state
  // afterwards.
  ns_notification_center_post(
      env, ns_notification_new_autoreleased(env, ns_string_intern(env, "UIPasteboardChangedNotification"), self, user_info));
}
// One item of one representation for each value (nil values are passed over).
std::vector<PasteboardItem> items_of(Environment& env, std::string_view type, const std::vector<GuestAddr>& values) {
  // Nil gives no item, so setString: with nil ends in an empty list. Each item gets a newly made
  // type string, since release_items gives back one type per representation.
  std::vector<PasteboardItem> items;
  for (GuestAddr v : values)
    if (v) items.push_back({{ns_string_from_utf8(env, type), kept_value(env, v)}});
  return items;
}
// Items from an array of dictionaries of type to value.
std::vector<PasteboardItem> items_of_dictionaries(Environment& env, GuestAddr array) {
  std::vector<PasteboardItem> items;
  for (GuestAddr dict : array ? ns_array_to_vec(env, array) : std::vector<GuestAddr>{}) {
    PasteboardItem item;
    GuestAddr keys = objc_send_named(env, dict, "allKeys");
    for (GuestAddr key : keys ? ns_array_to_vec(env, keys) : std::vector<GuestAddr>{}) {
      GuestAddr value = objc_send_named(env, dict, "objectForKey:", {key});
      // Key and value each come with a reference that the item owns. The order of the
      // representations is that of allKeys, and it decides which one the readers meet first.
      item.emplace_back(objc_send_named(env, key, "copy"), kept_value(env, value));
    }
    // A dictionary without keys still makes an item, one with no representations, so it counts in
    // numberOfItems.
    items.push_back(std::move(item));
  }
  return items;
}

void UIPasteboard_setItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  change_items(env, self, items_of_dictionaries(env, array), false);
}
void UIPasteboard_addItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  change_items(env, self, items_of_dictionaries(env, array), true);
}
void UIPasteboard_setValue(Environment& env, GuestAddr self, GuestAddr, GuestAddr value, GuestAddr type) {
  if (!board(env, self) || !type) return;
  GuestAddr type_copy = objc_send_named(env, type, "copy");
  change_items(env, self, {{{type_copy, kept_value(env, value)}}}, false);
}

// The type is passed as a pointer because a std::string_view cannot be a template argument itself,
// while the address of a constant with static storage can. Each instantiation is thus a plain
// function that the method table can bind to a selector.
template <const std::string_view* Type>
void set_one(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  change_items(env, self, items_of(env, *Type, {value}), false);
}
template <const std::string_view* Type>
void set_many(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  change_items(env, self, items_of(env, *Type, array ? ns_array_to_vec(env, array) : std::vector<GuestAddr>{}), false);
}

GuestAddr NSDictionary_of_item(Environment& env, const PasteboardItem& item) {
  std::vector<NsPair> pairs(item.begin(), item.end());
  return objc_autorelease(env, ns_dictionary_from_pairs(env, pairs));
}
GuestAddr UIPasteboard_items(Environment& env, GuestAddr self, GuestAddr) {
  PasteboardState* s = board(env, self);
  if (!s) return 0;
  const std::vector<PasteboardItem> items = s->items;
  std::vector<GuestAddr> dicts;
  for (const PasteboardItem& item : items) dicts.push_back(NSDictionary_of_item(env, item));
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), dicts));
}

// The indexes of an item set: all items for nil; indexes past the last item are left out.
std::vector<size_t> indexes_of(Environment& env, GuestAddr set, size_t count) {
  std::vector<size_t> out;
  if (!set) {
    for (size_t i = 0; i < count; i++) out.push_back(i);
    return out;
  }
  // Walks the pasteboard's positions, not the set's, so the work is bounded by count and the
  // result is ascending. With three items, a set of 0, 2 and 7 gives 0 and 2.
  const IndexRuns runs = ns_index_set_indexes(env, set);
  for (size_t i = 0; i < count; i++)
    if (runs.contains(uint32_t(i))) out.push_back(i);
  return out;
}
// Copies addresses, with no retain: the pasteboard remains the owner. Without a pasteboard state
// the list is empty, so the callers need no check of their own.
std::vector<PasteboardItem> items_copy(Environment& env, GuestAddr self) {
  PasteboardState* s = board(env, self);
  return s ? s->items : std::vector<PasteboardItem>{};
}
bool type_in(Environment& env, GuestAddr type, const std::vector<GuestAddr>& types) {
  for (GuestAddr t : types)
    if (ns_object_is_equal(env, t, type)) return true;
  return false;
}
bool item_has_any(Environment& env, const PasteboardItem& item, const std::vector<GuestAddr>& types) {
  for (auto [t, v] : item)
    if (type_in(env, t, types)) return true;
  return false;
}

// The types of the first item.
GuestAddr UIPasteboard_pasteboardTypes(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<PasteboardItem> items = items_copy(env, self);
  if (items.size() > 1) items.resize(1);
  return types_array(env, items);
}
GuestAddr UIPasteboard_pasteboardTypesForItemSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr set) {
  const std::vector<PasteboardItem> items = items_copy(env, self);
  std::vector<GuestAddr> lists;
  for (size_t i : indexes_of(env, set, items.size())) lists.push_back(types_array(env, {items[i]}));
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), lists));
}
bool UIPasteboard_containsPasteboardTypes(Environment& env, GuestAddr self, GuestAddr, GuestAddr types) {
  const std::vector<PasteboardItem> items = items_copy(env, self);
  // Looks at the first item alone, while the variant with an item set looks at all items for a nil
  // set. If item 0 is text and item 1 a URL, asking for the URL type gives NO here and YES there.
  return !items.empty() && item_has_any(env, items.front(), ns_array_to_vec(env, types));
}
bool UIPasteboard_containsPasteboardTypes_inItemSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr types,
                                                    GuestAddr set) {
  const std::vector<PasteboardItem> items = items_copy(env, self);
  const std::vector<GuestAddr> wanted = ns_array_to_vec(env, types);
  for (size_t i : indexes_of(env, set, items.size()))
    if (item_has_any(env, items[i], wanted)) return true;
  return false;
}
GuestAddr UIPasteboard_itemSetWithPasteboardTypes(Environment& env, GuestAddr self, GuestAddr, GuestAddr types) {
  const std::vector<PasteboardItem> items = items_copy(env, self);
  const std::vector<GuestAddr> wanted = ns_array_to_vec(env, types);
  // When no item matches, the runs stay empty and the guest gets an empty index set, not nil.
  IndexRuns runs;
  for (size_t i = 0; i < items.size(); i++)
    if (item_has_any(env, items[i], wanted)) runs.add(i, i);
  GuestAddr set = objc_alloc_instance(env, objc_class_by_name(env, "NSIndexSet"));
  objc_host_object_insert_nsindexset(objc_runtime(env), set, NsIndexSetState{std::move(runs)});
  return objc_autorelease(env, set);
}

// The value of the type in each item of the set that has it; `as_data` turns a string into its
// UTF-8 bytes and leaves out what is neither data nor a string.
std::vector<GuestAddr> values_for(Environment& env, GuestAddr self, GuestAddr type, GuestAddr set, bool as_data) {
  const std::vector<PasteboardItem> items = items_copy(env, self);
  std::vector<GuestAddr> out;
  for (size_t i : indexes_of(env, set, items.size()))
    for (auto [t, v] : items[i]) {
      // The break below ends the search at the first matching type, so an item contributes at most
      // one value, even when as_data then leaves that value out.
      if (!ns_object_is_equal(env, t, type)) continue;
      if (as_data && v && objc_is_kind_of_class_named(env, v, "NSString")) {
        const std::string text = ns_string_to_utf8(env, v);
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        out.push_back(objc_autorelease(
            env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), {bytes, text.size()})));
      } else if (!as_data || (v && objc_is_kind_of_class_named(env, v, "NSData"))) {
        out.push_back(v);
      }
      break;
    }
  // Items without a usable value leave no gap: with text, image and text, asking for the text type
  // gives two values, whose positions no longer match the item indexes.
  return out;
}
GuestAddr array_or_nil(Environment& env, const std::vector<GuestAddr>& values) {
  // An empty result is nil for the guest, unlike pasteboardTypes, which answers an empty array.
  if (values.empty()) return 0;
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), values));
}
GuestAddr UIPasteboard_valuesForPasteboardType_inItemSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr type,
                                                          GuestAddr set) {
  return array_or_nil(env, values_for(env, self, type, set, false));
}
GuestAddr UIPasteboard_dataForPasteboardType_inItemSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr type,
                                                        GuestAddr set) {
  return array_or_nil(env, values_for(env, self, type, set, true));
}
// The first item's value of the type.
GuestAddr UIPasteboard_valueForType(Environment& env, GuestAddr self, GuestAddr, GuestAddr type) {
  std::vector<PasteboardItem> items = items_copy(env, self);
  if (items.empty()) return 0;
  for (auto [t, v] : items.front())
    if (ns_object_is_equal(env, t, type)) return v;
  return 0;
}

// A string of a representation: itself, or the UTF-8 text of data; none for anything else.
GuestAddr string_value(Environment& env, GuestAddr v) {
  if (!v || objc_is_kind_of_class_named(env, v, "NSString")) return v;
  if (!objc_is_kind_of_class_named(env, v, "NSData")) return 0;
  std::vector<uint8_t> bytes = ns_data_bytes(env, v);
  std::string decoded = utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return objc_autorelease(env, ns_string_from_utf8(env, decoded));
}
// The strings of the items that have one, under either plain-text type, in item order.
std::vector<GuestAddr> strings_of(Environment& env, GuestAddr self, size_t limit) {
  std::vector<GuestAddr> out;
  for (const PasteboardItem& item : items_copy(env, self)) {
    for (auto [t, v] : item) {
      // Types come from guest dictionaries through setItems: and can be objects of other classes,
      // so the class is checked before the text is read.
      if (!t || !objc_is_kind_of_class_named(env, t, "NSString")) continue;
      const std::string type = ns_string_to_utf8(env, t);
      if (type != kPlainText && type != kUtf8PlainText) continue;
      // The first usable text ends the search in this item, so one with both plain-text types
      // counts once. A value that is neither string nor data is passed over and the next
      // representation tried.
      if (GuestAddr s = string_value(env, v)) {
        out.push_back(s);
        break;
      }
    }
    // With limit 1 this stops at the first item that has a text, which need not be item 0.
    if (out.size() >= limit) break;
  }
  return out;
}
GuestAddr UIPasteboard_string(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> s = strings_of(env, self, 1);
  return s.empty() ? 0 : s.front();
}
GuestAddr UIPasteboard_strings(Environment& env, GuestAddr self, GuestAddr) {
  return array_or_nil(env, strings_of(env, self, SIZE_MAX));
}

// The values of the type that are of the class, in item order.
std::vector<GuestAddr> objects_of(Environment& env, GuestAddr self, std::string_view type, std::string_view cls,
                                  size_t limit) {
  std::vector<GuestAddr> out;
  for (const PasteboardItem& item : items_copy(env, self)) {
    // Type and class must both fit: PNG data stored with setData:forPasteboardType: has the image
    // type but is no UIImage, so image and images pass it over.
    for (auto [t, v] : item)
      if (t && v && objc_is_kind_of_class_named(env, t, "NSString") && ns_string_to_utf8(env, t) == type &&
          objc_is_kind_of_class_named(env, v, cls)) {
        out.push_back(v);
        break;
      }
    if (out.size() >= limit) break;
  }
  return out;
}
// Shared by URL, image and color. Like string, it may answer from a later item when the first has
// none of the kind.
template <const std::string_view* Type, const std::string_view* Class>
GuestAddr get_first(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> v = objects_of(env, self, *Type, *Class, 1);
  return v.empty() ? 0 : v.front();
}
template <const std::string_view* Type, const std::string_view* Class>
GuestAddr get_all(Environment& env, GuestAddr self, GuestAddr) {
  return array_or_nil(env, objects_of(env, self, *Type, *Class, SIZE_MAX));
}

constexpr std::string_view kUrlClass = "NSURL", kImageClass = "UIImage", kColorClass = "UIColor";

constexpr HostMethod kPasteboardClassMethods[] = {
    {"generalPasteboard", host_fn<&UIPasteboard_class_generalPasteboard>},
    {"pasteboardWithName:create:", host_fn<&UIPasteboard_class_pasteboardWithName>},
    {"pasteboardWithUniqueName", host_fn<&UIPasteboard_class_pasteboardWithUniqueName>},
    {"removePasteboardWithName:", host_fn<&UIPasteboard_class_removePasteboardWithName>},
};
constexpr HostMethod kPasteboardMethods[] = {
    {"name", host_fn<&UIPasteboard_name>, HostCallKind::leaf},
    {"isPersistent", host_fn<&UIPasteboard_isPersistent>, HostCallKind::leaf},
    {"setPersistent:", host_fn<&UIPasteboard_setPersistent>, HostCallKind::leaf},
    {"changeCount", host_fn<&UIPasteboard_changeCount>, HostCallKind::leaf},
    {"numberOfItems", host_fn<&UIPasteboard_numberOfItems>, HostCallKind::leaf},
    {"items", host_fn<&UIPasteboard_items>},
    {"setItems:", host_fn<&UIPasteboard_setItems>},
    {"addItems:", host_fn<&UIPasteboard_addItems>},
    {"pasteboardTypes", host_fn<&UIPasteboard_pasteboardTypes>},
    {"pasteboardTypesForItemSet:", host_fn<&UIPasteboard_pasteboardTypesForItemSet>},
    {"containsPasteboardTypes:", host_fn<&UIPasteboard_containsPasteboardTypes>},
    {"containsPasteboardTypes:inItemSet:", host_fn<&UIPasteboard_containsPasteboardTypes_inItemSet>},
    {"itemSetWithPasteboardTypes:", host_fn<&UIPasteboard_itemSetWithPasteboardTypes>},
    {"valuesForPasteboardType:inItemSet:", host_fn<&UIPasteboard_valuesForPasteboardType_inItemSet>},
    {"dataForPasteboardType:inItemSet:", host_fn<&UIPasteboard_dataForPasteboardType_inItemSet>},
    {"setString:", host_fn<&set_one<&kUtf8PlainText>>},
    {"setStrings:", host_fn<&set_many<&kUtf8PlainText>>},
    {"string", host_fn<&UIPasteboard_string>},
    {"strings", host_fn<&UIPasteboard_strings>},
    {"setURL:", host_fn<&set_one<&kUrlType>>},
    {"setURLs:", host_fn<&set_many<&kUrlType>>},
    {"URL", host_fn<&get_first<&kUrlType, &kUrlClass>>},
    {"URLs", host_fn<&get_all<&kUrlType, &kUrlClass>>},
    {"setImage:", host_fn<&set_one<&kPngType>>},
    {"setImages:", host_fn<&set_many<&kPngType>>},
    {"image", host_fn<&get_first<&kPngType, &kImageClass>>},
    {"images", host_fn<&get_all<&kPngType, &kImageClass>>},
    {"setColor:", host_fn<&set_one<&kColorType>>},
    {"setColors:", host_fn<&set_many<&kColorType>>},
    {"color", host_fn<&get_first<&kColorType, &kColorClass>>},
    {"colors", host_fn<&get_all<&kColorType, &kColorClass>>},
    {"setData:forPasteboardType:", host_fn<&UIPasteboard_setValue>},
    {"setValue:forPasteboardType:", host_fn<&UIPasteboard_setValue>},
    {"dataForPasteboardType:", host_fn<&UIPasteboard_valueForType>},
    {"valueForPasteboardType:", host_fn<&UIPasteboard_valueForType>},
};
constexpr HostClassDescriptor kPasteboardClasses[] = {
    {"UIPasteboard", kPasteboardClassMethods, kPasteboardMethods, "NSObject"},
};

}  // namespace

std::span<const HostClassDescriptor> uikit_pasteboard_classes() { return kPasteboardClasses; }

}  // namespace vh

// The keychain's four item functions over the store in the Environment, loaded from and saved
// whole to keychain.plist in the sandbox folder.
#include <cstdio>
#include <string>
#include <string_view>

#include "common/data_folder.h"
#include "common/host_file.h"
#include "cpu/memory.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/plist_bridge.h"
#include "runtime/data/security/internal.h"
#include "runtime/data/security/state.h"

namespace vh {

namespace {

// Adds, finds, changes and deletes keychain items for the guest. Each call first turns its guest
// dictionaries into host property-list values, then works on one item list that is read on first
// use and kept in the Environment's SecurityState. Keys starting with r_, m_ or u_ steer a call,
// while the other keys are attributes to match or store. Adding, updating and deleting change the
// shared list in place and then save it, so loading must come before saving. Results go back to
// the guest as new objects built from the matching items.
constexpr int32_t kErrSecSuccess = 0;
constexpr int32_t kErrSecParam = -50;
constexpr int32_t kErrSecDuplicateItem = -25299;
constexpr int32_t kErrSecItemNotFound = -25300;

using Items = std::vector<PlistDict>;

SecurityState& state(Environment& env) { return env_state<SecurityState>(env); }

std::filesystem::path keychain_path(Environment& env) { return env.fs.sandbox_folder / "keychain.plist"; }

// Control keys are left out of matching and storage. "r_Data" is one, but "v_Data" is not, so a
// secret in a query is compared like an attribute.
bool keychain_is_control_key(std::string_view key) {
  return key.size() >= 2 && (key.starts_with("r_") || key.starts_with("m_") || key.starts_with("u_"));
}

// A dictionary argument: none for nil, an object outside the property-list kinds, or a non-dictionary.
std::optional<PlistDict> read_dictionary(Environment& env, GuestAddr object) {
  if (!object) return std::nullopt;
  std::optional<PlistValue> v = ns_object_to_plist_value(env, object);
  if (!v || !v->as_dict()) return std::nullopt;
  return std::move(*v->as_dict());
}

// A group the caller named is kept. When the bundle yields no group, the dictionary stays without
// "agrp".
void add_access_group(Environment& env, PlistDict& dict) {
  if (dict.contains("agrp")) return;
  if (auto group = bundle_keychain_access_group(env.bundle)) dict.set("agrp", PlistValue(*group));
}

// Returns a reference into the shared state, so callers' edits are what keychain_store_save
// writes. The file is read only while no list is cached; if it can't be read, the list starts
// empty.
Items& keychain_store_load(Environment& env) {
  SecurityState& s = state(env);
  if (s.keychain) return *s.keychain;
  Items items;
  if (auto bytes = host_read_own_file(keychain_path(env))) {
    std::optional<KeychainKey> key;
    // Remembers that the key was looked up even when none was found, so a file with many items
    // causes one lookup, not one per item.
    bool key_asked = false;
    items = keychain_read_items(
        *bytes,
        [&]() -> const KeychainKey* {
          if (!key_asked) {
            key_asked = true;
            key = s.key ? s.key : keychain_key_load(vornhaven_data_folder(), false).key;
            // Kept in the state so that a later save encrypts with the same key instead of loading
            // it again.
            if (key) s.key = key;
          }
          return key ? &*key : nullptr;
        },
        [](size_t index) {
          std::fprintf(stderr, "keychain: the data of item %zu cannot be restored with this user's key\n", index);
        });
  }
  // Items stored without a group take the app's group at load (written at the next change).
  if (auto group = bundle_keychain_access_group(env.bundle))
    for (PlistDict& item : items)
      if (!item.contains("agrp")) item.set("agrp", PlistValue(*group));
  s.keychain = std::move(items);
  return *s.keychain;
}

// Needs the list already loaded, since it dereferences s.keychain. The key is fetched here only if
// loading did not already provide one, and failure to get it or to write the file ends in a guest
// crash, not an error code.
void keychain_store_save(Environment& env) {
  SecurityState& s = state(env);
  if (!s.key) {
    KeychainKeyResult k = keychain_key_load(vornhaven_data_folder(), true);
    if (!k.key) env_guest_crash(env, k.error);
    s.key = k.key;
  }
  const std::filesystem::path path = keychain_path(env);
  PlistWriteResult bytes = keychain_write_items(*s.keychain, *s.key);
  // One string carries the failure of either step, and an empty one means the file was replaced.
  std::string error = bytes ? keychain_replace_file(path, bytes.bytes) : bytes.error;
  if (!error.empty()) env_guest_crash(env, "keychain: cannot save " + path_text(path) + ": " + error);
}

// Equality of property-list values by kind: strings and data byte for byte, numbers by value (a
// NaN equals nothing), arrays in order, dictionaries by key whatever their order.
bool keychain_values_equal(const PlistValue& a, const PlistValue& b) {
  // Equal kinds are what lets the branches below dereference b's pointer without testing it.
  if (a.kind() != b.kind()) return false;
  if (const PlistArray* x = a.as_array()) {
    const PlistArray& y = *b.as_array();
    if (x->size() != y.size()) return false;
    for (size_t i = 0; i < x->size(); i++)
      if (!keychain_values_equal((*x)[i], y[i])) return false;
    return true;
  }
  if (const PlistDict* x = a.as_dict()) {
    const PlistDict& y = *b.as_dict();
    // The loop looks only at a's keys, so without the size test {x: 1} would equal {x: 1, y: 2}.
    if (x->size() != y.size()) return false;
    for (const auto& [key, value] : *x) {
      const PlistValue* other = y.find(key);
      if (!other || !keychain_values_equal(value, *other)) return false;
    }
    return true;
  }
  return a == b;
}

// Attributes the query does not name are ignored, so a query with no keys but control keys matches
// every item. For example, {acct: "a", r_Data: true} tests only acct.
bool keychain_query_matches(const PlistDict& query, const PlistDict& item) {
  for (const auto& [key, value] : query) {
    if (keychain_is_control_key(key)) continue;
    const PlistValue* have = item.find(key);
    if (!have || !keychain_values_equal(*have, value)) return false;
  }
  return true;
}

// The indices come out in ascending order, which sec_item_delete relies on.
std::vector<size_t> keychain_find_matches(const Items& items, const PlistDict& query) {
  std::vector<size_t> out;
  for (size_t i = 0; i < items.size(); i++)
    if (keychain_query_matches(query, items[i])) out.push_back(i);
  return out;
}

// The lists are static, so the returned span outlives the call. An unlisted class falls back to
// group and label.
std::span<const std::string_view> keychain_identity_keys(const std::string& cls) {
  static constexpr std::string_view kGenp[] = {"acct", "svce", "agrp"};
  static constexpr std::string_view kInet[] = {"acct", "sdmn", "srvr", "ptcl", "atyp", "port", "path", "agrp"};
  // Keys and certificates are told apart by the attributes that name them: a key by its class,
  // labels, tag, type and sizes, a certificate by its type, issuer and serial number.
  static constexpr std::string_view kKeys[] = {"kcls", "klbl", "atag", "type", "bsiz", "esiz", "agrp"};
  static constexpr std::string_view kCert[] = {"ctyp", "issr", "slnr", "agrp"};
  static constexpr std::string_view kOther[] = {"agrp", "labl"};
  if (cls == "genp") return kGenp;
  if (cls == "inet") return kInet;
  if (cls == "keys") return kKeys;
  if (cls == "cert") return kCert;
  return kOther;
}

// Only the identity keys and the class count: two "genp" items with equal acct, svce and agrp are
// duplicates even if their v_Data differs. A key missing from both sides counts as equal, a key
// missing from one side as different.
bool is_duplicate(const PlistDict& item, const PlistDict& fresh, const std::string& cls) {
  for (std::string_view key : keychain_identity_keys(cls)) {
    const PlistValue* a = item.find(key);
    const PlistValue* b = fresh.find(key);
    if (a && b) {
      if (!keychain_values_equal(*a, *b)) return false;
    } else if (a || b) {
      return false;
    }
  }
  const PlistValue* a = item.find("class");
  const PlistValue* b = fresh.find("class");
  return a && b ? keychain_values_equal(*a, *b) : !a && !b;
}

PlistDict keychain_storable_attributes(const PlistDict& dict) {
  PlistDict out;
  for (const auto& [key, value] : dict)
    if (!keychain_is_control_key(key)) out.set(key, value);
  return out;
}

// A missing key, a string, zero and an integer flagged unsigned all count as false.
bool keychain_value_is_true(const PlistDict& dict, std::string_view key) {
  const PlistValue* v = dict.find(key);
  if (!v) return false;
  if (const bool* b = v->as_boolean()) return *b;
  if (const PlistInteger* i = v->as_integer()) return !i->is_unsigned && i->as_signed() != 0;
  return false;
}

// Gives a dictionary when attributes are wanted, with v_Data in it only if data is wanted too;
// otherwise the bare data, empty if the item has none.
PlistValue keychain_result_value(const PlistDict& item, bool want_data, bool want_attributes) {
  if (want_attributes) {
    PlistDict out;
    for (const auto& [key, value] : item)
      if (want_data || key != "v_Data") out.set(key, value);
    if (!out.contains("class")) out.set("class", PlistValue("genp"));
    return PlistValue(std::move(out));
  }
  if (const PlistValue* data = item.find("v_Data")) return *data;
  return PlistValue(PlistData{});
}

// The indices must not be empty, because the single-result branch takes the first one. Returns 0
// when neither data nor attributes were asked for.
GuestAddr keychain_build_result(Environment& env, const PlistDict& dict, const Items& items,
                                const std::vector<size_t>& indices) {
  bool want_data = keychain_value_is_true(dict, "r_Data");
  bool want_attributes = keychain_value_is_true(dict, "r_Attributes");
  if (keychain_value_is_true(dict, "r_Ref") || keychain_value_is_true(dict, "r_PersistentRef"))
    env_guest_crash(env, "SecItem: kSecReturnRef / kSecReturnPersistentRef results are not implemented yet");
  if (!want_data && !want_attributes) return 0;
  const PlistValue* limit = dict.find("m_Limit");
  PlistValue result;
  // With m_LimitAll the result is an array even for one match; any other limit, or none, gives the
  // first match alone.
  if (limit && limit->as_string() && *limit->as_string() == "m_LimitAll") {
    PlistArray all;
    for (size_t i : indices) all.push_back(keychain_result_value(items[i], want_data, want_attributes));
    result = PlistValue(std::move(all));
  } else {
    result = keychain_result_value(items[indices.front()], want_data, want_attributes);
  }
  return ns_object_from_plist_value(env, result, false);
}

}  // namespace

int32_t sec_item_add(Environment& env, GuestAddr attributes, GuestAddr result) {
  std::optional<PlistDict> dict = read_dictionary(env, attributes);
  if (!dict) return kErrSecParam;
  const PlistValue* cls = dict->find("class");
  if (!cls || !cls->as_string()) return kErrSecParam;
  const std::string cls_text = *cls->as_string();
  // Must come before the duplicate check: loaded items already carry the app's group, so a new
  // item lacking it would look different from its stored twin.
  add_access_group(env, *dict);
  Items& items = keychain_store_load(env);
  for (const PlistDict& item : items)
    if (is_duplicate(item, *dict, cls_text)) return kErrSecDuplicateItem;
  items.push_back(keychain_storable_attributes(*dict));
  keychain_store_save(env);
  // The caller's dictionary is passed because the stored copy has lost its r_ keys; the last index
  // is the item just added.
  if (result) env.mem().write_u32(result, keychain_build_result(env, *dict, items, {items.size() - 1}));
  return kErrSecSuccess;
}

int32_t sec_item_copy_matching(Environment& env, GuestAddr query, GuestAddr result) {
  std::optional<PlistDict> dict = read_dictionary(env, query);
  if (!dict) return kErrSecParam;
  Items& items = keychain_store_load(env);
  std::vector<size_t> found = keychain_find_matches(items, *dict);
  // Without a place for the result, the call only tells whether a match exists.
  if (!result) return found.empty() ? kErrSecItemNotFound : kErrSecSuccess;
  // Cleared first, so the guest reads 0 when nothing is found.
  env.mem().write_u32(result, 0);
  if (found.empty()) return kErrSecItemNotFound;
  env.mem().write_u32(result, keychain_build_result(env, *dict, items, found));
  return kErrSecSuccess;
}

int32_t sec_item_update(Environment& env, GuestAddr query, GuestAddr attributes) {
  std::optional<PlistDict> q = read_dictionary(env, query);
  if (!q) return kErrSecParam;
  // Both dictionaries are checked before the store is touched, so a bad one changes nothing.
  std::optional<PlistDict> changes = read_dictionary(env, attributes);
  if (!changes) return kErrSecParam;
  Items& items = keychain_store_load(env);
  std::vector<size_t> found = keychain_find_matches(items, *q);
  if (found.empty()) return kErrSecItemNotFound;
  // Named attributes are replaced or added in every match, and the others stay.
  for (size_t i : found)
    for (const auto& [key, value] : *changes)
      if (!keychain_is_control_key(key)) items[i].set(key, value);
  keychain_store_save(env);
  return kErrSecSuccess;
}

int32_t sec_item_delete(Environment& env, GuestAddr query) {
  std::optional<PlistDict> q = read_dictionary(env, query);
  if (!q) return kErrSecParam;
  Items& items = keychain_store_load(env);
  std::vector<size_t> found = keychain_find_matches(items, *q);
  if (found.empty()) return kErrSecItemNotFound;
  // Erases from the back so the remaining indices stay valid. With matches 1 and 3, erasing 1
  // first would move item 3 to position 2.
  for (auto it = found.rbegin(); it != found.rend(); ++it) items.erase(items.begin() + std::ptrdiff_t(*it));
  keychain_store_save(env);
  return kErrSecSuccess;
}

}  // namespace vh

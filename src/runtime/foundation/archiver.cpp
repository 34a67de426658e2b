#include "runtime/foundation/archiver.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <unordered_map>

#include "common/plist.h"
#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/coder.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/set.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/geometry_values.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"
#include "runtime/alloc/heap.h"

namespace vh {

namespace {

// The host state of an NSKeyedArchiver.
struct KeyedArchiverState {
  PlistArray objects{PlistValue("$null")};  // the future "$objects"; position = UID
  std::vector<PlistDict> dictionaries{PlistDict()};  // the bottom one becomes "$top"
  std::unordered_map<GuestAddr, uint64_t> object_index;
  // Every indexed object, retained until the state ends, so that no object freed while the
  // archive is built can pass its address (and UID) on to a new one.
  std::vector<GuestAddr> retained;
  std::unordered_map<std::string, uint64_t> class_index;
  std::unordered_map<GuestAddr, std::string> class_names;  // setClassName:forClass:, over the shared map
  GuestAddr data = 0;  // retained
  GuestAddr delegate = 0;  // not retained, as documented
  bool xml = false;
  bool finished = false;
};
VH_HOST_STATE_ACCESSORS(KeyedArchiverState, keyed_archiver)

GuestAddr class_of(Environment& env, GuestAddr obj) { return env_memory(env).read_u32(obj); }
KeyedArchiverState& state(Environment& env, GuestAddr archiver) {
  if (KeyedArchiverState* s = archiver ? objc_host_object_get_keyed_archiver(objc_runtime(env), archiver) : nullptr)
    return *s;
  env_guest_crash(env, "NSKeyedArchiver method on an archiver that was not initialised for writing");
}

// Ends a state: releases the data and every indexed object.
void release_state(Environment& env, KeyedArchiverState& s) {
  GuestAddr data = s.data;
  std::vector<GuestAddr> retained = std::move(s.retained);
  s.data = 0;
  for (GuestAddr o : retained) objc_release(env, o);
  objc_release(env, data);
}

void index_object(Environment& env, GuestAddr archiver, GuestAddr obj, uint64_t uid) {
  KeyedArchiverState& s = state(env, archiver);
  if (s.object_index.emplace(obj, uid).second) s.retained.push_back(objc_retain(env, obj));
}

// +setClassName:forClass:'s names, shared by every archiver.
struct ArchiverClassNames {
  std::unordered_map<GuestAddr, std::string> names;
};

// The name a class is archived under: the archiver's own for it, else the shared one, else its own.
std::string archived_name(Environment& env, const KeyedArchiverState& s, const std::string& name) {
  std::optional<GuestAddr> cls = objc_find_class_by_name(objc_runtime(env), name);
  if (!cls) return name;
  if (auto it = s.class_names.find(*cls); it != s.class_names.end()) return it->second;
  const auto& shared = env_state<ArchiverClassNames>(env).names;
  if (auto it = shared.find(*cls); it != shared.end()) return it->second;
  return name;
}

uint64_t append(Environment& env, GuestAddr archiver, PlistValue v) {
  KeyedArchiverState& s = state(env, archiver);
  s.objects.push_back(std::move(v));
  return s.objects.size() - 1;
}

// The UID of the class description: [name, "NSObject"] for an explicit name, else the chain of
// the object's class up to its root ("?" for a class the registry does not know, ending it).
uint64_t class_entry(Environment& env, GuestAddr archiver, std::optional<std::string> explicit_name, GuestAddr obj) {
  std::vector<std::string> chain;
  if (explicit_name) {
    chain = {*explicit_name, "NSObject"};
  } else {
    ObjcRuntime& rt = objc_runtime(env);
    for (GuestAddr cls = class_of(env, obj); cls;) {
      ClassRecord* rec = rt.record(cls);
      if (!rec) {
        chain.push_back("?");
        break;
      }
      chain.push_back(rec->name);
      cls = rec->superclass;
    }
    if (chain.empty()) chain.push_back("?");
  }
  KeyedArchiverState& s = state(env, archiver);
  for (std::string& name : chain) name = archived_name(env, s, name);
  if (auto it = s.class_index.find(chain[0]); it != s.class_index.end()) return it->second;
  PlistDict d;
  d.set("$classname", PlistValue(chain[0]));
  PlistArray names;
  for (const std::string& n : chain) names.push_back(PlistValue(n));
  d.set("$classes", PlistValue(std::move(names)));
  s.objects.push_back(PlistValue(std::move(d)));
  uint64_t uid = s.objects.size() - 1;
  s.class_index.emplace(chain[0], uid);
  return uid;
}

// An object entry of a fixed class: the description first, then {"$class", keys...}.
uint64_t fixed_entry(Environment& env, GuestAddr archiver, GuestAddr obj, const std::string& cls,
                     std::vector<std::pair<std::string, PlistValue>> keys) {
  uint64_t desc = class_entry(env, archiver, cls, obj);
  PlistDict d;
  d.set("$class", PlistValue(PlistUid{desc}));
  for (auto& [k, v] : keys) d.set(std::move(k), std::move(v));
  uint64_t uid = append(env, archiver, PlistValue(std::move(d)));
  index_object(env, archiver, obj, uid);
  return uid;
}

uint64_t reserve_slot(Environment& env, GuestAddr archiver, GuestAddr obj) {
  uint64_t uid = append(env, archiver, PlistValue("$null"));
  index_object(env, archiver, obj, uid);
  return uid;
}
void fill_slot(Environment& env, GuestAddr archiver, uint64_t uid, PlistDict d) {
  state(env, archiver).objects[uid] = PlistValue(std::move(d));
}

std::string collection_class_name(Environment& env, GuestAddr obj, const std::string& mutable_name,
                                  const std::string& immutable_name) {
  std::string own(objc_class_name(objc_runtime(env), class_of(env, obj)));
  if (own.find("Mutable") != std::string::npos || objc_is_kind_of_class_named(env, obj, mutable_name))
    return mutable_name;
  return immutable_name;
}

PlistArray uid_array(const std::vector<uint64_t>& uids) {
  PlistArray a(uids.size());
  for (size_t i = 0; i < uids.size(); i++) a[i] = PlistValue(PlistUid{uids[i]});
  return a;
}

uint64_t encode_object(Environment& env, GuestAddr a, GuestAddr o);

// replaced: the object's replacementObjectForKeyedArchiver: was asked already (the delegate's road).
uint64_t encode_object_with_coder(Environment& env, GuestAddr a, GuestAddr o, bool replaced) {
  HostNestingLevel nesting(env);  // a graph too deep for the host stops on its one bound
  GuestAddr r = o;
  if (!replaced && objc_responds_to_selector_named(env, o, "replacementObjectForKeyedArchiver:")) {
    GuestAddr replacement = objc_send_named(env, o, "replacementObjectForKeyedArchiver:", {a});
    if (replacement) r = replacement;
  }
  uint64_t uid = reserve_slot(env, a, o);
  if (r != o) index_object(env, a, r, uid);
  state(env, a).dictionaries.emplace_back();
  objc_send_named(env, r, "encodeWithCoder:", {a});
  KeyedArchiverState* s = &state(env, a);
  PlistDict d;
  if (!s->dictionaries.empty()) {
    d = std::move(s->dictionaries.back());
    s->dictionaries.pop_back();
  }
  std::optional<std::string> explicit_name;
  if (objc_responds_to_selector_named(env, r, "classForKeyedArchiver")) {
    GuestAddr cls = objc_send_named(env, r, "classForKeyedArchiver");
    if (cls) {
      std::string name(objc_class_name(objc_runtime(env), cls));
      if (name != objc_class_name(objc_runtime(env), class_of(env, r))) explicit_name = name;
    }
  }
  uint64_t desc = class_entry(env, a, explicit_name, r);
  d.set("$class", PlistValue(PlistUid{desc}));
  fill_slot(env, a, uid, std::move(d));
  return uid;
}

// The classes the archiver writes itself, in the order it tests them.
enum class ValueClass { None, String, Number, Data, Null, Date, Set, Array, Dictionary };

ValueClass value_class_of(Environment& env, GuestAddr o) {
  static constexpr std::pair<const char*, ValueClass> kOrder[] = {
      {"NSString", ValueClass::String}, {"NSNumber", ValueClass::Number}, {"NSData", ValueClass::Data},
      {"NSNull", ValueClass::Null},     {"NSDate", ValueClass::Date},     {"NSSet", ValueClass::Set},
      {"NSArray", ValueClass::Array},   {"NSDictionary", ValueClass::Dictionary}};
  for (auto [name, c] : kOrder)
    if (objc_is_kind_of_class_named(env, o, name)) return c;
  return ValueClass::None;
}

PlistValue number_value(Environment& env, GuestAddr o, const char** key = nullptr) {
  std::optional<NumberValue> n = ns_number_value_of(env, o);
  const char* k = "NS.intval";
  PlistValue v = PlistValue::integer(0);
  if (n) switch (n->kind) {
      case NumberValue::Kind::Bool: v = PlistValue(n->b), k = "NS.boolval"; break;
      case NumberValue::Kind::Int: v = PlistValue::integer(n->i); break;
      case NumberValue::Kind::UInt: v = PlistValue::unsigned_integer(n->u); break;
      case NumberValue::Kind::Float: v = PlistValue(double(n->f)), k = "NS.dblval"; break;
      case NumberValue::Kind::Double: v = PlistValue(n->d), k = "NS.dblval"; break;
    }
  if (key) *key = k;
  return v;
}

using EntryKeys = std::vector<std::pair<std::string, PlistValue>>;

// The keys the archiver writes for an object of one of its own classes, after "$class": those
// of its object entry (a number's under the keys NSNumber's initWithCoder: reads). A
// collection's members are encoded here, in order.
EntryKeys value_keys(Environment& env, GuestAddr a, GuestAddr o, ValueClass c) {
  switch (c) {
    case ValueClass::String: return {{"NS.string", PlistValue(ns_string_to_utf8(env, o))}};
    case ValueClass::Number: {
      const char* key = nullptr;
      PlistValue v = number_value(env, o, &key);
      return {{key, std::move(v)}};
    }
    case ValueClass::Data: return {{"NS.data", PlistValue(ns_data_bytes(env, o))}};
    case ValueClass::Date: return {{"NS.time", PlistValue(ns_date_reference_seconds(env, o))}};
    case ValueClass::Set:
    case ValueClass::Array: {
      std::vector<uint64_t> members;
      for (GuestAddr m : c == ValueClass::Set ? ns_set_to_vec(env, o) : ns_array_to_vec(env, o))
        members.push_back(encode_object(env, a, m));
      return {{"NS.objects", PlistValue(uid_array(members))}};
    }
    case ValueClass::Dictionary: {
      std::vector<uint64_t> keys, values;
      for (auto [k, v] : ns_dictionary_keys(env, o)) {
        keys.push_back(encode_object(env, a, k));
        values.push_back(encode_object(env, a, v));
      }
      return {{"NS.keys", PlistValue(uid_array(keys))}, {"NS.objects", PlistValue(uid_array(values))}};
    }
    case ValueClass::Null:
    case ValueClass::None: break;
  }
  return {};
}

uint64_t plain_value(Environment& env, GuestAddr a, GuestAddr o, PlistValue v) {
  uint64_t uid = append(env, a, std::move(v));
  index_object(env, a, o, uid);
  return uid;
}

uint64_t encode_object_plain(Environment& env, GuestAddr a, GuestAddr o, bool replaced) {
  if (!o) return 0;
  {
    KeyedArchiverState& s = state(env, a);
    if (auto it = s.object_index.find(o); it != s.object_index.end()) return it->second;
  }
  ValueClass c = value_class_of(env, o);
  switch (c) {
    case ValueClass::String:
      if (objc_is_kind_of_class_named(env, o, "NSMutableString"))
        return fixed_entry(env, a, o, "NSMutableString", value_keys(env, a, o, c));
      return plain_value(env, a, o, PlistValue(ns_string_to_utf8(env, o)));
    case ValueClass::Number: return plain_value(env, a, o, number_value(env, o));
    case ValueClass::Data:
      if (objc_is_kind_of_class_named(env, o, "NSMutableData"))
        return fixed_entry(env, a, o, "NSMutableData", value_keys(env, a, o, c));
      return plain_value(env, a, o, PlistValue(ns_data_bytes(env, o)));
    case ValueClass::Null: return fixed_entry(env, a, o, "NSNull", {});
    case ValueClass::Date: return fixed_entry(env, a, o, "NSDate", value_keys(env, a, o, c));
    case ValueClass::Set:
    case ValueClass::Array:
    case ValueClass::Dictionary: {
      HostNestingLevel nesting(env);
      std::string name = c == ValueClass::Set     ? collection_class_name(env, o, "NSMutableSet", "NSSet")
                         : c == ValueClass::Array ? collection_class_name(env, o, "NSMutableArray", "NSArray")
                                                  : collection_class_name(env, o, "NSMutableDictionary", "NSDictionary");
      uint64_t uid = reserve_slot(env, a, o);
      EntryKeys keys = value_keys(env, a, o, c);
      uint64_t desc = class_entry(env, a, name, o);
      PlistDict d;
      d.set("$class", PlistValue(PlistUid{desc}));
      for (auto& [k, v] : keys) d.set(std::move(k), std::move(v));
      fill_slot(env, a, uid, std::move(d));
      return uid;
    }
    case ValueClass::None: break;
  }
  if (objc_responds_to_selector_named(env, o, "encodeWithCoder:")) return encode_object_with_coder(env, a, o, replaced);
  objc_raise_exception(env, "NSInvalidArgumentException",
                       "-[" + std::string(objc_class_name(objc_runtime(env), class_of(env, o))) +
                           " encodeWithCoder:]: unrecognized selector sent to instance " + hex_text(o));
}

// An object as the archive meets it: with a delegate, the object's own replacement and then the
// delegate's substitute (or nil) are encoded in its place, the delegate told of each replacement
// and of every object encoded; an object met again is its first UID, asked nothing.
uint64_t encode_object(Environment& env, GuestAddr a, GuestAddr o) {
  if (!o) return 0;
  GuestAddr delegate = 0;
  {
    KeyedArchiverState& s = state(env, a);
    if (auto it = s.object_index.find(o); it != s.object_index.end()) return it->second;
    delegate = s.delegate;
  }
  if (!delegate) return encode_object_plain(env, a, o, false);
  auto tell = [&](std::string_view selector, std::initializer_list<uint32_t> args) {
    if (objc_responds_to_selector_named(env, delegate, selector)) objc_send_named(env, delegate, selector, args);
  };
  GuestAddr r = o;
  if (value_class_of(env, o) == ValueClass::None &&
      objc_responds_to_selector_named(env, o, "replacementObjectForKeyedArchiver:")) {
    if (GuestAddr replacement = objc_send_named(env, o, "replacementObjectForKeyedArchiver:", {a})) r = replacement;
  }
  if (r != o) tell("archiver:willReplaceObject:withObject:", {a, o, r});
  if (objc_responds_to_selector_named(env, delegate, "archiver:willEncodeObject:")) {
    GuestAddr substitute = objc_send_named(env, delegate, "archiver:willEncodeObject:", {a, r});
    if (substitute != r) tell("archiver:willReplaceObject:withObject:", {a, r, substitute});
    r = substitute;
  }
  if (!r) return 0;
  uint64_t uid = encode_object_plain(env, a, r, true);
  if (r != o) index_object(env, a, o, uid);
  tell("archiver:didEncodeObject:", {a, r});
  return uid;
}

// Sets the key in the innermost dictionary; dropped when there is none.
void set_key(Environment& env, GuestAddr a, std::string key, PlistValue v) {
  KeyedArchiverState& s = state(env, a);
  if (!s.dictionaries.empty()) s.dictionaries.back().set(std::move(key), std::move(v));
}
void set_key(Environment& env, GuestAddr a, GuestAddr key, PlistValue v) {
  set_key(env, a, ns_string_to_utf8(env, key), std::move(v));
}

std::vector<uint8_t> serialise(Environment& env, GuestAddr a) {
  KeyedArchiverState& s = state(env, a);
  s.finished = true;
  PlistDict root;
  root.set("$version", PlistValue::integer(100000));
  root.set("$archiver", PlistValue("NSKeyedArchiver"));
  root.set("$top", PlistValue(s.dictionaries.empty() ? PlistDict() : s.dictionaries.front()));
  root.set("$objects", PlistValue(s.objects));
  PlistWriteResult w = s.xml ? plist_write_xml(PlistValue(std::move(root))) : plist_write_binary(PlistValue(std::move(root)));
  if (!w) env_guest_crash(env, "NSKeyedArchiver: cannot serialise archive: " + w.error);
  return std::move(w.bytes);
}

std::string geometry_text(std::initializer_list<float> values, bool rect) {
  std::vector<std::string> t;
  for (float v : values) t.push_back(ns_archiver_number_text(v));
  if (rect) return "{{" + t[0] + ", " + t[1] + "}, {" + t[2] + ", " + t[3] + "}}";
  return "{" + t[0] + ", " + t[1] + "}";
}

// ---- methods ----

GuestAddr NSKeyedArchiver_initForWritingWithMutableData(Environment& env, GuestAddr self, GuestAddr, GuestAddr data) {
  KeyedArchiverState fresh;
  fresh.data = objc_retain(env, data);
  std::unique_ptr<HostState> old = objc_host_object_take(objc_runtime(env), self);
  objc_host_object_insert_keyed_archiver(objc_runtime(env), self, std::move(fresh));
  if (KeyedArchiverState* s = host_state_cast<KeyedArchiverState>(old.get())) release_state(env, *s);
  return self;
}
void NSKeyedArchiver_setOutputFormat(Environment& env, GuestAddr self, GuestAddr, uint32_t format) {
  state(env, self).xml = format == 100;
}
uint32_t NSKeyedArchiver_outputFormat(Environment& env, GuestAddr self, GuestAddr) {
  return state(env, self).xml ? 100 : 200;
}
void tell_delegate(Environment& env, GuestAddr self, std::string_view selector) {
  GuestAddr delegate = state(env, self).delegate;
  if (delegate && objc_responds_to_selector_named(env, delegate, selector))
    objc_send_named(env, delegate, selector, {self});
}
GuestAddr NSKeyedArchiver_delegate(Environment& env, GuestAddr self, GuestAddr) { return state(env, self).delegate; }
void NSKeyedArchiver_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  state(env, self).delegate = delegate;
}
void NSKeyedArchiver_finishEncoding(Environment& env, GuestAddr self, GuestAddr) {
  if (state(env, self).finished) return;
  tell_delegate(env, self, "archiverWillFinish:");
  if (state(env, self).finished) return;  // the delegate finished it
  std::vector<uint8_t> bytes = serialise(env, self);
  if (GuestAddr data = state(env, self).data) {
    if (bytes.size() > UINT32_MAX) env_guest_crash(env, "guest heap exhausted");
    GuestAddr block = env_heap(env).alloc(GuestSize(bytes.size()));
    env_memory(env).write_bytes(block, bytes);
    objc_send_named(env, data, "appendBytes:length:", {block, uint32_t(bytes.size())});
    env_heap(env).free(block);
  }
  tell_delegate(env, self, "archiverDidFinish:");
}
void NSKeyedArchiver_encodeObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj, GuestAddr key) {
  state(env, self);
  uint64_t uid = encode_object(env, self, obj);
  set_key(env, self, key, PlistValue(PlistUid{uid}));
}
void NSKeyedArchiver_encodeConditionalObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj,
                                             GuestAddr key) {
  KeyedArchiverState& s = state(env, self);
  auto it = obj ? s.object_index.find(obj) : s.object_index.end();
  set_key(env, self, key, PlistValue(PlistUid{it == s.object_index.end() ? 0 : it->second}));
}
void NSKeyedArchiver_encodeBool(Environment& env, GuestAddr self, GuestAddr, bool v, GuestAddr key) {
  set_key(env, self, key, PlistValue(v));
}
void NSKeyedArchiver_encodeInt(Environment& env, GuestAddr self, GuestAddr, int32_t v, GuestAddr key) {
  set_key(env, self, key, PlistValue::integer(v));
}
void NSKeyedArchiver_encodeInt64(Environment& env, GuestAddr self, GuestAddr, int64_t v, GuestAddr key) {
  set_key(env, self, key, PlistValue::integer(v));
}
void NSKeyedArchiver_encodeFloat(Environment& env, GuestAddr self, GuestAddr, float v, GuestAddr key) {
  set_key(env, self, key, PlistValue(double(v)));
}
void NSKeyedArchiver_encodeDouble(Environment& env, GuestAddr self, GuestAddr, double v, GuestAddr key) {
  set_key(env, self, key, PlistValue(v));
}
void NSKeyedArchiver_encodeBytes(Environment& env, GuestAddr self, GuestAddr, GuestAddr bytes, uint32_t length,
                                 GuestAddr key) {
  state(env, self);
  PlistData copy;
  if (bytes) {
    std::span<const uint8_t> s = env_memory(env).bytes(bytes, length);
    copy.assign(s.begin(), s.end());
  }
  set_key(env, self, key, PlistValue(std::move(copy)));
}
void NSKeyedArchiver_encodeCGPoint(Environment& env, GuestAddr self, GuestAddr, CGPoint p, GuestAddr key) {
  set_key(env, self, key, PlistValue(geometry_text({p.x, p.y}, false)));
}
void NSKeyedArchiver_encodeCGSize(Environment& env, GuestAddr self, GuestAddr, CGSize s, GuestAddr key) {
  set_key(env, self, key, PlistValue(geometry_text({s.width, s.height}, false)));
}
void NSKeyedArchiver_encodeCGRect(Environment& env, GuestAddr self, GuestAddr, CGRect r, GuestAddr key) {
  set_key(env, self, key,
          PlistValue(geometry_text({r.origin.x, r.origin.y, r.size.width, r.size.height}, true)));
}
bool NSKeyedArchiver_allowsKeyedCoding(Environment&, GuestAddr, GuestAddr) { return true; }
void NSKeyedArchiver_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::unique_ptr<HostState> taken = objc_host_object_take(objc_runtime(env), self);
  if (KeyedArchiverState* s = host_state_cast<KeyedArchiverState>(taken.get())) release_state(env, *s);
  taken.reset();
  objc_free_object(env, self);
}

GuestAddr NSKeyedArchiver_class_archivedDataWithRootObject(Environment& env, GuestAddr, GuestAddr, GuestAddr root) {
  std::vector<uint8_t> bytes = ns_archiver_archive_root(env, root);
  return objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), bytes));
}
bool NSKeyedArchiver_class_archiveRootObject(Environment& env, GuestAddr, GuestAddr, GuestAddr root, GuestAddr path) {
  std::vector<uint8_t> bytes = ns_archiver_archive_root(env, root);
  return ns_write_guest_file(env, path, bytes, false);
}

// encodeWithCoder: of the classes the archiver writes itself: the keys of the archiver's own
// entry for the receiver, written into the coder's current object, which is what an app's
// encodeWithCoder: calling its superclass's writes. Only the keyed archiver is such a coder.
void ArchivedValue_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  if (!objc_is_kind_of_class_named(env, coder, "NSKeyedArchiver"))
    env_guest_crash(env, "-[" + std::string(objc_class_name(objc_runtime(env), class_of(env, self))) +
                             " encodeWithCoder:] with a coder that is not an NSKeyedArchiver (" + hex_text(coder) + ")");
  HostNestingLevel nesting(env);
  for (auto& [k, v] : value_keys(env, coder, self, value_class_of(env, self))) set_key(env, coder, std::move(k), std::move(v));
}

constexpr HostMethod kValueEncoding[] = {{"encodeWithCoder:", host_fn<&ArchivedValue_encodeWithCoder>}};
// NSNull answers encodeWithCoder: itself, with no keys, as the archiver writes it.
constexpr HostCategoryDescriptor kArchiverCategories[] = {
    {"NSString", {}, kValueEncoding}, {"NSNumber", {}, kValueEncoding}, {"NSData", {}, kValueEncoding},
    {"NSDate", {}, kValueEncoding},   {"NSArray", {}, kValueEncoding},  {"NSSet", {}, kValueEncoding},
    {"NSDictionary", {}, kValueEncoding},
};

GuestAddr name_or_nil(Environment& env, const std::unordered_map<GuestAddr, std::string>& names, GuestAddr cls) {
  auto it = names.find(cls);
  return it == names.end() ? 0 : ns_string_new_autoreleased(env, it->second);
}
void set_name(Environment& env, std::unordered_map<GuestAddr, std::string>& names, GuestAddr name, GuestAddr cls) {
  if (!cls) return;
  if (!name) {
    names.erase(cls);
    return;
  }
  names[cls] = ns_string_to_utf8(env, name);
}
void NSKeyedArchiver_class_setClassName(Environment& env, GuestAddr, GuestAddr, GuestAddr name, GuestAddr cls) {
  set_name(env, env_state<ArchiverClassNames>(env).names, name, cls);
}
GuestAddr NSKeyedArchiver_class_classNameForClass(Environment& env, GuestAddr, GuestAddr, GuestAddr cls) {
  return name_or_nil(env, env_state<ArchiverClassNames>(env).names, cls);
}
void NSKeyedArchiver_setClassName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name, GuestAddr cls) {
  set_name(env, state(env, self).class_names, name, cls);
}
GuestAddr NSKeyedArchiver_classNameForClass(Environment& env, GuestAddr self, GuestAddr, GuestAddr cls) {
  return name_or_nil(env, state(env, self).class_names, cls);
}

constexpr HostMethod kArchiverClassMethods[] = {
    {"archivedDataWithRootObject:", host_fn<&NSKeyedArchiver_class_archivedDataWithRootObject>},
    {"archiveRootObject:toFile:", host_fn<&NSKeyedArchiver_class_archiveRootObject>},
    {"setClassName:forClass:", host_fn<&NSKeyedArchiver_class_setClassName>},
    {"classNameForClass:", host_fn<&NSKeyedArchiver_class_classNameForClass>},
};
constexpr HostMethod kArchiverInstanceMethods[] = {
    {"initForWritingWithMutableData:", host_fn<&NSKeyedArchiver_initForWritingWithMutableData>},
    {"setOutputFormat:", host_fn<&NSKeyedArchiver_setOutputFormat>},
    {"outputFormat", host_fn<&NSKeyedArchiver_outputFormat>},
    {"finishEncoding", host_fn<&NSKeyedArchiver_finishEncoding>},
    {"delegate", host_fn<&NSKeyedArchiver_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&NSKeyedArchiver_setDelegate>, HostCallKind::leaf},
    {"setClassName:forClass:", host_fn<&NSKeyedArchiver_setClassName>},
    {"classNameForClass:", host_fn<&NSKeyedArchiver_classNameForClass>},
    {"encodeObject:forKey:", host_fn<&NSKeyedArchiver_encodeObject>},
    {"encodeConditionalObject:forKey:", host_fn<&NSKeyedArchiver_encodeConditionalObject>},
    {"encodeBool:forKey:", host_fn<&NSKeyedArchiver_encodeBool>},
    {"encodeInt:forKey:", host_fn<&NSKeyedArchiver_encodeInt>},
    {"encodeInteger:forKey:", host_fn<&NSKeyedArchiver_encodeInt>},
    {"encodeInt32:forKey:", host_fn<&NSKeyedArchiver_encodeInt>},
    {"encodeInt64:forKey:", host_fn<&NSKeyedArchiver_encodeInt64>},
    {"encodeFloat:forKey:", host_fn<&NSKeyedArchiver_encodeFloat>},
    {"encodeDouble:forKey:", host_fn<&NSKeyedArchiver_encodeDouble>},
    {"encodeBytes:length:forKey:", host_fn<&NSKeyedArchiver_encodeBytes>},
    {"encodeCGPoint:forKey:", host_fn<&NSKeyedArchiver_encodeCGPoint>},
    {"encodeCGSize:forKey:", host_fn<&NSKeyedArchiver_encodeCGSize>},
    {"encodeCGRect:forKey:", host_fn<&NSKeyedArchiver_encodeCGRect>},
    {"allowsKeyedCoding", host_fn<&NSKeyedArchiver_allowsKeyedCoding>, HostCallKind::leaf},
    {"dealloc", host_fn<&NSKeyedArchiver_dealloc>},
};
constexpr HostClassDescriptor kArchiverClasses[] = {
    {"NSKeyedArchiver", kArchiverClassMethods, kArchiverInstanceMethods, "NSCoder"},
};

}  // namespace

std::string ns_archiver_number_text(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (v == 0) return "0";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::vector<uint8_t> ns_archiver_archive_root(Environment& env, GuestAddr root) {
  GuestAddr a = objc_alloc_instance(env, objc_class_by_name(env, "NSKeyedArchiver"));
  objc_host_object_insert_keyed_archiver(objc_runtime(env), a, KeyedArchiverState{});
  // The archiver dies with its state when the encoding ends normally; an exception from the app's
  // encodeWithCoder: leaves both behind, since releasing runs guest code.
  struct Finally {
    Environment& env;
    GuestAddr a;
    int exceptions = std::uncaught_exceptions();
    ~Finally() {
      if (std::uncaught_exceptions() > exceptions) return;
      std::unique_ptr<HostState> taken = objc_host_object_take(objc_runtime(env), a);
      if (KeyedArchiverState* s = host_state_cast<KeyedArchiverState>(taken.get())) release_state(env, *s);
      taken.reset();
      objc_free_object(env, a);
    }
  } finally{env, a};
  uint64_t uid = encode_object(env, a, root);
  KeyedArchiverState& s = state(env, a);
  if (!s.dictionaries.empty()) s.dictionaries.back().set("root", PlistValue(PlistUid{uid}));
  return serialise(env, a);
}

std::span<const HostClassDescriptor> foundation_archiver_classes() { return kArchiverClasses; }
HostCategoryList foundation_archiver_categories() { return kArchiverCategories; }

}  // namespace vh

/*
 * Converts between guest objects and PlistValue trees, and uses that to save a collection as an
 * XML property list and to load one. Both conversions recurse through arrays and dictionaries.
 * Going out, one unsupported member makes the whole result empty, so no partial tree reaches the
 * file; coming in, objects are built with a reference the caller owns, and the code drops its
 * references to the children once their container has been filled.
 */
#include "runtime/foundation/minimal_plist.h"

#include "common/plist.h"
#include "runtime/core/fs.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// Numbers come autoreleased, while the other objects built here are owned by the caller; the
// retain lets callers release every kind by the same rule.
GuestAddr number_object(Environment& env, const NumberValue& v) {
  return objc_retain(env, ns_number_new_autoreleased(env, v));
}

}  // namespace

std::optional<PlistValue> ns_object_to_plist_value(Environment& env, GuestAddr obj) {
  if (!obj) return std::nullopt;
  ObjcRuntime& rt = objc_runtime(env);
  if (NumberValue* n = objc_host_object_get_nsnumber(rt, obj)) {
    // The kind is carried over so that a boolean does not turn into an integer and a large
    // unsigned value does not turn negative; the remaining kinds go out as a real.
    switch (n->kind) {
      case NumberValue::Kind::Bool: return PlistValue(n->b);
      case NumberValue::Kind::Int: return PlistValue::integer(n->i);
      case NumberValue::Kind::UInt: return PlistValue::unsigned_integer(n->u);
      default: return PlistValue(ns_number_to_double(*n));
    }
  }
  // The host state test catches strings made by this runtime; the class test also admits
  // subclasses that hold no such state.
  if (objc_host_object_get_nsstring(rt, obj) || objc_is_kind_of_class_named(env, obj, "NSString"))
    return PlistValue(ns_string_to_utf8(env, obj));
  if (objc_host_object_get_nsdata(rt, obj) || objc_is_kind_of_class_named(env, obj, "NSData"))
    return PlistValue(PlistData(ns_data_bytes(env, obj)));
  if (objc_is_kind_of_class_named(env, obj, "NSDate")) {
    return PlistValue(PlistDate{ns_date_reference_seconds(env, obj)});
  }
  // The leaf types have returned by now, so a guard is held only from here on, one for each
  // container level while its members are converted.
  NsNestingGuard guard(env, "-[NSArray writeToFile:atomically:]");
  if (objc_host_object_get_nsarray(rt, obj) || objc_is_kind_of_class_named(env, obj, "NSArray")) {
    PlistArray out;
    for (GuestAddr e : ns_array_to_vec(env, obj)) {
      std::optional<PlistValue> v = ns_object_to_plist_value(env, e);
      if (!v) return std::nullopt;
      out.push_back(std::move(*v));
    }
    return PlistValue(std::move(out));
  }
  if (objc_host_object_get_nsdictionary(rt, obj) || objc_is_kind_of_class_named(env, obj, "NSDictionary")) {
    PlistDict out;
    for (auto [k, v] : ns_dictionary_keys(env, obj)) {
      // Property-list dictionaries have string keys, so {1: "a"} fails as a whole even though its
      // value could be stored.
      if (!k || !objc_is_kind_of_class_named(env, k, "NSString")) return std::nullopt;
      std::optional<PlistValue> pv = ns_object_to_plist_value(env, v);
      if (!pv) return std::nullopt;
      out.set(ns_string_to_utf8(env, k), std::move(*pv));
    }
    return PlistValue(std::move(out));
  }
  return std::nullopt;
}

GuestAddr ns_object_from_plist_value(Environment& env, const PlistValue& value, bool mutable_containers) {
  switch (value.kind()) {
    case PlistKind::String:
      return mutable_containers ? ns_string_mutable_from_utf8(env, *value.as_string())
                                : ns_string_from_utf8(env, *value.as_string());
    case PlistKind::Integer: {
      const PlistInteger& i = *value.as_integer();
      return number_object(env, i.is_unsigned ? NumberValue::of_uint(i.bits) : NumberValue::of_int(i.as_signed()));
    }
    case PlistKind::Real: return number_object(env, NumberValue::of_double(*value.as_real()));
    case PlistKind::Boolean: return number_object(env, NumberValue::of_bool(*value.as_boolean()));
    case PlistKind::Data: return ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), *value.as_data());
    case PlistKind::Date: return ns_date_new(env, value.as_date()->seconds);
    case PlistKind::Array: {
      std::vector<GuestAddr> ids;
      for (const PlistValue& e : *value.as_array()) ids.push_back(ns_object_from_plist_value(env, e, mutable_containers));
      GuestAddr cls = objc_class_by_name(env, mutable_containers ? "NSMutableArray" : "NSArray");
      GuestAddr array = ns_array_new_with_objects(env, cls, ids);
      // The array has been built by now, so this function's own reference to each child can go;
      // doing it earlier could free a child before the array takes it.
      for (GuestAddr o : ids) objc_release(env, o);
      return array;
    }
    case PlistKind::Dictionary: {
      std::vector<NsPair> pairs;
      for (const auto& [k, v] : *value.as_dict())
        pairs.emplace_back(ns_string_from_utf8(env, k), ns_object_from_plist_value(env, v, mutable_containers));
      GuestAddr cls = objc_class_by_name(env, mutable_containers ? "NSMutableDictionary" : "NSDictionary");
      GuestAddr dict = ns_dictionary_new_with_pairs(env, cls, pairs);
      for (auto [k, v] : pairs) {
        objc_release(env, k);
        objc_release(env, v);
      }
      return dict;
    }
    case PlistKind::Uid: return 0;
  }
  return 0;
}

bool ns_write_plist_file(Environment& env, GuestAddr object, GuestAddr path) {
  std::optional<PlistValue> value = ns_object_to_plist_value(env, object);
  // A lone string or number converts but is refused as a root; a nil object fails too, as it gives
  // no value at all.
  if (!value || !(value->is(PlistKind::Array) || value->is(PlistKind::Dictionary))) return false;
  PlistWriteResult xml = plist_write_xml(*value);
  if (!xml) return false;
  return ns_write_guest_file(env, path, xml.bytes, false);
}

std::optional<GuestAddr> ns_load_plist_file(Environment& env, GuestAddr path, std::string_view root_class) {
  std::optional<MappedPath> mapped = fs_host_path(env_fs(env), ns_string_to_utf8(env, path));
  if (!mapped) return std::nullopt;
  PlistResult read = plist_read_file(mapped->host);
  if (!read) return std::nullopt;
  GuestAddr root = ns_object_from_plist_value(env, read.value, false);
  // A file of the wrong shape, say a dictionary where NSArray is asked for, counts as a failed
  // load; the tree is released because no caller will receive it.
  if (!objc_is_kind_of_class_named(env, root, root_class)) {
    objc_release(env, root);
    return std::nullopt;
  }
  return root;
}

}  // namespace vh

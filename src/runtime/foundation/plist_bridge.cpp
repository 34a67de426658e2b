/*
 * Converts between guest Foundation objects and host PlistValue trees, and builds the property
 * list methods of NSPropertyListSerialization and NSString on those two conversions. Writing runs
 * from object to tree through to_plist, then to bytes through one of the plist writers; reading
 * runs from bytes through the plist parser to a tree, then to new objects. A write is all or
 * nothing: one member that has no property list form fails the whole conversion. Objects built
 * from a tree come back owned, so the guest-facing methods autorelease them, while the file loader
 * hands that ownership to its caller. Errors reach the guest through optional out addresses, or as
 * an exception in the NSString case.
 */
#include "runtime/foundation/plist_bridge.h"

#include <algorithm>

#include "common/plist.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/run_loop.h"
#include "runtime/core/fs.h"
#include "runtime/core/host_memory.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/io.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

constexpr std::string_view kInvalid = "Property list invalid for format";
constexpr uint32_t kOpenStepFormat = 1, kXmlFormat = 100, kBinaryFormat = 200;

// The result is owned: callers either put it in a container and release it, or autorelease it.
GuestAddr number_object(Environment& env, const NumberValue& v) {
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, "NSNumber"));
  objc_host_object_insert_nsnumber(objc_runtime(env), obj, v);
  return obj;
}

// A conversion in progress: the containers being converted (outermost first), so that a
// container met again inside itself, or nesting past the writers' limit, gives nothing; and the
// host bytes of the tree so far, so that a graph whose shared members would come again at each
// of their places gives nothing once the tree could no longer fit the guest's memory (what the
// API answers for an object it cannot write) instead of taking the host's.
struct Conversion {
  // This is the path from the root to the current container, not a list of all objects seen. An
  // array holding the same child twice converts it twice, since the child is popped in between; a
  // child holding its own parent finds the parent here and fails.
  std::vector<GuestAddr> open;
  uint64_t bytes = 0;
  bool count(uint64_t more) {
    // The total only grows, even when a container is finished, because its converted values stay
    // in the tree. Text and data are counted in two steps, once with 0 on entry and once with
    // their size, so a 5-byte string adds two PlistValue sizes plus 5.
    bytes += sizeof(PlistValue) + more;
    return bytes < kGuestGrowthLimit;
  }
};

// Converts one object.
std::optional<PlistValue> to_plist(Environment& env, GuestAddr obj, Conversion& conversion) {
  // A nil object fails here, which in turn fails whatever container held it. Counting before any
  // work means that even empty containers and numbers use up the budget.
  if (!obj || !conversion.count(0)) return std::nullopt;
  std::vector<GuestAddr>& open = conversion.open;
  ObjcRuntime& rt = objc_runtime(env);
  // Either test is enough: host string state settles it without a class lookup by name, and the
  // class test takes in strings that lack that state.
  if (objc_host_object_get_nsstring(rt, obj) || objc_is_kind_of_class_named(env, obj, "NSString")) {
    std::string text = ns_string_to_utf8(env, obj);
    if (!conversion.count(text.size())) return std::nullopt;
    return PlistValue(std::move(text));
  }
  if (objc_is_kind_of_class_named(env, obj, "NSNumber")) {
    std::optional<NumberValue> n = ns_number_value_of(env, obj);
    if (!n) return std::nullopt;
    // The kind decides the property list type, so a Bool stays a boolean and does not turn into
    // the integer 1, and UInt keeps values above the signed range.
    switch (n->kind) {
      case NumberValue::Kind::Bool: return PlistValue(n->b);
      case NumberValue::Kind::Int: return PlistValue::integer(n->i);
      case NumberValue::Kind::UInt: return PlistValue::unsigned_integer(n->u);
      // Widening a float is exact, so 1.5f gives 1.5, but 0.1f gives about 0.100000001490116 and
      // not 0.1.
      case NumberValue::Kind::Float: return PlistValue(double(n->f));
      case NumberValue::Kind::Double: return PlistValue(n->d);
    }
    return std::nullopt;
  }
  if (objc_host_object_get_nsdata(rt, obj) || objc_is_kind_of_class_named(env, obj, "NSData")) {
    std::vector<uint8_t> bytes = ns_data_bytes(env, obj);
    if (!conversion.count(bytes.size())) return std::nullopt;
    return PlistValue(PlistData(std::move(bytes)));
  }
  if (objc_is_kind_of_class_named(env, obj, "NSDate")) return PlistValue(PlistDate{ns_date_reference_seconds(env, obj)});
  // Kept for the branch below; past the next line the object is an array or, if this is false, a
  // dictionary.
  bool is_array = objc_is_kind_of_class_named(env, obj, "NSArray");
  if (!is_array && !objc_is_kind_of_class_named(env, obj, "NSDictionary")) return std::nullopt;
  // Only containers take up a level, so a string inside the deepest allowed container still
  // converts. The test comes before the push, so at most kPlistMaxDepth containers are open at
  // once.
  if (open.size() >= size_t(kPlistMaxDepth) || std::find(open.begin(), open.end(), obj) != open.end())
    return std::nullopt;
  open.push_back(obj);
  std::optional<PlistValue> out;
  if (is_array) {
    PlistArray items;
    // A failed member sets this flag and breaks instead of returning, so that the pop below still
    // matches the push. An empty array leaves it true and converts to an empty list.
    bool ok = true;
    for (GuestAddr e : ns_array_to_vec(env, obj)) {
      std::optional<PlistValue> v = to_plist(env, e, conversion);
      if (!v) {
        ok = false;
        break;
      }
      items.push_back(std::move(*v));
    }
    if (ok) out = PlistValue(std::move(items));
  } else {
    PlistDict dict;
    bool ok = true;
    for (auto [k, v] : ns_dictionary_keys(env, obj)) {
      std::optional<PlistValue> pv;
      // A nil key or one that is not a string leaves pv empty, so it ends the conversion the same
      // way as a value that cannot be converted.
      if (k && objc_is_kind_of_class_named(env, k, "NSString")) pv = to_plist(env, v, conversion);
      if (!pv) {
        ok = false;
        break;
      }
      dict.set(ns_string_to_utf8(env, k), std::move(*pv));  // a repeated key keeps its first place
    }
    if (ok) out = PlistValue(std::move(dict));
  }
  open.pop_back();
  return out;
}

// Gives nullopt when the writer refuses the tree; otherwise the bytes are moved out of the result,
// not copied.
std::optional<std::vector<uint8_t>> serialise(const PlistValue& tree, uint32_t format) {
  PlistWriteResult w = format == kBinaryFormat ? plist_write_binary(tree) : plist_write_xml(tree);
  if (!w) return std::nullopt;
  return std::move(w.bytes);
}

GuestAddr autoreleased_data(Environment& env, std::span<const uint8_t> bytes) {
  return objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), bytes));
}

// Out parameters are optional for the guest, so address 0 means nothing is stored. The value is
// still computed first, as it is an argument: an error object is made even when nobody asked for
// it.
void store_word(Environment& env, GuestAddr at, uint32_t value) {
  if (at) env_cpu(env).memory().write_u32(at, value);
}
// Whether a tree has only what the old text form holds: strings, data, arrays and dictionaries.
bool openstep_only(const PlistValue& v) {
  // Containers pass when all their members do, so an empty one passes and an array of "a" and 5
  // fails on the 5. Dictionary keys need no test, as they are strings in the tree.
  if (const PlistArray* a = v.as_array())
    return std::all_of(a->begin(), a->end(), [](const PlistValue& e) { return openstep_only(e); });
  if (const PlistDict* d = v.as_dict())
    return std::all_of(d->entries().begin(), d->entries().end(), [](const auto& e) { return openstep_only(e.second); });
  return v.is(PlistKind::String) || v.is(PlistKind::Data);
}

// The write side of both forms; a failed conversion reports through `invalid`.
template <class Invalid>
GuestAddr write_data(Environment& env, GuestAddr plist, uint32_t format, Invalid invalid) {
  std::optional<PlistValue> tree = ns_object_to_plist_value(env, plist);
  if (!tree) {
    invalid();
    return 0;
  }
  std::optional<std::vector<uint8_t>> bytes = serialise(*tree, format);
  return bytes ? autoreleased_data(env, *bytes) : 0;
}

// The read side of both forms; a reader failure reports its message through `failed`.
template <class Failed>
GuestAddr read_data(Environment& env, GuestAddr data, uint32_t options, GuestAddr format_out, Failed failed) {
  std::vector<uint8_t> bytes = ns_data_bytes(env, data);
  PlistResult read = plist_parse(bytes);
  if (!read) {
    failed(read.error);
    return 0;
  }
  // The size test must come first, since the comparison reads six bytes and shorter input does not
  // have them.
  bool binary = bytes.size() >= 6 && std::equal(bytes.begin(), bytes.begin() + 6, "bplist");
  // Stored only after a successful parse, so a failed read leaves the guest's format word as it
  // was.
  store_word(env, format_out, binary ? kBinaryFormat : kXmlFormat);
  return objc_autorelease(env, ns_object_from_plist_value(env, read.value, options != 0));
}

GuestAddr NSPropertyListSerialization_class_dataWithPropertyList(Environment& env, GuestAddr, GuestAddr,
                                                                 GuestAddr plist, uint32_t format, uint32_t,
                                                                 GuestAddr error_out) {
  return write_data(env, plist, format,
                    [&] { store_word(env, error_out, ns_error_new(env, "NSCocoaErrorDomain", 3851, kInvalid)); });
}
GuestAddr NSPropertyListSerialization_class_dataFromPropertyList(Environment& env, GuestAddr, GuestAddr,
                                                                 GuestAddr plist, uint32_t format,
                                                                 GuestAddr description_out) {
  return write_data(env, plist, format, [&] { store_word(env, description_out, ns_string_new_autoreleased(env, kInvalid)); });
}
GuestAddr NSPropertyListSerialization_class_propertyListWithData(Environment& env, GuestAddr, GuestAddr,
                                                                 GuestAddr data, uint32_t options,
                                                                 GuestAddr format_out, GuestAddr error_out) {
  return read_data(env, data, options, format_out, [&](const std::string& message) {
    store_word(env, error_out, ns_error_new(env, "NSCocoaErrorDomain", 3840, message));
  });
}
GuestAddr NSPropertyListSerialization_class_propertyListFromData(Environment& env, GuestAddr, GuestAddr,
                                                                 GuestAddr data, uint32_t option,
                                                                 GuestAddr format_out, GuestAddr description_out) {
  return read_data(env, data, option, format_out, [&](const std::string& message) {
    store_word(env, description_out, ns_string_new_autoreleased(env, message));
  });
}

// The text and binary forms hold every property list; the old text form only strings, data,
// arrays and dictionaries; any other format nothing.
bool NSPropertyListSerialization_class_propertyListIsValidForFormat(Environment& env, GuestAddr, GuestAddr,
                                                                    GuestAddr plist, uint32_t format) {
  // Unknown formats are turned away before the object graph is walked, which is the costly part.
  if (format != kOpenStepFormat && format != kXmlFormat && format != kBinaryFormat) return false;
  std::optional<PlistValue> tree = ns_object_to_plist_value(env, plist);
  // A dictionary with a number in it is valid for 100 and 200 but not for 1.
  return tree && (format != kOpenStepFormat || openstep_only(*tree));
}
GuestAddr NSPropertyListSerialization_class_propertyListWithStream(Environment& env, GuestAddr, GuestAddr,
                                                                   GuestAddr stream, uint32_t options,
                                                                   GuestAddr format_out, GuestAddr error_out) {
  // The stream is read whole and wrapped in data, so that parsing, format reporting and errors are
  // those of propertyListWithData.
  std::vector<uint8_t> bytes = ns_stream_read_all(env, stream);
  GuestAddr data = objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), bytes));
  return NSPropertyListSerialization_class_propertyListWithData(env, 0, 0, data, options, format_out, error_out);
}
// The bytes dataWithPropertyList:format:options:error: makes, written to an open stream: their
// count, or 0 with the error (the stream's own when a write fails).
int32_t NSPropertyListSerialization_class_writePropertyList(Environment& env, GuestAddr, GuestAddr, GuestAddr plist,
                                                            GuestAddr stream, uint32_t format, uint32_t options,
                                                            GuestAddr error_out) {
  GuestAddr data = NSPropertyListSerialization_class_dataWithPropertyList(env, 0, 0, plist, format, options, error_out);
  // The error, if the object could not be converted, was already stored by the call above.
  if (!data) return 0;
  int64_t written = ns_stream_write_all(env, stream, ns_data_bytes(env, data));
  // A negative result marks a failed write, so a count of 0 is returned here as it is and does not
  // touch error_out.
  if (written >= 0) return int32_t(written);
  store_word(env, error_out, ns_stream_write_error(env, stream));
  return 0;
}

// Each function takes the receiver and selector first, then its arguments in the order of the
// selector's colons; changing one side means changing the other.
constexpr HostMethod kPlistBridgeClassMethods[] = {
    {"propertyList:isValidForFormat:", host_fn<&NSPropertyListSerialization_class_propertyListIsValidForFormat>},
    {"propertyListWithStream:options:format:error:", host_fn<&NSPropertyListSerialization_class_propertyListWithStream>},
    {"writePropertyList:toStream:format:options:error:", host_fn<&NSPropertyListSerialization_class_writePropertyList>},
    {"dataWithPropertyList:format:options:error:", host_fn<&NSPropertyListSerialization_class_dataWithPropertyList>},
    {"propertyListWithData:options:format:error:", host_fn<&NSPropertyListSerialization_class_propertyListWithData>},
    {"dataFromPropertyList:format:errorDescription:", host_fn<&NSPropertyListSerialization_class_dataFromPropertyList>},
    {"propertyListFromData:mutabilityOption:format:errorDescription:",
     host_fn<&NSPropertyListSerialization_class_propertyListFromData>},
};
constexpr HostClassDescriptor kPlistBridgeClasses[] = {
    {"NSPropertyListSerialization", kPlistBridgeClassMethods, {}, "NSObject"},
};

// The receiver's text read as a property list in any of its forms (the old text form, XML); text
// that is none raises NSParseErrorException as the platform does.
GuestAddr NSString_propertyList(Environment& env, GuestAddr self, GuestAddr) {
  // The view points into a temporary string that lives only until this statement ends, so it must
  // not be stored for later use.
  PlistResult read = plist_parse(std::string_view(ns_string_to_utf8(env, self)));
  if (!read) objc_raise_exception(env, "NSParseErrorException", "-[NSString propertyList]: " + read.error);
  return objc_autorelease(env, ns_object_from_plist_value(env, read.value, false));
}
constexpr HostMethod kPlistStringMethods[] = {
    {"propertyList", host_fn<&NSString_propertyList>},
};
constexpr HostCategoryDescriptor kPlistCategories[] = {
    {"NSString", {}, kPlistStringMethods},
};

}  // namespace

// Returns an owned object, built from the leaves up. The flag applies to strings as well as
// containers and passes unchanged to nested values, while numbers, data and dates come out the
// same either way.
GuestAddr ns_object_from_plist_value(Environment& env, const PlistValue& value, bool mutable_containers) {
  switch (value.kind()) {
    case PlistKind::String:
      return mutable_containers ? ns_string_mutable_from_utf8(env, *value.as_string())
                                : ns_string_from_utf8(env, *value.as_string());
    case PlistKind::Integer: {
      const PlistInteger& i = *value.as_integer();
      // The same bits mean different numbers by sign: all 64 set is 18446744073709551615 when
      // is_unsigned, and -1 otherwise.
      return number_object(env, i.is_unsigned ? NumberValue::of_uint(i.bits) : NumberValue::of_int(i.as_signed()));
    }
    case PlistKind::Real: return number_object(env, NumberValue::of_double(*value.as_real()));
    case PlistKind::Boolean: return number_object(env, NumberValue::of_bool(*value.as_boolean()));
    // A UID becomes an ordinary unsigned number, so converting the object back gives an integer
    // and not a UID.
    case PlistKind::Uid: return number_object(env, NumberValue::of_uint(value.as_uid()->value));
    case PlistKind::Data: return ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), *value.as_data());
    case PlistKind::Date: return ns_date_new(env, value.as_date()->seconds);
    case PlistKind::Array: {
      std::vector<GuestAddr> ids;
      for (const PlistValue& e : *value.as_array()) ids.push_back(ns_object_from_plist_value(env, e, mutable_containers));
      GuestAddr cls = objc_class_by_name(env, mutable_containers ? "NSMutableArray" : "NSArray");
      GuestAddr array = ns_array_new_with_objects(env, cls, ids);
      // The array holds its own retains by now, so the references from building the members are
      // dropped; without this each member would leak.
      for (GuestAddr o : ids) objc_release(env, o);
      return array;
    }
    case PlistKind::Dictionary: {
      std::vector<NsPair> pairs;
      // Keys are made as plain strings even when mutable containers are asked for; only the values
      // follow the flag.
      for (const auto& [k, v] : *value.as_dict())
        pairs.emplace_back(ns_string_from_utf8(env, k), ns_object_from_plist_value(env, v, mutable_containers));
      GuestAddr cls = objc_class_by_name(env, mutable_containers ? "NSMutableDictionary" : "NSDictionary");
      GuestAddr dict = ns_dictionary_new_with_pairs(env, cls, pairs);
      // Both halves of each pair were created above and are owned here, so both are released once
      // the dictionary has them.
      for (auto [k, v] : pairs) {
        objc_release(env, k);
        objc_release(env, v);
      }
      return dict;
    }
  }
  return 0;
}

std::optional<PlistValue> ns_object_to_plist_value(Environment& env, GuestAddr object) {
  // Each top-level call starts with an empty path and a zero byte count, so one conversion does
  // not use up the budget of the next.
  Conversion conversion;
  return to_plist(env, object, conversion);
}

bool ns_write_plist_file(Environment& env, GuestAddr object, GuestAddr path, bool atomically) {
  std::optional<PlistValue> tree = ns_object_to_plist_value(env, object);
  // Both failure exits come before the path is used, so an object that cannot be written leaves a
  // file already there untouched.
  if (!tree) return false;
  PlistWriteResult xml = plist_write_xml(*tree);
  if (!xml) return false;
  return ns_write_guest_file(env, path, xml.bytes, atomically);
}

// On success the caller owns the root and must release it. A path that does not map, a file that
// does not parse and a root of the wrong class all give the same nullopt.
std::optional<GuestAddr> ns_load_plist_file(Environment& env, GuestAddr path, std::string_view root_class) {
  std::optional<MappedPath> mapped = fs_host_path(env_fs(env), ns_string_to_utf8(env, path));
  if (!mapped) return std::nullopt;
  PlistResult read = plist_read_file(mapped->host, env_guest_file_limit(env));
  if (!read) return std::nullopt;
  GuestAddr root = ns_object_from_plist_value(env, read.value, false);
  if (!objc_is_kind_of_class_named(env, root, root_class)) {
    // The caller never sees this root, so its reference has to be dropped here; an array file
    // loaded with root_class "NSDictionary" ends this way.
    objc_release(env, root);
    return std::nullopt;
  }
  return root;
}

// The spans refer to constant tables that last as long as the program, so callers may keep them.
std::span<const HostClassDescriptor> foundation_plist_classes() { return kPlistBridgeClasses; }
std::span<const HostCategoryDescriptor> foundation_plist_categories() { return kPlistCategories; }

}  // namespace vh

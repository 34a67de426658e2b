// Conveniences later system versions added to Foundation classes. Nearly all of them are messages
// to the receiver (what the class already answers, with an argument it does not model dropped), so
// they behave the same for host objects and for the app's own subclasses. Strings from URLs read
// only file URLs: every other URL gets the offline error, and no network is tried.
#include "runtime/foundation/extras.h"

#include <bit>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/charset.h"
#include "runtime/foundation/charset_node.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/set.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_encoding.h"
#include "runtime/foundation/string_text.h"
#include "runtime/foundation/url.h"
#include "runtime/objc/exception.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

constexpr std::string_view kOffline = "The Internet connection appears to be offline.";

GuestMemory& memory(Environment& env) { return env_cpu(env).memory(); }
GuestAddr send(Environment& env, GuestAddr obj, std::string_view selector, std::initializer_list<uint32_t> args = {}) {
  return objc_send_message(env, obj, objc_intern_selector(env, selector), args).first;
}
bool send_bool(Environment& env, GuestAddr obj, std::string_view selector, std::initializer_list<uint32_t> args) {
  return (send(env, obj, selector, args) & 0xff) != 0;
}
std::vector<GuestAddr> members_of(Environment& env, GuestAddr set) {
  return set ? ns_set_to_vec(env, set) : std::vector<GuestAddr>{};
}
GuestAddr autoreleased_array(Environment& env, std::span<const GuestAddr> ids) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
}

// ---- strings from files and URLs ----

GuestAddr NSString_class_stringWithContentsOfURL_encoding(Environment& env, GuestAddr self, GuestAddr, GuestAddr url,
                                                          uint32_t encoding, GuestAddr error_out) {
  std::optional<GuestAddr> path = ns_url_require_file_path(env, url, error_out);
  if (!path) return 0;
  return send(env, self, "stringWithContentsOfFile:encoding:error:", {*path, encoding, error_out});
}
GuestAddr NSString_class_stringWithContentsOfURL_usedEncoding(Environment& env, GuestAddr self, GuestAddr,
                                                              GuestAddr url, GuestAddr encoding_out,
                                                              GuestAddr error_out) {
  std::optional<GuestAddr> path = ns_url_require_file_path(env, url, error_out);
  if (!path) return 0;
  GuestAddr obj = send(env, self, "alloc");
  GuestAddr result = ns_string_init_with_file_guessing_encoding(env, obj, *path, encoding_out, error_out);
  return result ? objc_autorelease(env, result) : 0;
}
// The text in the default C-string encoding, Mac OS Roman, as cStringUsingEncoding: gives it.
GuestAddr NSString_cString(Environment& env, GuestAddr self, GuestAddr) {
  return send(env, self, "cStringUsingEncoding:", {kNsEncodingMacRoman});
}
GuestAddr NSString_initWithContentsOfFile_usedEncoding(Environment& env, GuestAddr self, GuestAddr, GuestAddr path,
                                                       GuestAddr encoding_out, GuestAddr error_out) {
  return ns_string_init_with_file_guessing_encoding(env, self, path, encoding_out, error_out);
}
GuestAddr NSString_initWithContentsOfURL_encoding(Environment& env, GuestAddr self, GuestAddr, GuestAddr url,
                                                  uint32_t encoding, GuestAddr error_out) {
  std::optional<GuestAddr> path = ns_url_require_file_path(env, url, error_out);
  if (!path) {
    objc_release(env, self);
    return 0;
  }
  return send(env, self, "initWithContentsOfFile:encoding:error:", {*path, encoding, error_out});
}

// ---- locale-free answers, time zones, decimal numbers and URLs ----

GuestAddr Object_descriptionWithLocale(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return send(env, self, "description");
}
bool NSTimeZone_isEqualToTimeZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!other) return false;
  return ns_string_to_utf8(env, send(env, self, "name")) == ns_string_to_utf8(env, send(env, other, "name"));
}
GuestAddr NSDecimalNumber_class_decimalNumberWithString_locale(Environment& env, GuestAddr self, GuestAddr,
                                                               GuestAddr string, GuestAddr) {
  return send(env, self, "decimalNumberWithString:", {string});
}
GuestAddr NSURL_initWithScheme_host_path(Environment& env, GuestAddr self, GuestAddr, GuestAddr scheme, GuestAddr host,
                                         GuestAddr path) {
  const std::string p = ns_string_to_utf8(env, path);
  if (p.empty() || p[0] != '/') {
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[NSURL initWithScheme:host:path:]: path " + p + " should be absolute");
  }
  const std::string text = ns_string_to_utf8(env, scheme) + "://" + ns_string_to_utf8(env, host) + p;
  return send(env, self, "initWithString:", {objc_autorelease(env, ns_string_from_utf8(env, text))});
}

// ---- sends that drop an argument and continue in the guest ----

// The object and the wait flag stay in the stack words the caller put them in, where the
// four-argument form reads them too.
void NSObject_performSelector_onThread_modes(Environment& env, GuestAddr self, GuestAddr, GuestAddr selector,
                                             GuestAddr thread, GuestAddr, uint32_t, GuestAddr) {
  const uint32_t words[] = {selector, thread};
  thread_tail_send_message(env, self, objc_intern_selector(env, "performSelector:onThread:withObject:waitUntilDone:"),
                           words);
}
void NSObject_removeObserver_forKeyPath_context(Environment& env, GuestAddr self, GuestAddr, GuestAddr observer,
                                                GuestAddr path, GuestAddr) {
  const uint32_t words[] = {observer, path};
  thread_tail_send_message(env, self, objc_intern_selector(env, "removeObserver:forKeyPath:"), words);
}

// ---- subscripts and forwarding constructors ----

GuestAddr Indexed_objectAtIndexedSubscript(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  return send(env, self, "objectAtIndex:", {index});
}
void NSMutableArray_setObject_atIndexedSubscript(Environment& env, GuestAddr self, GuestAddr, GuestAddr object,
                                                 uint32_t index) {
  if (index == send(env, self, "count")) {
    send(env, self, "addObject:", {object});
  } else {
    send(env, self, "replaceObjectAtIndex:withObject:", {index, object});
  }
}
GuestAddr NSDictionary_objectForKeyedSubscript(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  return send(env, self, "objectForKey:", {key});
}
void NSMutableDictionary_setObject_forKeyedSubscript(Environment& env, GuestAddr self, GuestAddr, GuestAddr object,
                                                     GuestAddr key) {
  send(env, self, "setObject:forKey:", {object, key});
}
GuestAddr NSDictionary_objectsForKeys_notFoundMarker(Environment& env, GuestAddr self, GuestAddr, GuestAddr keys,
                                                     GuestAddr marker) {
  std::vector<GuestAddr> values;
  for (GuestAddr key : ns_array_to_vec(env, keys)) {
    GuestAddr value = send(env, self, "objectForKey:", {key});
    if (!value && !marker) {
      objc_raise_exception(env, "NSInvalidArgumentException",
                           "-[NSDictionary objectsForKeys:notFoundMarker:]: a key is missing and the marker is nil");
    }
    values.push_back(value ? value : marker);
  }
  return autoreleased_array(env, values);
}
GuestAddr NSNumber_initWithLong(Environment& env, GuestAddr self, GuestAddr, uint32_t value) {
  return send(env, self, "initWithInt:", {value});
}
GuestAddr NSCoder_decodeObjectOfClass_forKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr key) {
  return send(env, self, "decodeObjectForKey:", {key});
}
GuestAddr NSBundle_class_bundleForClass(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return send(env, self, "mainBundle");
}
GuestAddr NSLocale_class_localeWithLocaleIdentifier(Environment& env, GuestAddr self, GuestAddr, GuestAddr identifier) {
  GuestAddr locale = send(env, send(env, self, "alloc"), "initWithLocaleIdentifier:", {identifier});
  return locale ? send(env, locale, "autorelease") : 0;
}
GuestAddr NSError_localizedFailureReason(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr info = send(env, self, "userInfo");
  if (!info) return 0;
  return send(env, info, "objectForKey:", {ns_string_intern(env, "NSLocalizedFailureReason")});
}
GuestAddr NSDecimalNumber_class_notANumber(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  objc_host_object_insert_nsnumber(objc_runtime(env), obj,
                                   NumberValue::of_double(std::bit_cast<double>(uint64_t(0x7ff8000000000000))));
  return objc_autorelease(env, obj);
}
GuestAddr NSCharacterSet_class_controlCharacterSet(Environment& env, GuestAddr self, GuestAddr) {
  static const CharacterRange kControls[] = {{0x0000, 0x001F}, {0x007F, 0x009F}, {0x00AD, 0x00AD}, {0x200B, 0x200F},
                                             {0x2028, 0x2029}, {0xFEFF, 0xFEFF}};
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  objc_host_object_insert_nscharacterset(
      objc_runtime(env), obj,
      NsCharacterSetState{ns_charset_characters(std::vector<CharacterRange>(std::begin(kControls), std::end(kControls)))});
  return objc_autorelease(env, obj);
}

// ---- set additions ----

// An immutable copy of the receiver with the argument added through the mutable copy's selector;
// a nil argument adds nothing.
GuestAddr set_by_adding(Environment& env, GuestAddr self, std::string_view selector, GuestAddr argument) {
  GuestAddr mutable_copy = send(env, self, "mutableCopy");
  if (argument) send(env, mutable_copy, selector, {argument});
  GuestAddr result = send(env, mutable_copy, "copy");
  objc_release(env, mutable_copy);
  return objc_autorelease(env, result);
}
GuestAddr NSSet_setByAddingObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr object) {
  return set_by_adding(env, self, "addObject:", object);
}
GuestAddr NSSet_setByAddingObjectsFromSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr set) {
  return set_by_adding(env, self, "unionSet:", set);
}
GuestAddr NSSet_setByAddingObjectsFromArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  return set_by_adding(env, self, "addObjectsFromArray:", array);
}
// The members are read before the receiver is emptied, so a set given itself keeps them.
void NSMutableSet_setSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr set) {
  const std::vector<GuestAddr> members = members_of(env, set);
  GuestAddr array = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), members);
  send(env, self, "removeAllObjects");
  send(env, self, "addObjectsFromArray:", {array});
  objc_release(env, array);
}
bool NSSet_intersectsSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr set) {
  for (GuestAddr member : members_of(env, set)) {
    if (send_bool(env, self, "containsObject:", {member})) return true;
  }
  return false;
}
GuestAddr NSSet_initWithSet_copyItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr set, uint32_t copy_items) {
  std::vector<GuestAddr> members = members_of(env, set);
  if (!(copy_items & 0xff)) return send(env, self, "initWithArray:", {autoreleased_array(env, members)});
  for (GuestAddr& member : members) member = send(env, member, "copy");
  GuestAddr array = autoreleased_array(env, members);
  for (GuestAddr copy : members) objc_release(env, copy);
  return send(env, self, "initWithArray:", {array});
}

constexpr HostMethod kStringClassMethods[] = {
    {"stringWithContentsOfURL:encoding:error:", host_fn<&NSString_class_stringWithContentsOfURL_encoding>},
    {"stringWithContentsOfURL:usedEncoding:error:", host_fn<&NSString_class_stringWithContentsOfURL_usedEncoding>},
};
constexpr HostMethod kStringMethods[] = {
    {"cString", host_fn<&NSString_cString>},
    {"initWithContentsOfFile:usedEncoding:error:", host_fn<&NSString_initWithContentsOfFile_usedEncoding>},
    {"initWithContentsOfURL:encoding:error:", host_fn<&NSString_initWithContentsOfURL_encoding>},
};
constexpr HostMethod kDescriptionMethods[] = {
    {"descriptionWithLocale:", host_fn<&Object_descriptionWithLocale>},
};
constexpr HostMethod kArrayMethods[] = {
    {"descriptionWithLocale:", host_fn<&Object_descriptionWithLocale>},
    {"objectAtIndexedSubscript:", host_fn<&Indexed_objectAtIndexedSubscript>},
};
constexpr HostMethod kMutableArrayMethods[] = {
    {"setObject:atIndexedSubscript:", host_fn<&NSMutableArray_setObject_atIndexedSubscript>},
};
constexpr HostMethod kOrderedSetMethods[] = {
    {"objectAtIndexedSubscript:", host_fn<&Indexed_objectAtIndexedSubscript>},
};
constexpr HostMethod kDictionaryMethods[] = {
    {"descriptionWithLocale:", host_fn<&Object_descriptionWithLocale>},
    {"objectForKeyedSubscript:", host_fn<&NSDictionary_objectForKeyedSubscript>},
    {"objectsForKeys:notFoundMarker:", host_fn<&NSDictionary_objectsForKeys_notFoundMarker>},
};
constexpr HostMethod kMutableDictionaryMethods[] = {
    {"setObject:forKeyedSubscript:", host_fn<&NSMutableDictionary_setObject_forKeyedSubscript>},
};
constexpr HostMethod kSetMethods[] = {
    {"descriptionWithLocale:", host_fn<&Object_descriptionWithLocale>},
    {"setByAddingObject:", host_fn<&NSSet_setByAddingObject>},
    {"setByAddingObjectsFromSet:", host_fn<&NSSet_setByAddingObjectsFromSet>},
    {"setByAddingObjectsFromArray:", host_fn<&NSSet_setByAddingObjectsFromArray>},
    {"intersectsSet:", host_fn<&NSSet_intersectsSet>},
    {"initWithSet:copyItems:", host_fn<&NSSet_initWithSet_copyItems>},
};
constexpr HostMethod kMutableSetMethods[] = {
    {"setSet:", host_fn<&NSMutableSet_setSet>},
};
constexpr HostMethod kNumberMethods[] = {
    {"descriptionWithLocale:", host_fn<&Object_descriptionWithLocale>},
    {"initWithLong:", host_fn<&NSNumber_initWithLong>},
};
constexpr HostMethod kDecimalClassMethods[] = {
    {"decimalNumberWithString:locale:", host_fn<&NSDecimalNumber_class_decimalNumberWithString_locale>},
    {"notANumber", host_fn<&NSDecimalNumber_class_notANumber>},
};
constexpr HostMethod kTimeZoneMethods[] = {
    {"isEqualToTimeZone:", host_fn<&NSTimeZone_isEqualToTimeZone>},
};
constexpr HostMethod kUrlMethods[] = {
    {"initWithScheme:host:path:", host_fn<&NSURL_initWithScheme_host_path>},
};
constexpr HostMethod kObjectMethods[] = {
    {"performSelector:onThread:withObject:waitUntilDone:modes:", host_fn<&NSObject_performSelector_onThread_modes>},
    {"removeObserver:forKeyPath:context:", host_fn<&NSObject_removeObserver_forKeyPath_context>},
};
constexpr HostMethod kCoderMethods[] = {
    {"decodeObjectOfClass:forKey:", host_fn<&NSCoder_decodeObjectOfClass_forKey>},
};
constexpr HostMethod kBundleClassMethods[] = {
    {"bundleForClass:", host_fn<&NSBundle_class_bundleForClass>},
};
constexpr HostMethod kLocaleClassMethods[] = {
    {"localeWithLocaleIdentifier:", host_fn<&NSLocale_class_localeWithLocaleIdentifier>},
};
constexpr HostMethod kErrorMethods[] = {
    {"localizedFailureReason", host_fn<&NSError_localizedFailureReason>},
};
constexpr HostMethod kCharacterSetClassMethods[] = {
    {"controlCharacterSet", host_fn<&NSCharacterSet_class_controlCharacterSet>},
};
constexpr HostCategoryDescriptor kCategories[] = {
    {"NSString", kStringClassMethods, kStringMethods},
    {"NSNumber", {}, kNumberMethods},
    {"NSDate", {}, kDescriptionMethods},
    {"NSArray", {}, kArrayMethods},
    {"NSMutableArray", {}, kMutableArrayMethods},
    {"NSOrderedSet", {}, kOrderedSetMethods},
    {"NSDictionary", {}, kDictionaryMethods},
    {"NSMutableDictionary", {}, kMutableDictionaryMethods},
    {"NSSet", {}, kSetMethods},
    {"NSMutableSet", {}, kMutableSetMethods},
    {"NSDecimalNumber", kDecimalClassMethods, {}},
    {"NSTimeZone", {}, kTimeZoneMethods},
    {"NSURL", {}, kUrlMethods},
    {"NSObject", {}, kObjectMethods},
    {"NSCoder", {}, kCoderMethods},
    {"NSBundle", kBundleClassMethods, {}},
    {"NSLocale", kLocaleClassMethods, {}},
    {"NSError", {}, kErrorMethods},
    {"NSCharacterSet", kCharacterSetClassMethods, {}},
};

}  // namespace

std::optional<GuestAddr> ns_url_require_file_path(Environment& env, GuestAddr url, GuestAddr error_out) {
  if (ns_url_string(env, url).starts_with("file:")) return send(env, url, "path");
  if (error_out) memory(env).write_u32(error_out, ns_error_new(env, "NSURLErrorDomain", -1009, kOffline));
  return std::nullopt;
}

GuestAddr ns_string_init_with_file_guessing_encoding(Environment& env, GuestAddr self, GuestAddr path,
                                                     GuestAddr encoding_out, GuestAddr error_out) {
  uint32_t guess = 4;
  if (std::optional<std::vector<uint8_t>> bytes = ns_read_file_at_guest_path(env, path)) {
    const std::vector<uint8_t>& b = *bytes;
    if (b.size() >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE))) {
      guess = 10;
    } else if (!ns_utf8_valid(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()))) {
      guess = 5;
    }
  }
  GuestAddr result = send(env, self, "initWithContentsOfFile:encoding:error:", {path, guess, error_out});
  if (result && encoding_out) memory(env).write_u32(encoding_out, guess);
  return result;
}

std::span<const HostCategoryDescriptor> foundation_extras_categories() { return kCategories; }

}  // namespace vh

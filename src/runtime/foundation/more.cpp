/*
 * Adds methods to Foundation classes as categories, mostly by composing operations those classes
 * already have. Collections are first read into host vectors or index runs, and results go back
 * through helper constructors or through messages to the receiver. The copying initializers build
 * a temporary collection and pass it to the plain initializer. URL reading, path joining and the
 * choice of a localization are public functions that the method wrappers share. Ownership follows
 * the Objective-C convention: initializers return an owned object, other constructors an
 * autoreleased one.
 */
#include "runtime/foundation/more.h"

#include <cmath>
#include <string_view>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/index_set.h"
#include "runtime/foundation/url.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_path.h"
#include "runtime/objc/exception.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// Returns only the first word of the reply, which is enough for the object answers used here.
// Going through a message rather than a direct call lets a guest subclass's override run.
GuestAddr send(Environment& env, GuestAddr obj, std::string_view selector, std::initializer_list<uint32_t> args = {}) {
  return objc_send_message(env, obj, objc_intern_selector(env, selector), args).first;
}
// The class is NSArray whatever the receiver was, so picking from a mutable array still gives an
// immutable one.
GuestAddr plain_array(Environment& env, std::span<const GuestAddr> ids) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
}
// Each object sent copy in order; nil stays nil.
std::vector<GuestAddr> copy_each(Environment& env, std::span<const GuestAddr> ids) {
  // Each copy comes back with a reference that the caller must release once a collection holds it.
  // Positions match the input, which lets the dictionary initializer pair copies with keys by
  // index.
  std::vector<GuestAddr> copies;
  for (GuestAddr o : ids) copies.push_back(o ? send(env, o, "copy") : 0);
  return copies;
}

// ---- NSArray and NSMutableArray ----

GuestAddr NSArray_objectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr indexes) {
  std::vector<GuestAddr> items = ns_array_to_vec(env, self);
  IndexRuns runs = ns_index_set_indexes(env, indexes);
  std::vector<GuestAddr> picked;
  for (const IndexRun& r : runs.runs()) {
    // The whole run is checked before any of it is read. The reported index is the first one out
    // of bounds: with 3 items, a run 1..5 reports max(1, 3) = 3, while a run 7..9 reports 7.
    if (r.last >= items.size()) {
      uint32_t bad = uint32_t(std::max<uint64_t>(r.first, items.size()));
      // The upper bound is computed as a signed number, so an empty array reads "[0 .. -1]"
      // instead of a huge unsigned value.
      objc_raise_exception(env, "NSRangeException",
                           "-[NSArray objectsAtIndexes:]: index " + std::to_string(bad) + " beyond bounds [0 .. " +
                               std::to_string(int64_t(items.size()) - 1) + "]");
    }
    for (uint64_t i = r.first; i <= r.last; i++) picked.push_back(items[i]);
  }
  return plain_array(env, picked);
}
GuestAddr NSArray_initWithArrayCopyItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr array, uint32_t flag) {
  // Without the flag this is just the plain initializer, which shares the elements.
  if (!flag) return send(env, self, "initWithArray:", {array});
  std::vector<GuestAddr> copies = copy_each(env, ns_array_to_vec(env, array));
  // The temporary array keeps the copies alive, so the references from copy_each can be dropped
  // before the receiver's own initializer takes the elements over. The temporary itself is
  // autoreleased and needs no release here.
  GuestAddr temporary = plain_array(env, copies);
  for (GuestAddr c : copies) objc_release(env, c);
  return send(env, self, "initWithArray:", {temporary});
}
GuestAddr Collection_descriptionWithLocaleIndent(Environment& env, GuestAddr self, GuestAddr, GuestAddr, uint32_t) {
  // Locale and indent are ignored; arrays and dictionaries share this function because both answer
  // with their plain description.
  return send(env, self, "description");
}
void NSMutableArray_insertObjectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr objects,
                                           GuestAddr indexes) {
  std::vector<GuestAddr> items = ns_array_to_vec(env, objects);
  IndexRuns runs = ns_index_set_indexes(env, indexes);
  // The counts must agree before the first insertion: the loop below advances k once per index
  // with no check of its own, and a mismatch found midway would leave the array half changed.
  if (runs.count() != items.size())
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[NSMutableArray insertObjects:atIndexes:]: count of array does not match count of index set");
  GuestAddr insert = objc_intern_selector(env, "insertObject:atIndex:");
  size_t k = 0;
  // Indexes are used in ascending order, so each one is a position in the final array. Inserting x
  // and y at {1, 3} into [a, b, c] gives [a, x, b, c] and then [a, x, b, y, c].
  for (const IndexRun& r : runs.runs())
    for (uint64_t i = r.first; i <= r.last; i++) objc_send_message(env, self, insert, {items[k++], uint32_t(i)});
}
void NSMutableArray_removeObjectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr indexes) {
  IndexRuns runs = ns_index_set_indexes(env, indexes);
  GuestAddr remove = objc_intern_selector(env, "removeObjectAtIndex:");
  const std::vector<IndexRun>& list = runs.runs();
  // Removal runs from the highest index down, so the indexes still to come keep their meaning. For
  // a run 2..4, i starts at 5 and the body sees 4, 3, 2. Testing before the decrement also lets a
  // run that starts at 0 end properly, and the 64-bit sum keeps last + 1 from wrapping.
  for (auto r = list.rbegin(); r != list.rend(); ++r)
    for (uint64_t i = r->last + 1ull; i-- > r->first;) objc_send_message(env, self, remove, {uint32_t(i)});
}

// ---- NSDictionary ----

GuestAddr NSDictionary_initWithDictionaryCopyItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr dict,
                                                   uint32_t flag) {
  if (!flag) return send(env, self, "initWithDictionary:", {dict});
  // Only the values are copied; the keys go into the new dictionary as they are.
  std::vector<NsPair> entries = ns_dictionary_keys(env, dict);
  std::vector<GuestAddr> values;
  for (auto& e : entries) values.push_back(e.second);
  std::vector<GuestAddr> copies = copy_each(env, values);
  for (size_t i = 0; i < entries.size(); i++) entries[i].second = copies[i];
  // Unlike the array version, this temporary is owned, so it is released explicitly once the
  // receiver has been initialized from it. The copies are released earlier because the temporary
  // holds them by then.
  GuestAddr temporary = ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), entries);
  for (GuestAddr c : copies) objc_release(env, c);
  GuestAddr result = send(env, self, "initWithDictionary:", {temporary});
  objc_release(env, temporary);
  return result;
}
GuestAddr file_attribute(Environment& env, GuestAddr self, std::string_view key) {
  // Asks through objectForKey: so that a dictionary subclass with its own lookup works as well; a
  // missing attribute comes back as nil.
  return send(env, self, "objectForKey:", {ns_string_intern(env, key)});
}
uint64_t NSDictionary_fileSize(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr size = file_attribute(env, self, "NSFileSize");
  if (!size) return 0;
  std::optional<NumberValue> n = ns_number_value_of(env, size);
  if (!n) return 0;
  // An unsigned number is returned whole, because a double holds integers exactly only up to 2^53.
  if (n->kind == NumberValue::Kind::UInt) return n->u;
  double d = ns_number_to_double(*n);
  // Converting a NaN, a negative or a too large double to an integer is undefined in C++, so these
  // cases are settled before the cast. The literal rounds to 2^64 as a double, so anything from
  // there up is clamped to UINT64_MAX.
  if (std::isnan(d) || d <= 0) return 0;
  if (d >= 18446744073709551615.0) return UINT64_MAX;
  // The cast drops a fraction: 12.9 gives 12.
  return uint64_t(d);
}
GuestAddr NSDictionary_fileType(Environment& env, GuestAddr self, GuestAddr) {
  return file_attribute(env, self, "NSFileType");
}
GuestAddr NSDictionary_fileModificationDate(Environment& env, GuestAddr self, GuestAddr) {
  return file_attribute(env, self, "NSFileModificationDate");
}

// ---- NSString, NSBundle, NSData ----

GuestAddr NSString_class_pathWithComponents(Environment& env, GuestAddr, GuestAddr, GuestAddr components) {
  std::vector<std::string> texts;
  // Components are turned into host text first, so the joining rules live in
  // ns_path_from_components and need no guest objects.
  for (GuestAddr c : ns_array_to_vec(env, components)) texts.push_back(ns_string_to_utf8(env, c));
  return objc_autorelease(env, ns_string_from_utf8(env, ns_path_from_components(texts)));
}
GuestAddr NSBundle_class_preferredLocalizationsFromArray(Environment& env, GuestAddr, GuestAddr, GuestAddr array) {
  std::vector<GuestAddr> ids = ns_array_to_vec(env, array);
  std::vector<std::string> texts;
  for (GuestAddr c : ids) texts.push_back(ns_string_to_utf8(env, c));
  // A bundle that names no development region is treated as "en".
  std::string region = bundle_info_string(env.bundle, "CFBundleDevelopmentRegion").value_or("en");
  std::optional<size_t> chosen = ns_preferred_localization(texts, region);
  if (!chosen) return plain_array(env, {});
  // The answer holds the caller's own string object, not a new one with the same text. An empty
  // input gives an empty array, never nil.
  GuestAddr one[1] = {ids[*chosen]};
  return plain_array(env, one);
}
GuestAddr NSData_class_dataWithContentsOfURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url) {
  std::optional<std::vector<uint8_t>> bytes = ns_read_file_url(env, url);
  // nil stands for every failure: not a file URL, no path, or a file that could not be read.
  if (!bytes) return 0;
  return objc_autorelease(env, ns_data_new_with_bytes(env, ns_receiver_class(env, self), *bytes));
}
GuestAddr NSData_initWithContentsOfURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url) {
  std::optional<std::vector<uint8_t>> bytes = ns_read_file_url(env, url);
  // The class must be read from the object's first word before the release, which may free self.
  // The initializer discards the allocated object and returns a new one of the same class; when
  // reading failed, self is still released and nil returned, as the init convention asks.
  GuestAddr cls = env_cpu(env).memory().read_u32(self);
  objc_release(env, self);
  if (!bytes) return 0;
  return ns_data_new_with_bytes(env, cls, *bytes);
}

// ---- NSDate ----

GuestAddr NSDate_class_dateWithTimeIntervalSinceDate(Environment& env, GuestAddr, GuestAddr, double interval,
                                                     GuestAddr date) {
  // The date is measured from the reference date, so adding the interval moves it: a date at 1000
  // with interval -60 gives 940.
  return objc_autorelease(env, ns_date_new(env, interval + ns_date_reference_seconds(env, date)));
}
GuestAddr NSDate_initWithTimeIntervalSinceDate(Environment& env, GuestAddr self, GuestAddr, double interval,
                                               GuestAddr date) {
  double seconds = interval + ns_date_reference_seconds(env, date);
  // Here the allocated object is kept and given its state, so a subclass instance stays the object
  // that the caller allocated.
  objc_host_object_insert<NsDateState>(objc_runtime(env), self, NsDateState{seconds});
  return self;
}

// ---- NSFormatter ----

GuestAddr formatter_object_for_string(Environment& env, GuestAddr formatter, GuestAddr string) {
  // A nil string counts as invalid input, so both callers report their error without sending a
  // message.
  if (!string) return 0;
  if (objc_is_kind_of_class_named(env, formatter, "NSDateFormatter")) return send(env, formatter, "dateFromString:", {string});
  if (objc_is_kind_of_class_named(env, formatter, "NSNumberFormatter"))
    return send(env, formatter, "numberFromString:", {string});
  GuestAddr isa = env_cpu(env).memory().read_u32(formatter);
  // A formatter of another class that arrives here has no parsing to fall back on, so the run
  // stops with the class name instead of reporting a false parse failure.
  env_guest_crash(env, "-[" + std::string(objc_class_name(objc_runtime(env), isa)) +
                           " getObjectValue:forString:...] is not implemented for this formatter class yet");
}
bool NSFormatter_getObjectValueErrorDescription(Environment& env, GuestAddr self, GuestAddr, GuestAddr out,
                                                GuestAddr string, GuestAddr error_out) {
  GuestAddr r = formatter_object_for_string(env, self, string);
  GuestMemory& mem = env_cpu(env).memory();
  // The out pointers are optional and are written only when not null. On failure the object slot
  // is left untouched and only the error slot is filled, here with a plain string.
  if (r) {
    if (out) mem.write_u32(out, r);
    return true;
  }
  if (error_out) mem.write_u32(error_out, ns_string_new_autoreleased_of_class(env, objc_class_by_name(env, "NSString"), "Invalid value"));
  return false;
}
bool NSFormatter_getObjectValueRangeError(Environment& env, GuestAddr self, GuestAddr, GuestAddr out, GuestAddr string,
                                          GuestAddr, GuestAddr error_out) {
  GuestAddr r = formatter_object_for_string(env, self, string);
  GuestMemory& mem = env_cpu(env).memory();
  if (r) {
    if (out) mem.write_u32(out, r);
    return true;
  }
  // Differs from the errorDescription: form only in reporting an NSError object instead of a
  // string.
  if (error_out) mem.write_u32(error_out, ns_error_new(env, "NSCocoaErrorDomain", 2048, "The value is invalid."));
  return false;
}

constexpr HostMethod kArrayMethods[] = {
    {"objectsAtIndexes:", host_fn<&NSArray_objectsAtIndexes>},
    {"initWithArray:copyItems:", host_fn<&NSArray_initWithArrayCopyItems>},
    {"descriptionWithLocale:indent:", host_fn<&Collection_descriptionWithLocaleIndent>},
};
constexpr HostMethod kMutableArrayMethods[] = {
    {"insertObjects:atIndexes:", host_fn<&NSMutableArray_insertObjectsAtIndexes>},
    {"removeObjectsAtIndexes:", host_fn<&NSMutableArray_removeObjectsAtIndexes>},
};
constexpr HostMethod kDictionaryMethods[] = {
    {"initWithDictionary:copyItems:", host_fn<&NSDictionary_initWithDictionaryCopyItems>},
    {"descriptionWithLocale:indent:", host_fn<&Collection_descriptionWithLocaleIndent>},
    {"fileType", host_fn<&NSDictionary_fileType>},
    {"fileSize", host_fn<&NSDictionary_fileSize>},
    {"fileModificationDate", host_fn<&NSDictionary_fileModificationDate>},
};
constexpr HostMethod kStringClassMethods[] = {
    {"pathWithComponents:", host_fn<&NSString_class_pathWithComponents>},
};
constexpr HostMethod kBundleClassMethods[] = {
    {"preferredLocalizationsFromArray:", host_fn<&NSBundle_class_preferredLocalizationsFromArray>},
};
constexpr HostMethod kDataClassMethods[] = {
    {"dataWithContentsOfURL:", host_fn<&NSData_class_dataWithContentsOfURL>},
};
constexpr HostMethod kDataMethods[] = {
    {"initWithContentsOfURL:", host_fn<&NSData_initWithContentsOfURL>},
};
constexpr HostMethod kDateClassMethods[] = {
    {"dateWithTimeInterval:sinceDate:", host_fn<&NSDate_class_dateWithTimeIntervalSinceDate>},
};
constexpr HostMethod kDateMethods[] = {
    {"initWithTimeInterval:sinceDate:", host_fn<&NSDate_initWithTimeIntervalSinceDate>},
};
constexpr HostMethod kFormatterMethods[] = {
    {"getObjectValue:forString:errorDescription:", host_fn<&NSFormatter_getObjectValueErrorDescription>},
    {"getObjectValue:forString:range:error:", host_fn<&NSFormatter_getObjectValueRangeError>},
};
// Each row gives the class name, its class methods and its instance methods, with {} where there
// are none. A new method needs a row in one of the tables above, not here, unless its class is
// new.
constexpr HostCategoryDescriptor kCategories[] = {
    {"NSArray", {}, kArrayMethods},
    {"NSMutableArray", {}, kMutableArrayMethods},
    {"NSDictionary", {}, kDictionaryMethods},
    {"NSString", kStringClassMethods, {}},
    {"NSBundle", kBundleClassMethods, {}},
    {"NSData", kDataClassMethods, kDataMethods},
    {"NSDate", kDateClassMethods, kDateMethods},
    {"NSFormatter", {}, kFormatterMethods},
};

}  // namespace

std::optional<std::vector<uint8_t>> ns_read_file_url(Environment& env, GuestAddr url) {
  const std::string text = ns_url_string(env, url);
  // The scheme is tested on the text first, so a URL with another scheme is turned down before any
  // path is asked for.
  if (text.size() < 5 || text.compare(0, 5, "file:") != 0) return std::nullopt;
  // The path comes from the URL's own path method, which keeps its extraction in one place.
  GuestAddr path = send(env, url, "path");
  if (!path) return std::nullopt;
  return ns_data_read_file(env, path);
}

std::string ns_path_from_components(std::span<const std::string> components) {
  std::string result;
  for (const std::string& c : components) {
    // {"/", "usr/", "", "/lib/"} starts with "/", joins "usr", skips the empty text and joins
    // "lib". A lone "/" counts as the root only while the result is empty; later it adds nothing.
    if (c.empty()) continue;
    if (c == "/" && result.empty()) {
      result = "/";
      continue;
    }
    if (result.empty()) {
      // The first component keeps its leading slash, since that decides whether the whole path is
      // absolute.
      result = std::string(ns_path_strip_trailing_slashes(c));
      continue;
    }
    size_t a = c.find_first_not_of('/');
    if (a == std::string::npos) continue;
    size_t b = c.find_last_not_of('/');
    // Slashes at both ends are cut before joining: for "/lib/" a is 1 and b is 3, so three
    // characters are taken.
    result = ns_path_join(result, std::string_view(c).substr(a, b - a + 1));
  }
  return result;
}

std::optional<size_t> ns_preferred_localization(std::span<const std::string> candidates, std::string_view region) {
  if (candidates.empty()) return std::nullopt;
  // The outer loop goes over the wishes, so preference beats position: {"fr", "English", "en"}
  // gives 2, not 1. Names must match exactly.
  for (std::string_view want : {std::string_view("en"), std::string_view("English"), std::string_view("en_US"), region,
                                std::string_view("Base")})
    for (size_t i = 0; i < candidates.size(); i++)
      if (candidates[i] == want) return i;
  // With no match the first candidate is taken, so {"de", "it"} with region "fr" gives 0. Only an
  // empty list gives no answer.
  return 0;
}

std::span<const HostCategoryDescriptor> foundation_more_categories() { return kCategories; }

}  // namespace vh

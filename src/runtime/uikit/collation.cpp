// UILocalizedIndexedCollation for the emulated device's en_US locale: 27 sections, "A" to "Z"
// and "#". Letters with diacritics that the locale files under a base letter (Latin-1's accented
// capitals) go there; everything else that is not A to Z after upper-casing goes to "#". Sorting
// compares the lower-cased texts' UTF-8 bytes.
#include "runtime/uikit/collation.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_search.h"
#include "common/text.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/records.h"
#include "runtime/uikit/records/table_view.h"

namespace vh {

namespace {

constexpr uint32_t kOtherSection = 26;
constexpr std::string_view kTitles[27] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N",
                                          "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "#"};

// The text that the object answers to the selector (sent without arguments); nil gives "".
std::string collation_text(Environment& env, GuestAddr object, GuestAddr sel) {
  return ns_string_to_utf8(env, objc_send_message(env, object, sel).first);
}

// Made on the first request as an instance of the class asked, kept under the base class for
// every class afterwards, and permanent.
GuestAddr UILocalizedIndexedCollation_class_currentCollation(Environment& env, GuestAddr cls, GuestAddr) {
  GuestAddr base = objc_class_by_name(env, "UILocalizedIndexedCollation");
  if (GuestAddr c = ui_ext_indexed_collation(env, base).collation) return c;
  GuestAddr collation = objc_alloc_instance(env, cls);
  objc_make_permanent(env, collation);
  ui_ext_indexed_collation(env, base).collation = collation;
  return collation;
}

GuestAddr UILocalizedIndexedCollation_sectionTitles(Environment& env, GuestAddr, GuestAddr) {
  std::vector<GuestAddr> titles;
  for (std::string_view t : kTitles) titles.push_back(ns_string_intern(env, t));
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), titles));
}

uint32_t UILocalizedIndexedCollation_sectionForSectionIndexTitleAtIndex(Environment&, GuestAddr, GuestAddr,
                                                                        uint32_t index) {
  return index < kOtherSection ? index : kOtherSection;
}

// The section of a first character, after upper-casing when that gives one character.
uint32_t section_of(std::string_view text) {
  if (text.empty()) return kOtherSection;
  size_t end = 0;
  uint32_t c = utf8_next(text, end);
  std::vector<uint32_t> upper = utf8_decode(ns_text_uppercase(text.substr(0, end)));
  if (upper.size() == 1) c = upper[0];
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 192 && c <= 197) return 0;
  if (c == 199) return 2;
  if (c >= 200 && c <= 203) return 4;
  if (c >= 204 && c <= 207) return 8;
  if (c == 209) return 13;
  if (c >= 210 && c <= 214) return 14;
  if (c >= 217 && c <= 220) return 20;
  return kOtherSection;
}

uint32_t UILocalizedIndexedCollation_sectionForObject(Environment& env, GuestAddr, GuestAddr, GuestAddr object,
                                                      GuestAddr sel) {
  return section_of(collation_text(env, object, sel));
}

// A stable sort by the lower-cased texts, each element's key made once.
GuestAddr UILocalizedIndexedCollation_sortedArray(Environment& env, GuestAddr, GuestAddr, GuestAddr array,
                                                  GuestAddr sel) {
  std::vector<GuestAddr> objects = ns_array_to_vec(env, array);
  std::vector<std::string> keys;
  keys.reserve(objects.size());
  for (GuestAddr o : objects) keys.push_back(ns_text_lowercase(collation_text(env, o, sel)));
  std::vector<size_t> order(objects.size());
  std::iota(order.begin(), order.end(), size_t(0));
  // std::string compares its bytes as unsigned values, a prefix first.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  std::vector<GuestAddr> sorted;
  sorted.reserve(order.size());
  for (size_t i : order) sorted.push_back(objects[i]);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), sorted));
}

constexpr HostMethod kCollationClassMethods[] = {
    {"currentCollation", host_fn<&UILocalizedIndexedCollation_class_currentCollation>},
};
constexpr HostMethod kCollationMethods[] = {
    {"sectionTitles", host_fn<&UILocalizedIndexedCollation_sectionTitles>},
    {"sectionIndexTitles", host_fn<&UILocalizedIndexedCollation_sectionTitles>},
    {"sectionForSectionIndexTitleAtIndex:", host_fn<&UILocalizedIndexedCollation_sectionForSectionIndexTitleAtIndex>,
     HostCallKind::leaf},
    {"sectionForObject:collationStringSelector:", host_fn<&UILocalizedIndexedCollation_sectionForObject>},
    {"sortedArrayFromArray:collationStringSelector:", host_fn<&UILocalizedIndexedCollation_sortedArray>},
};
constexpr HostClassDescriptor kCollationClasses[] = {
    {"UILocalizedIndexedCollation", kCollationClassMethods, kCollationMethods, "NSObject"},
};

}  // namespace

std::span<const HostClassDescriptor> uikit_collation_classes() { return kCollationClasses; }

}  // namespace vh

// NSData's base64 methods as host categories, over the common codec: encoding to a string
// or to data with the line options, and the decoding initialisers (nil for text that does not
// decode).
#include "runtime/foundation/data_base64.h"

#include <optional>
#include <string>
#include <vector>

#include "common/base64.h"
#include "runtime/abi/adapter.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

std::string base64_of(Environment& env, GuestAddr self, uint32_t options) {
  return base64_encode(ns_data_bytes(env, self), options);
}
GuestAddr NSData_base64EncodedStringWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t options) {
  return ns_string_new_autoreleased(env, base64_of(env, self, options));
}
GuestAddr NSData_base64Encoding(Environment& env, GuestAddr self, GuestAddr) {
  return ns_string_new_autoreleased(env, base64_of(env, self, 0));
}
GuestAddr NSData_base64EncodedDataWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t options) {
  const std::string text = base64_of(env, self, options);
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), bytes));
}
// Finishes a decoding initialiser: the receiver initialised with the bytes, or released and nil.
GuestAddr ns_data_init_with_decoded(Environment& env, GuestAddr self, std::optional<std::vector<uint8_t>> decoded) {
  if (!decoded) {
    objc_release(env, self);
    return 0;
  }
  GuestAddr data = objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), *decoded));
  return objc_send_named(env, self, "initWithData:", {data});
}
GuestAddr decode_text(Environment& env, GuestAddr self, GuestAddr string, bool skip) {
  const std::string text = string ? ns_string_to_utf8(env, string) : std::string();
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return ns_data_init_with_decoded(env, self, base64_decode(bytes, skip ? Base64Skip::non_alphabet : Base64Skip::nothing));
}
GuestAddr NSData_initWithBase64EncodedString(Environment& env, GuestAddr self, GuestAddr, GuestAddr string,
                                             uint32_t options) {
  return decode_text(env, self, string, options & 1);
}
GuestAddr NSData_initWithBase64Encoding(Environment& env, GuestAddr self, GuestAddr, GuestAddr string) {
  return decode_text(env, self, string, true);
}
GuestAddr NSData_initWithBase64EncodedData(Environment& env, GuestAddr self, GuestAddr, GuestAddr data,
                                           uint32_t options) {
  const std::vector<uint8_t> bytes = data ? ns_data_bytes(env, data) : std::vector<uint8_t>{};
  return ns_data_init_with_decoded(env, self, base64_decode(bytes, options & 1 ? Base64Skip::non_alphabet : Base64Skip::nothing));
}

constexpr HostMethod kDataMethods[] = {
    {"base64EncodedStringWithOptions:", host_fn<&NSData_base64EncodedStringWithOptions>},
    {"base64EncodedDataWithOptions:", host_fn<&NSData_base64EncodedDataWithOptions>},
    {"base64Encoding", host_fn<&NSData_base64Encoding>},
    {"initWithBase64EncodedString:options:", host_fn<&NSData_initWithBase64EncodedString>},
    {"initWithBase64EncodedData:options:", host_fn<&NSData_initWithBase64EncodedData>},
    {"initWithBase64Encoding:", host_fn<&NSData_initWithBase64Encoding>},
};constexpr HostCategoryDescriptor kCategories[] = {
    {"NSData", {}, kDataMethods},
};

}  // namespace

std::span<const HostCategoryDescriptor> foundation_data_base64_categories() { return kCategories; }

}  // namespace vh

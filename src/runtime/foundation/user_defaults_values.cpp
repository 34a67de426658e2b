/*
 * Turns preferences bytes and looked-up values into plain host results, holding no state between
 * calls. A parsed property list is kept only when its top level is a dictionary. The 32-bit
 * integer result narrows the 64-bit one, so both treat an absent number as 0. The boolean rule
 * tries the lower-cased words first and then parses the original text as an integer.
 */
#include "runtime/foundation/user_defaults_values.h"

#include <unicode/ustring.h>

#include <charconv>
#include <string>
#include <vector>

#include "common/plist.h"

namespace vh {

std::optional<PlistValue> ns_preferences_domain_value(std::span<const uint8_t> bytes) {
  PlistResult read = plist_parse(bytes);
  if (!read || !read.value.is(PlistKind::Dictionary)) return std::nullopt;
  return std::move(read.value);
}

double ns_defaults_double(const std::optional<NumberValue>& v) { return v ? ns_number_to_double(*v) : 0.0; }

int64_t ns_defaults_int64(const std::optional<NumberValue>& v) { return v ? ns_number_to_int64(*v) : 0; }

int32_t ns_defaults_int32(const std::optional<NumberValue>& v) {
  // Going through unsigned types keeps just the low half: 4294967297 gives 1 and 2147483648 gives
  // -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ns_defaults_int64(v))));
}

namespace {

// The root locale's full lower-casing of UTF-8 text; the text unchanged when ICU refuses it.
std::string lower_case(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t units = 0;
  // Sizing pass: with no destination, ICU reports the needed length along with a buffer overflow
  // error, so that error is expected. The status is reset before each later call because ICU
  // functions do nothing when entered with a failure.
  u_strFromUTF8(nullptr, 0, &units, text.data(), int32_t(text.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::string(text);
  std::vector<UChar> in(size_t(units) + 1);
  status = U_ZERO_ERROR;
  u_strFromUTF8(in.data(), int32_t(in.size()), nullptr, text.data(), int32_t(text.size()), &status);
  if (U_FAILURE(status)) return std::string(text);
  status = U_ZERO_ERROR;
  int32_t lowered = u_strToLower(nullptr, 0, in.data(), units, "", &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::string(text);
  std::vector<UChar> low(size_t(lowered) + 1);
  status = U_ZERO_ERROR;
  u_strToLower(low.data(), int32_t(low.size()), in.data(), units, "", &status);
  if (U_FAILURE(status)) return std::string(text);
  int32_t bytes = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(nullptr, 0, &bytes, low.data(), lowered, &status);
  std::string out(size_t(bytes), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), bytes, nullptr, low.data(), lowered, &status);
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return std::string(text);
  return out;
}

}  // namespace

bool ns_defaults_string_bool(std::string_view text) {
  const std::string low = lower_case(text);
  if (low == "yes" || low == "true") return true;
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  // Parsed with its sign so that the smallest 64-bit value fits.
  std::string signed_digits = (negative ? "-" : "") + std::string(digits);
  // from_chars accepts a leading minus but no plus, so "+5" is parsed as "5". "007" gives true,
  // while "-0" and an out-of-range number give false.
  int64_t value = 0;
  auto [end, ec] = std::from_chars(signed_digits.data(), signed_digits.data() + signed_digits.size(), value);
  return ec == std::errc() && end == signed_digits.data() + signed_digits.size() && value != 0;
}

}  // namespace vh

/*
 * Turns zone names into NsTimeZoneState values and answers offset, daylight saving and
 * abbreviation for them at an instant counted from the reference date. Names of the form GMT or
 * UTC with an optional offset become fixed zones without touching the database; others must be
 * found there. For a named zone the instant is converted to a Unix second and passed to
 * TimeZoneDatabase::local_type, while a fixed zone answers from its own offset. Failed lookups
 * fall back to offset 0, no daylight saving and "GMT".
 */
#include "runtime/foundation/timezone_ops.h"

#include <cstdio>

#include "common/civil.h"
#include "runtime/foundation/timezone_db.h"

namespace vh {

namespace {

// Each abbreviation occurs once, and the standard and daylight forms share a zone, so "EDT" names
// the New York zone and not a fixed offset of -4 hours.
constexpr std::pair<std::string_view, std::string_view> kAbbreviations[] = {
    {"GMT", "GMT"},
    {"UTC", "UTC"},
    {"EST", "America/New_York"},
    {"EDT", "America/New_York"},
    {"CST", "America/Chicago"},
    {"CDT", "America/Chicago"},
    {"MST", "America/Denver"},
    {"MDT", "America/Denver"},
    {"PST", "America/Los_Angeles"},
    {"PDT", "America/Los_Angeles"},
    {"BST", "Europe/London"},
    {"CET", "Europe/Paris"},
    {"CEST", "Europe/Paris"},
    {"JST", "Asia/Tokyo"},
};

// "GMT", the sign, at least two digits of hours and the minutes unless they are zero.
std::string gmt_offset_text(int64_t offset, bool plus_for_zero) {
  if (offset == 0 && !plus_for_zero) return "GMT";
  // Negating in unsigned arithmetic is defined even for the lowest int64_t. 19800 becomes
  // "GMT+0530" and -10800 "GMT-03"; odd seconds are dropped.
  uint64_t abs = offset < 0 ? uint64_t(0) - uint64_t(offset) : uint64_t(offset);
  char buf[48];
  int n = std::snprintf(buf, sizeof buf, "GMT%c%02llu", offset < 0 ? '-' : '+', (unsigned long long)(abs / 3600));
  if (uint64_t minutes = abs % 3600 / 60) std::snprintf(buf + n, sizeof buf - size_t(n), "%02llu", (unsigned long long)minutes);
  return buf;
}

// The Unix second of an instant when its day is representable.
std::optional<int64_t> representable_instant(double reference_seconds) {
  // Floors rather than truncates, so half a second before a whole second belongs to the second
  // before it.
  int64_t u = floor_to_int64_saturating(reference_seconds + double(kReferenceDateUnixSeconds));
  if (!ns_date_day_representable(floor_div(u, 86400))) return std::nullopt;
  return u;
}

// Nothing comes back for a fixed zone, a day outside the representable years or an unusable zone
// file; callers can't tell these apart and supply their own default.
std::optional<TzLocalType> named_type_at(TimeZoneDatabase& db, const NsTimeZoneState& zone, double reference_seconds) {
  if (zone.kind != kTimeZoneNamed) return std::nullopt;
  auto u = representable_instant(reference_seconds);
  if (!u) return std::nullopt;
  return db.local_type(zone.zone, *u);
}

}  // namespace

bool ns_date_day_representable(int64_t days) {
  int64_t year = civil_from_days(days).year;
  return year >= -262143 && year <= 262142;
}

std::optional<int32_t> ns_time_zone_parse_offset_name(std::string_view text) {
  if (text.size() < 3 || (text.substr(0, 3) != "GMT" && text.substr(0, 3) != "UTC")) return std::nullopt;
  if (text.size() == 3) return 0;
  int sign = text[3] == '+' ? 1 : text[3] == '-' ? -1 : 0;
  if (!sign) return std::nullopt;
  std::string digits;
  // Colons are dropped wherever they stand and the digit count alone splits hours from minutes:
  // "+5:30" and "+530" both give 5 and 30, or 19800 seconds. A fifth digit fails here, and a sign
  // without digits fails in the switch.
  for (char c : text.substr(4)) {
    if (c == ':') continue;
    if (c < '0' || c > '9' || digits.size() == 4) return std::nullopt;
    digits += c;
  }
  int hours = 0, minutes = 0;
  switch (digits.size()) {
    case 1: hours = digits[0] - '0'; break;
    case 2: hours = std::stoi(digits); break;
    case 3: hours = digits[0] - '0', minutes = std::stoi(digits.substr(1)); break;
    case 4: hours = std::stoi(digits.substr(0, 2)), minutes = std::stoi(digits.substr(2)); break;
    default: return std::nullopt;
  }
  // Checked separately, so 18:59 is the widest offset accepted, in either direction.
  if (hours > 18 || minutes > 59) return std::nullopt;
  return sign * (hours * 3600 + minutes * 60);
}

std::string ns_time_zone_fixed_offset_name(int64_t offset) { return gmt_offset_text(offset, false); }

std::optional<NsTimeZoneState> ns_time_zone_state_from_name(TimeZoneDatabase& db, std::string_view text) {
  // Offsets are tried first and the name is rebuilt from the number, so "UTC" becomes "GMT" and
  // "UTC+1" becomes "GMT+01". A named zone keeps the text it was asked for, even when that is a
  // link.
  if (auto offset = ns_time_zone_parse_offset_name(text))
    return NsTimeZoneState{ns_time_zone_fixed_offset_name(*offset), kTimeZoneFixed, 0, *offset};
  if (auto zone = db.find(text)) return NsTimeZoneState{std::string(text), kTimeZoneNamed, *zone, 0};
  return std::nullopt;
}

std::span<const std::pair<std::string_view, std::string_view>> ns_time_zone_abbreviations() { return kAbbreviations; }

std::optional<std::string_view> ns_time_zone_abbreviation_zone(std::string_view abbreviation) {
  for (const auto& [abbr, zone] : kAbbreviations)
    if (abbr == abbreviation) return zone;
  return std::nullopt;
}

int32_t ns_time_zone_offset_at(TimeZoneDatabase& db, const NsTimeZoneState& zone, double reference_seconds) {
  if (zone.kind != kTimeZoneNamed) return zone.offset;
  auto type = named_type_at(db, zone, reference_seconds);
  return type ? type->utoff : 0;
}

bool ns_time_zone_is_daylight_saving_at(TimeZoneDatabase& db, const NsTimeZoneState& zone, double reference_seconds) {
  auto type = named_type_at(db, zone, reference_seconds);
  // A fixed zone has no type here, so it is never in daylight saving.
  return type && type->isdst;
}

std::string ns_time_zone_abbreviation_at(TimeZoneDatabase& db, const NsTimeZoneState& zone, double reference_seconds) {
  if (zone.kind != kTimeZoneNamed) return ns_time_zone_fixed_offset_name(zone.offset);
  auto type = named_type_at(db, zone, reference_seconds);
  if (!type) return "GMT";
  const std::string& abbr = type->abbreviation;
  // Numeric abbreviations such as "+03" are rewritten from the offset as "GMT+03". Passing true
  // keeps the sign at offset zero, so "+00" gives "GMT+00" and not "GMT".
  if (!abbr.empty() && (abbr[0] == '+' || abbr[0] == '-')) return gmt_offset_text(type->utoff, true);
  return abbr;
}

}  // namespace vh

// Time zones as values: the state of an NSTimeZone (a fixed offset or a named zone of the
// database) and what the zone answers at an instant. Instants are reference seconds (seconds
// since 2001-01-01 00:00:00 GMT). Plain host code over the database, shared by NSTimeZone and
// the date formatter.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace vh {

class TimeZoneDatabase;

struct NsTimeZoneState {
  std::string name;
  uint16_t kind = 0;  // 0 = fixed offset, 1 = named database zone
  uint16_t zone = 0;  // the database zone (kind 1)
  int32_t offset = 0; // seconds east of GMT (kind 0)
};

inline constexpr uint16_t kTimeZoneFixed = 0;
inline constexpr uint16_t kTimeZoneNamed = 1;

// "GMT" or "UTC", then nothing, or a sign and 1 to 4 digits with any ':' (H, HH, HMM, HHMM),
// hours up to 18 and minutes up to 59: the offset in seconds; nothing for any other text.
std::optional<int32_t> ns_time_zone_parse_offset_name(std::string_view text);
// "GMT" for 0, else "GMT", the sign, the whole hours as at least two digits and the minutes
// when they are not zero: 3600 -> "GMT+01", 19800 -> "GMT+0530".
std::string ns_time_zone_fixed_offset_name(int64_t offset);
// A fixed zone when the text follows the offset grammar (named canonically), a named zone when
// the database knows the exact name, else nothing.
std::optional<NsTimeZoneState> ns_time_zone_state_from_name(TimeZoneDatabase& db, std::string_view text);
// The zone name an abbreviation of the fixed table stands for ("EST" -> "America/New_York").
std::optional<std::string_view> ns_time_zone_abbreviation_zone(std::string_view abbreviation);
// The fixed table itself, abbreviation then zone name.
std::span<const std::pair<std::string_view, std::string_view>> ns_time_zone_abbreviations();

// Seconds east of GMT at the instant; a named zone gives 0 outside the representable years.
int32_t ns_time_zone_offset_at(TimeZoneDatabase& db, const NsTimeZoneState& zone, double reference_seconds);
bool ns_time_zone_is_daylight_saving_at(TimeZoneDatabase& db, const NsTimeZoneState& zone, double reference_seconds);
std::string ns_time_zone_abbreviation_at(TimeZoneDatabase& db, const NsTimeZoneState& zone, double reference_seconds);

// Seconds between the Unix epoch and the reference date.
inline constexpr int64_t kReferenceDateUnixSeconds = 978307200;
// Whether a day number (days since 1970-01-01) lies in the years -262143 to 262142.
bool ns_date_day_representable(int64_t days);

}  // namespace vh

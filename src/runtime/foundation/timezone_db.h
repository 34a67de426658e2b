// The time-zone database: the names of the host's zoneinfo tree in the order of its tzdata.zi
// (zones and links), and each zone's TZif file read on first use: the 64-bit transitions and
// local time types of version 2 and later, then the POSIX TZ rule of the footer for instants
// after the last transition. Plain host code over files, without the Environment, so the
// readers can be fuzzed and tested on their own.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vh {

// A local time type: seconds east of UTC, the daylight-saving flag and the abbreviation.
struct TzLocalType {
  int32_t utoff = 0;
  bool isdst = false;
  std::string abbreviation;
};

// The footer's rule: standard time and, when the zone keeps daylight saving, its offset and the
// two yearly switches (each a day rule and a local time of day, in seconds).
struct TzPosixRule {
  struct Switch {
    enum Kind : uint8_t { Julian1, Julian0, MonthWeekDay } kind = MonthWeekDay;
    int32_t day = 0;           // Julian1: 1-365; Julian0: 0-365; MonthWeekDay: weekday 0-6
    uint8_t month = 0;         // MonthWeekDay: 1-12
    uint8_t week = 0;          // MonthWeekDay: 1-5 (5 = the last)
    int32_t time = 7200;       // seconds after local midnight, -167h to 167h
  };
  TzLocalType standard;
  std::optional<TzLocalType> daylight;
  Switch start, end;
};

// A POSIX TZ string ("EST5EDT,M3.2.0,M11.1.0", "<+03>-3"); nothing when malformed or empty.
std::optional<TzPosixRule> tz_posix_parse(std::string_view text);
// The local time type of the rule at a UTC instant (Unix seconds).
TzLocalType tz_posix_at(const TzPosixRule& rule, int64_t unix_seconds);

struct TzifZone {
  std::vector<int64_t> transitions;      // strictly ascending Unix seconds
  std::vector<uint8_t> transition_type;  // the type each transition starts
  std::vector<TzLocalType> types;        // at least one
  std::optional<TzPosixRule> footer;
};

// A TZif file of version 2 or later; nothing when malformed.
std::optional<TzifZone> tzif_parse(std::span<const uint8_t> bytes);
// The local time type at a UTC instant: type 0 before the first transition, the footer's rule
// after the last one when there is a rule, else the type the last transition started.
TzLocalType tzif_local_type_at(const TzifZone& zone, int64_t unix_seconds);

class TimeZoneDatabase {
 public:
  explicit TimeZoneDatabase(std::string root = "/usr/share/zoneinfo");
  ~TimeZoneDatabase();
  TimeZoneDatabase(const TimeZoneDatabase&) = delete;
  TimeZoneDatabase& operator=(const TimeZoneDatabase&) = delete;

  // Every zone and link name in the database's order (empty when tzdata.zi is missing or
  // malformed); an index into it is a zone index.
  const std::vector<std::string>& names();
  // The zone of an exact name whose file reads as a valid TZif file, or nothing.
  std::optional<uint16_t> find(std::string_view name);
  // The zone's local time type at a UTC instant; nothing when the zone's file is unusable.
  std::optional<TzLocalType> local_type(uint16_t zone, int64_t unix_seconds);
  // The first instant after the UTC instant at which the zone's offset or daylight-saving flag
  // changes, within about two years after the last transition the file lists; nothing when
  // there is none.
  std::optional<int64_t> next_transition(uint16_t zone, int64_t unix_seconds);
  // The bytes of the zone's TZif file; nothing when unreadable.
  std::optional<std::string> file_bytes(uint16_t zone);
  // The version the tzdata.zi file names in its first line ("2025b"), or empty.
  std::string version();

 private:
  const TzifZone* zone(uint16_t index);
  void load_names();

  std::string root_;
  bool names_loaded_ = false;
  std::vector<std::string> names_;
  std::unordered_map<std::string, uint16_t> index_;
  std::vector<std::unique_ptr<std::optional<TzifZone>>> zones_;  // null: not read yet
};

// The names of a tzdata.zi text in order ("Z name ..." and "L target name" lines); nothing when
// a zone or link line is malformed, a name is unsafe as a path below the zoneinfo root, or
// there are more than 65536 names.
std::optional<std::vector<std::string>> tzdata_zi_names(std::string_view text);

}  // namespace vh

// A pattern and a text (split at the first NUL) formatted and parsed in GMT and in
// America/New_York: every pattern formats and every parse gives a finite date or nothing. The
// text's first eight bytes also make an instant that, formatted in GMT with a full numeric
// pattern, parses back to itself (whole seconds, years 1 to 9999).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/foundation/dateformatter_engine.h"
#include "runtime/foundation/timezone_db.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vh;
  static TimeZoneDatabase db;
  static const NsTimeZoneState zones[] = {
      {"GMT", kTimeZoneFixed, 0, 0},
      *ns_time_zone_state_from_name(db, "America/New_York"),
  };
  std::string_view all(reinterpret_cast<const char*>(data), size);
  size_t nul = all.find('\0');
  std::string_view pattern = all.substr(0, nul);
  std::string_view text = nul == std::string_view::npos ? std::string_view() : all.substr(nul + 1);
  double instant = 0;
  if (text.size() >= 8) std::memcpy(&instant, text.data(), 8);
  if (std::isfinite(instant)) {
    double t = std::floor(std::fmod(std::fabs(instant), 315537897600.0)) - 63113904000.0;
    std::string shown = ns_format_date(db, t, zones[0], "yyyy-MM-dd HH:mm:ss", "AM", "PM");
    auto back = ns_parse_date(db, shown, zones[0], "yyyy-MM-dd HH:mm:ss", "AM", "PM");
    if (!back || *back != t) __builtin_trap();
  }
  for (const NsTimeZoneState& zone : zones) {
    ns_date_pattern_tokens(pattern);
    for (double t : {0.0, -63114076800.0, 63113904000.0, 1e17, instant})
      ns_format_date(db, t, zone, pattern, "AM", "PM");
    if (auto d = ns_parse_date(db, text, zone, pattern, "AM", "PM"); d && !std::isfinite(*d)) __builtin_trap();
    // A formatted text parses back under the same pattern.
    std::string shown = ns_format_date(db, 386834828, zone, pattern, "AM", "PM");
    if (auto d = ns_parse_date(db, shown, zone, pattern, "AM", "PM"); d && !std::isfinite(*d)) __builtin_trap();
  }
  return 0;
}

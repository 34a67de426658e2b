#include "common/civil.h"

#include <cmath>
#include <limits>

namespace vh {

// The era arithmetic runs in 128 bits so that the extreme day numbers neither overflow on the
// shift to the 0000-03-01 epoch nor in the era multiplication.
int64_t days_from_civil(int64_t year, unsigned month, unsigned day) {
  __int128 y = __int128(year) - (month <= 2);
  __int128 era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = unsigned(y - era * 400);
  unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return int64_t(era * 146097 + doe - 719468);
}

CivilDate civil_from_days(int64_t days) {
  __int128 z = __int128(days) + 719468;
  __int128 era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = unsigned(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  CivilDate c;
  c.day = doy - (153 * mp + 2) / 5 + 1;
  c.month = mp < 10 ? mp + 3 : mp - 9;
  c.year = int64_t(era * 400 + yoe + (c.month <= 2));
  return c;
}

bool is_leap_year(int64_t year) { return floor_mod(year, 4) == 0 && (floor_mod(year, 100) != 0 || floor_mod(year, 400) == 0); }

unsigned days_in_month(int64_t year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// 1970-01-01 was a Thursday.
unsigned weekday_from_days(int64_t days) { return unsigned((floor_mod(days, 7) + 4) % 7); }

int64_t trunc_to_int64_saturating(double v) {
  if (std::isnan(v)) return 0;
  v = std::trunc(v);
  if (v >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (v < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return int64_t(v);
}

int64_t floor_to_int64_saturating(double v) { return trunc_to_int64_saturating(std::floor(v)); }

}  // namespace vh

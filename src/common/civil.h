// Civil dates of the proleptic Gregorian calendar: day numbers (days since 1970-01-01) to year,
// month and day and back, over the whole 64-bit range of day numbers. The one calendar arithmetic
// of the system: property lists, dates, time zones and date formatting all use it.
#pragma once
#include <cstdint>

namespace vh {

struct CivilDate {
  int64_t year = 1970;
  unsigned month = 1;  // 1-12
  unsigned day = 1;    // 1-31
};

// Floor division and the matching non-negative remainder (b > 0).
constexpr int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
constexpr int64_t floor_mod(int64_t a, int64_t b) { return a % b + ((a % b != 0) && ((a % b < 0) != (b < 0)) ? b : 0); }

// Days from 1970-01-01 to the date; month 1-12, day 1-31 (not checked against the month).
// Exact for every year whose day number fits in 64 bits.
int64_t days_from_civil(int64_t year, unsigned month, unsigned day);
// The date of a day number; valid for every 64-bit day number.
CivilDate civil_from_days(int64_t days);
bool is_leap_year(int64_t year);
unsigned days_in_month(int64_t year, unsigned month);
// 0 = Sunday ... 6 = Saturday.
unsigned weekday_from_days(int64_t days);

// A double rounded down to a whole number: NaN gives 0, values beyond the 64-bit range saturate.
int64_t floor_to_int64_saturating(double v);
// The same, rounded toward zero.
int64_t trunc_to_int64_saturating(double v);

}  // namespace vh

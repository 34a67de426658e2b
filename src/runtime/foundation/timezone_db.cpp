/*
 * Answers which offset, daylight flag and abbreviation hold in a zone at a Unix second, from the
 * files of a zoneinfo tree. load_names turns tzdata.zi into a list whose positions serve as zone
 * indexes; zone() then parses a zone's file with tzif_parse, which hands the footer to
 * tz_posix_parse, and keeps the outcome. Queries end in tzif_local_type_at, which chooses between
 * the listed transitions and the footer's rule in tz_posix_at. The query methods fill these caches
 * without a lock, so threads sharing a database must take turns.
 */
#include "runtime/foundation/timezone_db.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "common/civil.h"

namespace vh {

namespace {

// ---- POSIX TZ strings ----

class PosixReader {
 public:
  // Keeps a view, so the text must outlive the reader. A failed read leaves the cursor where it
  // stopped; nothing rewinds it, because tz_posix_parse then gives up on the whole string.
  explicit PosixReader(std::string_view s) : s_(s) {}
  bool done() const { return i_ == s_.size(); }
  bool peek(char c) const { return i_ < s_.size() && s_[i_] == c; }
  bool eat(char c) {
    if (!peek(c)) return false;
    i_++;
    return true;
  }
  // A zone designation: letters, or <...> of letters, digits, '+' and '-'. POSIX asks for three
  // characters or more, but zic writes shorter ones as they stand.
  std::optional<std::string> name() {
    size_t start = i_;
    if (eat('<')) {
      while (i_ < s_.size() && (is_alnum(s_[i_]) || s_[i_] == '+' || s_[i_] == '-')) i_++;
      // Taken before '>' is consumed: in "<+03>" start is 0 and end is 4, which leaves the three
      // characters "+03". "<>" fails the length test.
      size_t end = i_;
      if (!eat('>') || end - start - 1 < 1) return std::nullopt;
      return std::string(s_.substr(start + 1, end - start - 1));
    }
    while (i_ < s_.size() && is_alpha(s_[i_])) i_++;
    if (i_ == start) return std::nullopt;
    return std::string(s_.substr(start, i_ - start));
  }
  // [+-]hh[:mm[:ss]] in seconds, hours up to max_hours.
  std::optional<int32_t> clock(int max_hours) {
    // The sign is applied after the sum so that it covers minutes and seconds too: "-3:30" gives
    // -(10800 + 1800) = -12600.
    int sign = 1;
    if (eat('-')) sign = -1;
    else eat('+');
    auto h = digits(1, 3);
    if (!h || *h > max_hours) return std::nullopt;
    int32_t v = *h * 3600;
    if (eat(':')) {
      auto m = digits(2, 2);
      if (!m || *m > 59) return std::nullopt;
      v += *m * 60;
      if (eat(':')) {
        auto sec = digits(2, 2);
        if (!sec || *sec > 59) return std::nullopt;
        v += *sec;
      }
    }
    return sign * v;
  }
  // Reads at most max digits and leaves the rest for the next read, so v stays small enough not to
  // overflow with the callers' limit of three digits.
  std::optional<int32_t> digits(size_t min, size_t max) {
    size_t start = i_;
    int32_t v = 0;
    while (i_ < s_.size() && i_ - start < max && s_[i_] >= '0' && s_[i_] <= '9') v = v * 10 + (s_[i_++] - '0');
    if (i_ - start < min) return std::nullopt;
    return v;
  }
  // One of Mm.w.d, Jn or n, with an optional "/time". "M3.2.0/3" gives month 3, week 2, day 0 and
  // time 10800; without the slash the time keeps the struct's default of 7200.
  std::optional<TzPosixRule::Switch> rule_switch() {
    TzPosixRule::Switch sw;
    if (eat('M')) {
      auto m = digits(1, 2);
      if (!m || *m < 1 || *m > 12 || !eat('.')) return std::nullopt;
      auto w = digits(1, 1);
      if (!w || *w < 1 || *w > 5 || !eat('.')) return std::nullopt;
      auto d = digits(1, 1);
      if (!d || *d > 6) return std::nullopt;
      sw.kind = TzPosixRule::Switch::MonthWeekDay;
      sw.month = uint8_t(*m), sw.week = uint8_t(*w), sw.day = *d;
    } else if (eat('J')) {
      auto n = digits(1, 3);
      if (!n || *n < 1 || *n > 365) return std::nullopt;
      sw.kind = TzPosixRule::Switch::Julian1, sw.day = *n;
    } else {
      auto n = digits(1, 3);
      if (!n || *n > 365) return std::nullopt;
      sw.kind = TzPosixRule::Switch::Julian0, sw.day = *n;
    }
    if (eat('/')) {
      auto t = clock(167);
      if (!t) return std::nullopt;
      sw.time = *t;
    }
    return sw;
  }

 private:
  static bool is_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
  static bool is_alnum(char c) { return is_alpha(c) || (c >= '0' && c <= '9'); }
  std::string_view s_;
  size_t i_ = 0;
};

// The Unix second at which a switch happens in a year, given the offset in force before it.
int64_t switch_instant(const TzPosixRule::Switch& sw, int64_t year, int32_t utoff_before) {
  int64_t jan1 = days_from_civil(year, 1, 1);
  int64_t day = 0;
  switch (sw.kind) {
    case TzPosixRule::Switch::Julian1:
      // Julian1 never counts 29 February, so day 60 is 1 March in every year; in a leap year the
      // days from 60 on move one further. Julian0 below does count it and needs no correction.
      day = jan1 + sw.day - 1 + (is_leap_year(year) && sw.day >= 60 ? 1 : 0);
      break;
    case TzPosixRule::Switch::Julian0:
      day = jan1 + sw.day;
      break;
    case TzPosixRule::Switch::MonthWeekDay: {
      int64_t first = days_from_civil(year, sw.month, 1);
      // The first wanted weekday of the month, then whole weeks. M3.2.0 in 2025: 1 March is a
      // Saturday, (0 - 6 + 7) % 7 = 1, plus 7 gives 9 March. Week 5 can run past the month and is
      // pulled back: M10.5.0 in 2025 reaches day 33, then 26 October.
      int64_t d = first + (sw.day - int64_t(weekday_from_days(first)) + 7) % 7 + (sw.week - 1) * 7;
      int64_t last = first + days_in_month(year, sw.month) - 1;
      while (d > last) d -= 7;
      day = d;
      break;
    }
  }
  // The switch time is local, so the offset in force before it is subtracted: 02:00 at -18000
  // becomes 25200, which is 07:00 UTC.
  return day * 86400 + sw.time - utoff_before;
}

// ---- TZif ----

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> b) : b_(b) {}
  // The other readers don't check bounds, so a caller must ask here first. Comparing with the
  // bytes left, rather than adding n to pos_, keeps a huge n from wrapping round.
  bool has(uint64_t n) const { return uint64_t(b_.size()) - pos_ >= n; }
  uint32_t u32() {
    uint32_t v = uint32_t(b_[pos_]) << 24 | uint32_t(b_[pos_ + 1]) << 16 | uint32_t(b_[pos_ + 2]) << 8 | b_[pos_ + 3];
    pos_ += 4;
    return v;
  }
  int64_t i64() {
    // The high half needs its own statement: the operands of | have no fixed order of evaluation,
    // and both reads move the cursor.
    uint64_t hi = u32();
    return int64_t(hi << 32 | u32());
  }
  uint8_t u8() { return b_[pos_++]; }
  void skip(uint64_t n) { pos_ += size_t(n); }
  size_t pos() const { return pos_; }
  std::span<const uint8_t> rest() const { return b_.subspan(pos_); }

 private:
  std::span<const uint8_t> b_;
  size_t pos_ = 0;
};

struct TzifCounts {
  uint32_t isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt;
  uint8_t version;
};

std::optional<TzifCounts> tzif_header(ByteReader& r) {
  // 44 bytes: the four magic letters, the version, 15 skipped bytes and six 32-bit counts, read in
  // the order in which they are stored.
  if (!r.has(44)) return std::nullopt;
  if (r.u8() != 'T' || r.u8() != 'Z' || r.u8() != 'i' || r.u8() != 'f') return std::nullopt;
  TzifCounts c;
  c.version = r.u8();
  r.skip(15);
  c.isutcnt = r.u32(), c.isstdcnt = r.u32(), c.leapcnt = r.u32();
  c.timecnt = r.u32(), c.typecnt = r.u32(), c.charcnt = r.u32();
  return c;
}

// Size of the data block after a header, with time_size 4 in the first block and 8 in the second.
// The sum is done in 64 bits because the counts come straight from the file. With 2 transitions, 2
// types and 8 characters it is 8 + 2 + 12 + 8 = 30 bytes for time_size 4.
uint64_t tzif_block_size(const TzifCounts& c, uint64_t time_size) {
  return uint64_t(c.timecnt) * time_size + c.timecnt + uint64_t(c.typecnt) * 6 + c.charcnt +
         uint64_t(c.leapcnt) * (time_size + 4) + c.isstdcnt + c.isutcnt;
}

}  // namespace

std::optional<TzPosixRule> tz_posix_parse(std::string_view text) {
  PosixReader r(text);
  TzPosixRule rule;
  auto std_name = r.name();
  if (!std_name) return std::nullopt;
  auto std_off = r.clock(24);
  if (!std_off) return std::nullopt;
  // POSIX counts offsets west of Greenwich as positive and utoff counts east, hence the negation:
  // "EST5" gives -18000 and "<+03>-3" gives 10800.
  rule.standard = {-*std_off, false, *std_name};
  if (r.done()) return rule;
  auto dst_name = r.name();
  if (!dst_name) return std::nullopt;
  // Daylight time is one hour ahead of standard unless the string gives its own offset: "EST5EDT"
  // yields -14400.
  int32_t dst_utoff = rule.standard.utoff + 3600;
  if (!r.peek(',') && !r.done()) {
    auto off = r.clock(24);
    if (!off) return std::nullopt;
    dst_utoff = -*off;
  }
  rule.daylight = TzLocalType{dst_utoff, true, *dst_name};
  if (r.done()) {
    // Without switches the zone follows the common rule: second Sunday of March to the first
    // Sunday of November, at 02:00.
    rule.start = {TzPosixRule::Switch::MonthWeekDay, 0, 3, 2, 7200};
    rule.end = {TzPosixRule::Switch::MonthWeekDay, 0, 11, 1, 7200};
    return rule;
  }
  if (!r.eat(',')) return std::nullopt;
  auto start = r.rule_switch();
  if (!start || !r.eat(',')) return std::nullopt;
  auto end = r.rule_switch();
  // Characters left after the second switch make the whole string malformed.
  if (!end || !r.done()) return std::nullopt;
  rule.start = *start, rule.end = *end;
  return rule;
}

TzLocalType tz_posix_at(const TzPosixRule& rule, int64_t unix_seconds) {
  if (!rule.daylight) return rule.standard;
  // Within 2^62 seconds of the epoch the switch instants of the neighbouring years stay in range.
  constexpr int64_t kLimit = int64_t(1) << 62;
  unix_seconds = std::clamp(unix_seconds, -kLimit, kLimit);
  // The year whose switches apply is the local one, by standard time. At 1 January 2025 00:00 UTC
  // with offset -18000 the second sum is -1 day, so the year is 2024.
  int64_t local_days =
      floor_div(unix_seconds, 86400) + floor_div(floor_mod(unix_seconds, 86400) + rule.standard.utoff, 86400);
  int64_t year = civil_from_days(local_days).year;
  int64_t start = switch_instant(rule.start, year, rule.standard.utoff);
  int64_t end = switch_instant(rule.end, year, rule.daylight->utoff);
  // When start comes after end, as in the southern hemisphere, daylight time spans the new year,
  // so the test is for not being in the standard stretch between end and start.
  bool dst = start < end ? (unix_seconds >= start && unix_seconds < end) : !(unix_seconds >= end && unix_seconds < start);
  return dst ? *rule.daylight : rule.standard;
}

std::optional<TzifZone> tzif_parse(std::span<const uint8_t> bytes) {
  ByteReader r(bytes);
  auto v1 = tzif_header(r);
  // The first block holds 32-bit times and is only stepped over; the data comes from the second
  // block, which exists from version 2 on.
  if (!v1 || v1->version < '2') return std::nullopt;
  uint64_t v1_size = tzif_block_size(*v1, 4);
  if (!r.has(v1_size)) return std::nullopt;
  r.skip(v1_size);
  auto c = tzif_header(r);
  if (!c || c->version < '2') return std::nullopt;
  // This check carries the loops below: the block fits in the input, so their reads and the
  // reserve are bounded by the file's size, and at least one type exists, which tzif_local_type_at
  // needs for types[0].
  if (c->typecnt == 0 || c->charcnt == 0 || (c->isstdcnt != 0 && c->isstdcnt != c->typecnt) ||
      (c->isutcnt != 0 && c->isutcnt != c->typecnt) || !r.has(tzif_block_size(*c, 8)))
    return std::nullopt;
  TzifZone z;
  z.transitions.reserve(c->timecnt);
  for (uint32_t i = 0; i < c->timecnt; i++) {
    int64_t t = r.i64();
    // Lookups search this list by bisection, so times that are equal or out of order reject the
    // file.
    if (i > 0 && t <= z.transitions.back()) return std::nullopt;
    z.transitions.push_back(t);
  }
  for (uint32_t i = 0; i < c->timecnt; i++) {
    uint8_t type = r.u8();
    if (type >= c->typecnt) return std::nullopt;
    z.transition_type.push_back(type);
  }
  struct RawType {
    int32_t utoff;
    uint8_t isdst, desig;
  };
  std::vector<RawType> raw;
  for (uint32_t i = 0; i < c->typecnt; i++) {
    RawType t{int32_t(r.u32()), r.u8(), 0};
    t.desig = r.u8();
    // -2^31 has no negation; RFC 8536 forbids it.
    if (t.utoff == INT32_MIN || t.isdst > 1 || t.desig >= c->charcnt) return std::nullopt;
    raw.push_back(t);
  }
  std::span<const uint8_t> chars = r.rest().subspan(0, c->charcnt);
  for (const RawType& t : raw) {
    // desig is an offset into the shared characters, and a name runs to the next zero byte: in
    // "LMT", zero, "EST", zero, offset 4 gives "EST". A name without its zero byte rejects the
    // file.
    auto from = chars.begin() + t.desig;
    auto nul = std::find(from, chars.end(), uint8_t(0));
    if (nul == chars.end()) return std::nullopt;
    z.types.push_back({t.utoff, t.isdst != 0, std::string(from, nul)});
  }
  r.skip(c->charcnt + uint64_t(c->leapcnt) * 12 + c->isstdcnt + c->isutcnt);
  // The footer: a newline, the TZ string (possibly empty), a newline.
  std::span<const uint8_t> foot = r.rest();
  if (foot.empty() || foot[0] != '\n') return std::nullopt;
  auto nl = std::find(foot.begin() + 1, foot.end(), uint8_t('\n'));
  if (nl == foot.end()) return std::nullopt;
  std::string_view tz(reinterpret_cast<const char*>(foot.data() + 1), size_t(nl - foot.begin() - 1));
  // An empty string is valid and leaves the zone without a rule, so its last transition's type
  // holds from then on; a string that doesn't parse rejects the file.
  if (!tz.empty()) {
    z.footer = tz_posix_parse(tz);
    if (!z.footer) return std::nullopt;
  }
  return z;
}

TzLocalType tzif_local_type_at(const TzifZone& zone, int64_t unix_seconds) {
  const auto& tr = zone.transitions;
  // With no transitions at all the footer's rule covers all time; type 0 serves only when there is
  // no rule or the instant precedes the first transition.
  if (tr.empty() || unix_seconds < tr.front()) {
    if (tr.empty() && zone.footer) return tz_posix_at(*zone.footer, unix_seconds);
    return zone.types[0];
  }
  if (unix_seconds >= tr.back() && zone.footer) return tz_posix_at(*zone.footer, unix_seconds);
  // The last transition at or before the instant: with transitions 100 and 200, 150 gives
  // upper_bound 1 and so index 0. The early return above guarantees that the result is not below
  // zero.
  size_t i = size_t(std::upper_bound(tr.begin(), tr.end(), unix_seconds) - tr.begin()) - 1;
  return zone.types[zone.transition_type[i]];
}

std::optional<std::vector<std::string>> tzdata_zi_names(std::string_view text) {
  std::vector<std::string> names;
  auto safe = [](std::string_view n) {
    if (n.empty() || n.front() == '/' || n.back() == '/') return false;
    for (char ch : n)
      if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '/' ||
            ch == '_' || ch == '-' || ch == '+' || ch == '.'))
        return false;
    size_t i = 0;
    while (i <= n.size()) {  // no empty, "." or ".." component
      size_t j = n.find('/', i);
      if (j == std::string_view::npos) j = n.size();
      std::string_view part = n.substr(i, j - i);
      if (part.empty() || part == "." || part == "..") return false;
      i = j + 1;
    }
    return true;
  };
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    // Other records, comments and a zone's continuation lines are skipped. A line of just "Z" or
    // "L" gets through, to fail the field count below.
    if (line.empty() || (line[0] != 'Z' && line[0] != 'L') || (line.size() > 1 && line[1] != ' ')) continue;
    std::vector<std::string_view> fields;
    for (size_t i = 0; i < line.size();) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
      size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t') j++;
      if (j > i) fields.push_back(line.substr(i, j - i));
      i = j;
    }
    // "Z name stdoff ..." names a zone; "L target name" a link.
    size_t at = line[0] == 'Z' ? 1 : 2;
    // One bad line rejects the whole list, since dropping a single name would shift the index of
    // those after it.
    if (fields.size() <= at || (line[0] == 'L' && fields.size() != 3) || !safe(fields[at])) return std::nullopt;
    names.emplace_back(fields[at]);
    // Indexes are uint16_t, so 65536 names, 0 to 65535, are the most they can number.
    if (names.size() > 65536) return std::nullopt;
  }
  return names;
}

TimeZoneDatabase::TimeZoneDatabase(std::string root) : root_(std::move(root)) {}
TimeZoneDatabase::~TimeZoneDatabase() = default;

namespace {
// A whole small file, or nothing (missing, unreadable or larger than the limit).
std::optional<std::string> read_small_file(const std::string& path, size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data;
  char buf[65536];
  // The last read usually comes up short and fails but still delivers bytes, which gcount shows;
  // the read after it delivers none and ends the loop.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    data.append(buf, size_t(in.gcount()));
    if (data.size() > limit) return std::nullopt;
  }
  return data;
}
}  // namespace

void TimeZoneDatabase::load_names() {
  if (names_loaded_) return;
  // Set before the work, so a missing or malformed tzdata.zi is not tried again; names_ and zones_
  // then stay empty and zone() returns null for any index.
  names_loaded_ = true;
  auto text = read_small_file(root_ + "/tzdata.zi", size_t(16) << 20);
  if (!text) return;
  auto names = tzdata_zi_names(*text);
  if (!names) return;
  names_ = std::move(*names);
  // emplace keeps the first entry, so a repeated name resolves to its lowest index.
  for (size_t i = 0; i < names_.size(); i++) index_.emplace(names_[i], uint16_t(i));
  zones_.resize(names_.size());
}

const std::vector<std::string>& TimeZoneDatabase::names() {
  load_names();
  return names_;
}

const TzifZone* TimeZoneDatabase::zone(uint16_t index) {
  load_names();
  if (index >= zones_.size()) return nullptr;
  auto& slot = zones_[index];
  // A null slot means not read yet, while a slot holding an empty optional means the file was
  // unusable, so a failure is remembered too. zones_ is sized once and the entries live on the
  // heap, so returned pointers last as long as the database.
  if (!slot) {
    slot = std::make_unique<std::optional<TzifZone>>();
    if (auto data = read_small_file(root_ + "/" + names_[index], size_t(1) << 20))
      *slot = tzif_parse(std::span(reinterpret_cast<const uint8_t*>(data->data()), data->size()));
  }
  return *slot ? &**slot : nullptr;
}

std::optional<uint16_t> TimeZoneDatabase::find(std::string_view name) {
  load_names();
  auto it = index_.find(std::string(name));
  // Looking a name up also reads and parses its file, so a returned index has a usable zone behind
  // it.
  if (it == index_.end() || !zone(it->second)) return std::nullopt;
  return it->second;
}

std::optional<TzLocalType> TimeZoneDatabase::local_type(uint16_t index, int64_t unix_seconds) {
  const TzifZone* z = zone(index);
  if (!z) return std::nullopt;
  return tzif_local_type_at(*z, unix_seconds);
}

std::optional<int64_t> TimeZoneDatabase::next_transition(uint16_t index, int64_t unix_seconds) {
  const TzifZone* z = zone(index);
  if (!z) return std::nullopt;
  auto same = [](const TzLocalType& a, const TzLocalType& b) { return a.utoff == b.utoff && a.isdst == b.isdst; };
  // Listed transitions that change what the clock says.
  auto it = std::upper_bound(z->transitions.begin(), z->transitions.end(), unix_seconds);
  // Compares the second before a transition with the transition itself, passing over those that
  // change only the abbreviation. *it is greater than unix_seconds, so *it - 1 can't underflow.
  for (; it != z->transitions.end(); ++it)
    if (!same(tzif_local_type_at(*z, *it - 1), tzif_local_type_at(*z, *it))) return *it;
  // Without daylight time the footer's rule is one fixed offset, so no change can follow.
  if (!z->footer || !z->footer->daylight) return std::nullopt;
  // After the list the footer's rule holds: the next change lies within a year; days are
  // stepped to find it and the second is found by halving.
  int64_t from = std::max(unix_seconds, z->transitions.empty() ? unix_seconds : z->transitions.back());
  TzLocalType start = tzif_local_type_at(*z, from + 1);
  constexpr int64_t kDay = 86400;
  // 800 days cover more than two years of switches. A rule that stays in daylight time all year
  // runs through them and ends with nothing.
  for (int64_t step = 1; step <= 800; ++step) {
    int64_t probe = from + step * kDay;
    if (same(tzif_local_type_at(*z, probe), start)) continue;
    int64_t lo = probe - kDay, hi = probe;
    // hi moves only to seconds whose type differs from start, so once the gap is one second hi is
    // the instant of the change. A day takes at most 17 halvings.
    while (hi - lo > 1) {
      int64_t mid = lo + (hi - lo) / 2;
      (same(tzif_local_type_at(*z, mid), start) ? lo : hi) = mid;
    }
    if (hi > unix_seconds) return hi;
    start = tzif_local_type_at(*z, hi);
    from = hi;
    step = 0;
  }
  return std::nullopt;
}

std::optional<std::string> TimeZoneDatabase::file_bytes(uint16_t index) {
  // Besides checking the index, this holds back files that didn't parse. The bytes are read from
  // disk again, as the cache keeps only the parsed form.
  if (!zone(index)) return std::nullopt;
  return read_small_file(root_ + "/" + names_[index], size_t(1) << 20);
}

std::string TimeZoneDatabase::version() {
  std::ifstream in(root_ + "/tzdata.zi");
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  constexpr std::string_view kPrefix = "# version ";
  // A first line without the prefix, or shorter than it, gives an empty version; otherwise at most
  // 32 characters after the prefix are returned.
  if (line.compare(0, kPrefix.size(), kPrefix) != 0) return {};
  return line.substr(kPrefix.size(), 32);
}

}  // namespace vh

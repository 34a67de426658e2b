// Pure text rules of cookies (see cookie_rules.h).
#include "runtime/foundation/cookie_rules.h"

#include <array>
#include <charconv>
#include <cmath>

#include "common/civil.h"
#include "runtime/foundation/http_rules.h"

namespace vh {

namespace {

constexpr double kUnixToReference = 978307200.0;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr std::array<std::string_view, 7> kWeekdays = {"sunday",   "monday", "tuesday", "wednesday",
                                                       "thursday", "friday", "saturday"};
constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                      "jul", "aug", "sep", "oct", "nov", "dec"};

// Matches one date pattern against the whole text: %a/%A weekday (abbreviated or full, any case,
// not checked against the date), %b month, %d/%e day (%e may be space-padded), %Y year, %y year of
// 1969-2068, %H %M %S; every other pattern character literally.
class DateMatcher {
 public:
  explicit DateMatcher(std::string_view text) : text_(text) {}

  std::optional<double> match(std::string_view pattern) {
    for (size_t i = 0; i < pattern.size(); ++i) {
      if (pattern[i] != '%' || i + 1 == pattern.size()) {
        if (at_ == text_.size() || text_[at_] != pattern[i]) return std::nullopt;
        ++at_;
        continue;
      }
      if (!directive(pattern[++i])) return std::nullopt;
    }
    if (at_ != text_.size() || day_ < 1 || day_ > 31 || hour_ > 23 || minute_ > 59 || second_ > 60)
      return std::nullopt;
    const int64_t days = days_from_civil(year_, month_, unsigned(day_));
    return double(days) * 86400.0 + double(hour_ * 3600 + minute_ * 60 + second_) - kUnixToReference;
  }

 private:
  bool directive(char d) {
    switch (d) {
      case 'a': return name(kWeekdays, 3, false);
      case 'A': return name(kWeekdays, 3, true);
      case 'b': {
        for (unsigned m = 0; m < kMonths.size(); ++m)
          if (word_is(kMonths[m])) {
            month_ = m + 1;
            at_ += 3;
            return true;
          }
        return false;
      }
      case 'e':
        if (at_ < text_.size() && text_[at_] == ' ') ++at_;
        return number(1, 2, day_);
      case 'd': return number(1, 2, day_);
      case 'Y': return number(4, 4, year_);
      case 'y':
        if (!number(2, 2, year_)) return false;
        year_ += year_ < 69 ? 2000 : 1900;
        return true;
      case 'H': return number(1, 2, hour_);
      case 'M': return number(1, 2, minute_);
      case 'S': return number(1, 2, second_);
      default: return false;
    }
  }
  bool word_is(std::string_view lower) const {
    return text_.size() - at_ >= lower.size() && http_ascii_lower(text_.substr(at_, lower.size())) == lower;
  }
  // A weekday name: its first `short_len` letters, or (full) the whole name.
  bool name(const std::array<std::string_view, 7>& names, size_t short_len, bool full) {
    for (std::string_view n : names) {
      std::string_view want = full ? n : n.substr(0, short_len);
      if (word_is(want)) {
        at_ += want.size();
        return true;
      }
    }
    return false;
  }
  template <class T>
  bool number(size_t min_digits, size_t max_digits, T& out) {
    size_t n = 0;
    int64_t v = 0;
    while (n < max_digits && at_ + n < text_.size() && is_digit(text_[at_ + n])) v = v * 10 + (text_[at_ + n++] - '0');
    if (n < min_digits) return false;
    at_ += n;
    out = T(v);
    return true;
  }

  std::string_view text_;
  size_t at_ = 0;
  int64_t year_ = 1970;
  unsigned month_ = 1;
  int day_ = 0;
  int hour_ = 0, minute_ = 0, second_ = 0;
};

// Splits at every `sep`, keeping empty pieces.
std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  for (size_t start = 0;;) {
    size_t at = text.find(sep, start);
    out.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

}  // namespace

std::vector<std::string> cookie_split_set_cookie(std::string_view field) {
  std::vector<std::string> texts;
  for (std::string_view piece : split(field, ',')) {
    // The first character after leading white space is that of the trimmed piece.
    const std::string_view trimmed = http_trim_white_space(piece);
    if (!texts.empty() && !trimmed.empty() && is_digit(trimmed.front())) {
      const std::string lower = http_ascii_lower(texts.back());
      if (lower.find("expires=") != std::string::npos && lower.find(" gmt") == std::string::npos) {
        texts.back() += ',';
        texts.back() += piece;
        continue;
      }
    }
    texts.emplace_back(piece);
  }
  return texts;
}

std::string cookie_default_path(std::string_view request_path) {
  const size_t slash = request_path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(request_path.substr(0, slash));
}

std::optional<CookieRecord> cookie_parse(std::string_view text, std::string_view host, std::string_view default_path,
                                         double now) {
  const std::vector<std::string_view> segments = split(text, ';');
  const size_t eq = segments[0].find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  CookieRecord c;
  c.name = http_trim_white_space(segments[0].substr(0, eq));
  c.value = http_trim_white_space(segments[0].substr(eq + 1));
  c.domain = host;
  c.path = default_path;
  bool domain_given = false;
  for (size_t i = 1; i < segments.size(); ++i) {
    const std::string_view seg = segments[i];
    const size_t at = seg.find('=');
    const std::string name = http_ascii_lower(http_trim_white_space(seg.substr(0, at)));
    const std::string_view value =
        at == std::string_view::npos ? std::string_view() : http_trim_white_space(seg.substr(at + 1));
    if (at == std::string_view::npos && name.empty()) continue;
    if (name == "path") {
      c.path = value;
    } else if (name == "domain") {
      c.domain = value.starts_with('.') ? std::string(value) : "." + std::string(value);
      domain_given = true;
    } else if (name == "secure") {
      c.secure = true;
    } else if (name == "httponly") {
      c.http_only = true;
    } else if (name == "expires") {
      c.expiry = cookie_parse_date(value);
    } else if (name == "max-age") {
      std::optional<double> seconds = cookie_parse_decimal(value);
      c.expiry = seconds ? std::optional<double>(now + *seconds) : std::nullopt;
    } else if (name == "comment") {
      c.comment = std::string(value);
    } else if (name == "version") {
      c.version = cookie_parse_version(value);
    }
  }
  if (domain_given && !cookie_domain_matches(c.domain, host)) return std::nullopt;
  return c;
}

std::optional<double> cookie_parse_date(std::string_view text) {
  static constexpr std::string_view kPatterns[] = {
      "%a, %d %b %Y %H:%M:%S GMT",
      "%a, %d-%b-%Y %H:%M:%S GMT",
      "%A, %d-%b-%y %H:%M:%S GMT",
      "%a %b %e %H:%M:%S %Y",
  };
  const std::string_view t = http_trim_white_space(text);
  for (std::string_view p : kPatterns)
    if (std::optional<double> v = DateMatcher(t).match(p)) return v;
  return std::nullopt;
}

std::optional<double> cookie_parse_decimal(std::string_view text) {
  std::string_view t = http_trim_white_space(text);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty() || !(is_digit(t.front()) || (t.front() == '.' && t.size() > 1 && is_digit(t[1]))))
    return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return negative ? -v : v;
}

uint32_t cookie_parse_version(std::string_view text) {
  std::string_view t = text;
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty()) return 0;
  uint64_t v = 0;
  for (char ch : t) {
    if (!is_digit(ch)) return 0;
    v = v * 10 + uint64_t(ch - '0');
    if (v > 0xFFFFFFFFu) return 0;
  }
  return uint32_t(v);
}

bool cookie_domain_matches(std::string_view domain, std::string_view host) {
  const std::string d = http_ascii_lower(domain), h = http_ascii_lower(host);
  if (d.empty() || d.front() != '.') return d == h;
  return std::string_view(h) == std::string_view(d).substr(1) || (h.size() >= d.size() && h.ends_with(d));
}

}  // namespace vh

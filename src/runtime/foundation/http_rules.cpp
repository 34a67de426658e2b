// Pure text rules of the HTTP message and authentication functions (see http_rules.h).
#include "runtime/foundation/http_rules.h"

#include <algorithm>

#include "common/base64.h"

namespace vh {

namespace {

// Only ASCII letters are tested and no locale is involved, so the bytes of a UTF-8 sequence (0x80
// and up) pass through unchanged.
char fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The code point starting at text[at] and its byte length; a byte that does not start a
// well-formed sequence counts as one character of its own.
std::pair<char32_t, size_t> next_char(std::string_view text, size_t at) {
  auto b = uint8_t(text[at]);
  // The high bits of the lead byte give the length: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3,
  // 11110xxx 4; 0 marks a byte that cannot lead a sequence.
  size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (n <= 1 || at + n > text.size()) return {b, 1};
  // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
  // for four. E3 80 80 gives 3, then 0xC0, then 0x3000.
  char32_t c = b & (0x7F >> n);
  for (size_t i = 1; i < n; i++) {
    auto t = uint8_t(text[at + i]);
    // Only the lead byte is consumed here, so the bytes after it are decoded afresh by the next
    // call.
    if ((t >> 6) != 2) return {b, 1};
    c = (c << 6) | (t & 0x3F);
  }
  return {c, n};
}

}  // namespace

bool http_name_equal(std::string_view a, std::string_view b) {
  // The sizes come first because std::equal with three iterators reads as many bytes of b as a
  // has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

std::string_view http_trim_white_space(std::string_view text) {
  // The starting values are crossed over, so a text of white space alone keeps start >= end and
  // gives an empty view. " a b " ends with start 1 and end 4.
  size_t start = text.size(), end = 0;
  for (size_t at = 0; at < text.size();) {
    auto [c, n] = next_char(text, at);
    if (!is_white_space(c)) {
      start = std::min(start, at);
      end = at + n;
    }
    at += n;
  }
  return start < end ? text.substr(start, end - start) : std::string_view();
}

std::string http_ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = fold(c);
  return out;
}

// The pointer leads into the list itself and holds only until the list changes.
const std::string* http_header_find(const HttpHeaderFields& fields, std::string_view name) {
  for (const auto& [n, v] : fields)
    if (http_name_equal(n, name)) return &v;
  return nullptr;
}

void http_header_set(HttpHeaderFields& fields, std::string_view name, const std::string* value) {
  // The old fields go before the value is read, so neither name nor value may point into fields.
  std::erase_if(fields, [&](const auto& f) { return http_name_equal(f.first, name); });
  if (value) fields.emplace_back(std::string(name), *value);
}

std::string http_challenge_scheme(std::string_view challenge) {
  size_t at = 0, start = std::string_view::npos;
  // White space is skipped while start is unset; the first one after that ends the walk, so "
  // Basic realm=x" gives start 1 and at 6.
  while (at < challenge.size()) {
    auto [c, n] = next_char(challenge, at);
    if (is_white_space(c)) {
      if (start != std::string_view::npos) break;
    } else if (start == std::string_view::npos) {
      start = at;
    }
    at += n;
  }
  return start == std::string_view::npos ? std::string() : std::string(challenge.substr(start, at - start));
}

std::optional<std::string> http_challenge_realm(std::string_view challenge) {
  constexpr std::string_view key = "realm=";
  size_t first = challenge.find(key);
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view rest = challenge.substr(first + key.size());
  // Without a second key find gives npos, and substr then keeps the whole rest.
  rest = rest.substr(0, rest.find(key));
  auto trimmed = [](char c) { return c == ' ' || c == '"'; };
  while (!rest.empty() && trimmed(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && trimmed(rest.back())) rest.remove_suffix(1);
  // For realm="a b", charset="UTF-8" the trimming leaves a b", charset="UTF-8 and this cut leaves
  // a b.
  return std::string(rest.substr(0, rest.find('"')));
}

std::vector<std::string> http_challenge_domains(std::string_view challenge) {
  constexpr std::string_view key = "domain=";
  size_t first = challenge.find(key);
  if (first == std::string_view::npos) return {};
  std::string_view rest = challenge.substr(first + key.size());
  if (rest.starts_with('"')) {
    rest.remove_prefix(1);
    rest = rest.substr(0, rest.find('"'));
  } else {
    rest = rest.substr(0, rest.find(','));
  }
  std::vector<std::string> out;
  for (size_t at = 0; at < rest.size();) {
    // The last URI has no space after it, so npos is brought down to the size. "/a  /b" gives "/a"
    // from 0 to 2, an empty piece at 3 that is skipped, then "/b" from 4 to 6.
    size_t end = std::min(rest.find(' ', at), rest.size());
    if (end > at) out.emplace_back(rest.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

std::string http_scheme_without_constant_prefix(std::string scheme) {
  constexpr std::string_view prefix = "kCFHTTPAuthenticationScheme";
  // The prefix has 27 characters, so a text equal to it becomes empty, and
  // "kCFHTTPAuthenticationSchemeBasic" becomes "Basic".
  if (scheme.size() > 26 && scheme.starts_with(prefix)) scheme.erase(0, prefix.size());
  return scheme;
}

std::string http_base64(std::string_view bytes) {
  return base64_encode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

std::string http_basic_authorization(std::string_view user, std::string_view password) {
  std::string plain(user);
  plain += ':';
  plain += password;
  // User "a" and password "b" give "a:b", and so "Basic YTpi".
  return "Basic " + http_base64(plain);
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Unlike http_trim_white_space, this takes off spaces and tabs alone, so other bytes at the ends
// of a header value are kept.
std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Parts of head may already be set when this returns false, so the caller must not use head then;
// http_read_head passes a local one.
bool read_start_line(std::string_view line, bool request, HttpHead& head) {
  if (request) {
    size_t a = line.find(' ');
    size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
    // A request line needs exactly two spaces with a method and a target that are not empty. "GET
    // /x HTTP/1.1" has a = 3 and b = 6, so the target is the two characters from 4.
    if (a == 0 || b == std::string_view::npos || b == a + 1 || line.find(' ', b + 1) != std::string_view::npos)
      return false;
    head.method = line.substr(0, a);
    head.target = line.substr(a + 1, b - a - 1);
    head.version = line.substr(b + 1);
    return head.version.starts_with("HTTP/");
  }
  size_t a = line.find(' ');
  // The size test covers the space and three digits, so code[2] exists. In "HTTP/1.1 200 OK" a is
  // 8 and the digits sit at 9 to 11.
  if (!line.starts_with("HTTP/") || a == std::string_view::npos || line.size() < a + 4) return false;
  std::string_view code = line.substr(a + 1, 3);
  if (!is_digit(code[0]) || !is_digit(code[1]) || !is_digit(code[2])) return false;
  // The reason phrase may be missing, but a fourth digit, as in "2000", is refused.
  if (line.size() > a + 4 && line[a + 4] != ' ') return false;
  head.version = line.substr(0, a);
  head.status_code = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
  head.status_line = line;
  return true;
}

}  // namespace

HttpHeadRead http_read_head(std::span<const uint8_t> bytes, bool request, HttpHead& head, size_t& used) {
  // Parsing starts over from the first byte on each call, so after an incomplete result the caller
  // passes the same bytes again with more behind them.
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), kHttpHeadLimit));
  HttpHead out;
  bool started = false;
  size_t at = 0;
  while (true) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos)
      return bytes.size() >= kHttpHeadLimit ? HttpHeadRead::malformed : HttpHeadRead::incomplete;
    std::string_view line = text.substr(at, end - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    at = end + 1;
    if (!started) {
      if (line.empty()) continue;
      if (!read_start_line(line, request, out)) return HttpHeadRead::malformed;
      started = true;
      continue;
    }
    if (line.empty()) break;
    // A line of blanks alone also comes here, not to the end of the head, and leaves the value as
    // it was.
    if (line.front() == ' ' || line.front() == '\t') {
      if (out.fields.empty()) return HttpHeadRead::malformed;
      std::string_view more = trim_blanks(line);
      std::string& value = out.fields.back().second;
      if (!more.empty()) value += value.empty() ? std::string(more) : " " + std::string(more);
      continue;
    }
    size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) return HttpHeadRead::malformed;
    std::string_view name = line.substr(0, colon);
    // This also refuses a blank between the name and its colon.
    if (name.find_first_of(" \t") != std::string_view::npos) return HttpHeadRead::malformed;
    std::string_view value = trim_blanks(line.substr(colon + 1));
    auto same = std::find_if(out.fields.begin(), out.fields.end(), [&](const auto& f) { return http_name_equal(f.first, name); });
    if (same == out.fields.end()) {
      out.fields.emplace_back(std::string(name), std::string(value));
    } else {
      same->second += ", ";
      same->second += value;
    }
  }
  // The outputs are written only here, so a failed or incomplete read leaves the caller's head and
  // used untouched; used is then where the body starts.
  head = std::move(out);
  used = at;
  return HttpHeadRead::complete;
}

// No field is added for the body, so a Content-Length must already be among the fields.
std::vector<uint8_t> http_serialize(std::string_view start_line, const HttpHeaderFields& fields,
                                    std::span<const uint8_t> body) {
  std::string text(start_line);
  text += "\r\n";
  for (const auto& [name, value] : fields) text += name + ": " + value + "\r\n";
  text += "\r\n";
  std::vector<uint8_t> out(text.begin(), text.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> http_serialize_request(std::string_view method, std::string_view target,
                                            std::string_view version, const HttpHeaderFields& fields,
                                            const std::optional<std::string>& host, std::span<const uint8_t> body) {
  std::string start(method);
  start += ' ';
  start += target;
  start += ' ';
  start += version;
  // The lookup ignores case, so a caller's own "HOST" field is sent as it is and host is left out.
  if (!host || http_header_find(fields, "host")) return http_serialize(start, fields, body);
  HttpHeaderFields with_host{{"Host", *host}};
  with_host.insert(with_host.end(), fields.begin(), fields.end());
  return http_serialize(start, with_host, body);
}

}  // namespace vh

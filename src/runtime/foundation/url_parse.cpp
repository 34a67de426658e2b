/*
 * Cuts and rebuilds URL texts with byte searches and keeps no state between calls. ns_url_parse
 * splits a text into owned strings, taking the scheme's end from ns_url_scheme_end;
 * ns_url_host_name and ns_url_path_text then refine a host or path component. Other functions take
 * the whole URL text: ns_url_text_authority looks for "://" without checking the scheme, user info
 * and port are cut from its result, and the parameter string builds on the path start found behind
 * it.
 */
#include "runtime/foundation/url_parse.h"

#include <charconv>
#include <vector>

#include "common/text.h"
#include "runtime/foundation/string_path.h"

namespace vh {

size_t ns_url_scheme_end(std::string_view text) {
  const size_t colon = text.find(':');
  // Only the first ':' is a candidate, and one disallowed byte before it rules it out, so "a/b:c"
  // has no scheme. Refusing position 0 also guarantees that text[0] exists.
  if (colon == 0 || colon == std::string_view::npos) return std::string_view::npos;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!letter(text[0])) return std::string_view::npos;
  for (char c : text.substr(1, colon - 1))
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return std::string_view::npos;
  return colon;
}

ParsedUrl ns_url_parse(std::string_view text) {
  ParsedUrl out;
  std::string_view rest = text;
  if (const size_t colon = ns_url_scheme_end(text); colon != std::string_view::npos) {
    out.scheme = text.substr(0, colon);
    rest = text.substr(colon + 1);
    if (rest.starts_with("//")) {
      rest.remove_prefix(2);
      const size_t end = rest.find_first_of("/?#");
      out.host = rest.substr(0, end);
      // A start of npos would make substr throw, so a host that runs to the end of the text leaves
      // an explicitly empty rest.
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
  }
  // The fragment goes before the query is looked for, so a '?' behind the '#' belongs to it:
  // "/a#b?c" gives the fragment "b?c" and no query.
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    out.fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  if (size_t q = rest.find('?'); q != std::string_view::npos) {
    out.query = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }
  out.path = rest;
  return out;
}

std::string_view ns_url_path_without_parameters(std::string_view path) {
  const size_t segment = path.rfind('/');
  // Searching from the last '/' keeps the parameters of earlier segments: "/a;x/b;y" becomes
  // "/a;x/b".
  const size_t semicolon = path.find(';', segment == std::string_view::npos ? 0 : segment);
  return path.substr(0, semicolon);
}

std::optional<std::string> ns_url_host_name(std::string_view host) {
  // The user information goes first because it may hold a ':' of its own: "u:p@h:80" becomes
  // "h:80" and then "h".
  if (size_t at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
  host = host.substr(0, host.find(':'));
  if (host.empty()) return std::nullopt;
  return std::string(host);
}

std::optional<std::string> ns_url_path_text(std::string_view path) {
  // Decoding comes before stripping, so an encoded slash at the end counts too: "/a%2F" decodes to
  // "/a/" and ends as "/a".
  std::optional<std::string> decoded = ns_percent_decode(path);
  if (!decoded) return std::nullopt;
  if (decoded->size() > 1 && decoded->back() == '/') *decoded = std::string(ns_path_strip_trailing_slashes(*decoded));
  return decoded;
}

namespace {

bool unescaped_in_path(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("/-._~!$&'()*+,;=:@").find(char(c)) != std::string_view::npos;
}

}  // namespace

std::string ns_url_percent_encode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // '%' is not in the set, so text that is already encoded is encoded again: "a%20b" becomes
    // "a%2520b".
    if (unescaped_in_path(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      hex_append_byte(out, c, true);
    }
  }
  return out;
}

bool ns_url_text_is_valid(std::string_view text) {
  return !text.empty() && text.find_first_of(" \"<>") == std::string_view::npos;
}

std::string ns_url_resolve(std::string_view reference, std::string_view base) {
  if (ns_url_scheme_end(reference) != std::string_view::npos || base.empty()) return std::string(reference);
  if (!reference.empty() && reference.front() == '/') {
    const size_t authority = base.find("://");
    const size_t slash = authority == std::string_view::npos ? authority : base.find('/', authority + 3);
    return std::string(base.substr(0, slash)).append(reference);
  }
  const size_t last = base.rfind('/');
  return std::string(base.substr(0, last)).append("/").append(reference);
}

bool ns_url_text_is_file(std::string_view text) { return text.size() > 4 && text.starts_with("file:"); }

std::optional<std::string_view> ns_url_text_authority(std::string_view url) {
  size_t sep = url.find("://");
  if (sep == std::string_view::npos) return std::nullopt;
  std::string_view rest = url.substr(sep + 3);
  return rest.substr(0, std::min(rest.find_first_of("/?#"), rest.size()));
}

std::optional<size_t> ns_url_text_path_start(std::string_view url) {
  size_t sep = url.find("://");
  if (sep == std::string_view::npos) {
    size_t slash = url.find('/');
    return slash == std::string_view::npos ? std::nullopt : std::optional<size_t>(slash);
  }
  size_t from = sep + 3 + ns_url_text_authority(url)->size();
  if (from < url.size() && url[from] == '/') return from;
  return std::nullopt;
}

std::optional<std::string> ns_url_text_user_info_part(std::string_view url, bool password) {
  std::optional<std::string_view> authority = ns_url_text_authority(url);
  if (!authority) return std::nullopt;
  // The last '@' ends the user info and the first ':' inside it splits it, so "u:p:q@h" has the
  // user "u" and the password "p:q".
  size_t at = authority->rfind('@');
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view info = authority->substr(0, at);
  size_t colon = info.find(':');
  std::string_view piece;
  if (password) {
    if (colon == std::string_view::npos) return std::nullopt;
    piece = info.substr(colon + 1);
  } else {
    piece = info.substr(0, std::min(colon, info.size()));
  }
  std::optional<std::string> decoded = ns_percent_decode(piece);
  return decoded ? *decoded : std::string(piece);
}

std::optional<int64_t> ns_url_text_port(std::string_view url) {
  std::string_view part = ns_url_text_authority(url).value_or(std::string_view{});
  size_t at = part.rfind('@');
  // The two cuts remove colons that belong to other parts: "u:p@[::1]:8080" becomes "[::1]:8080"
  // and then ":8080".
  if (at != std::string_view::npos) part.remove_prefix(at + 1);
  size_t bracket = part.rfind(']');
  if (bracket != std::string_view::npos) part.remove_prefix(bracket + 1);
  size_t colon = part.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view digits = part.substr(colon + 1);
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() || digits.front() == '+' || digits.front() == '-') return std::nullopt;
  // Parsed as the magnitude so that the most negative value fits as well.
  uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  constexpr uint64_t kMax = uint64_t(INT64_MAX);
  // A negative port may be one larger in magnitude: 9223372036854775808 passes only with '-', and
  // the unsigned subtraction below then yields the bits of INT64_MIN.
  if (magnitude > kMax + (negative ? 1 : 0)) return std::nullopt;
  return negative ? int64_t(0 - magnitude) : int64_t(magnitude);
}

std::optional<std::string> ns_url_text_parameter_string(std::string_view url) {
  std::string_view text = url;
  if (url.find("://") != std::string_view::npos) {
    std::optional<size_t> start = ns_url_text_path_start(url);
    if (!start) return std::nullopt;
    text = url.substr(*start);
  }
  text = text.substr(0, std::min(text.find_first_of("?#"), text.size()));
  size_t semi = text.find(';');
  if (semi == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(semi + 1));
}

std::string ns_url_text_resource_specifier(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos) return std::string(url);
  for (char c : url.substr(0, colon)) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                    c == '-' || c == '.';
    if (!ok) return std::string(url);
  }
  return std::string(url.substr(colon + 1));
}

std::string ns_url_standardized_path(std::string_view path) {
  std::vector<std::string_view> pieces;
  size_t i = 0;
  while (i <= path.size()) {
    size_t slash = path.find('/', i);
    // A missing slash counts as one at path.size(), so the last piece is handled too and i then
    // passes the loop's bound.
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view piece = path.substr(i, slash - i);
    if (piece == "..") {
      // A ".." with nothing left to remove is dropped, so "/../a" gives "/a".
      if (!pieces.empty()) pieces.pop_back();
    } else if (!piece.empty() && piece != ".") {
      pieces.push_back(piece);
    }
    i = slash + 1;
  }
  std::string out = "/";
  for (size_t k = 0; k < pieces.size(); ++k) {
    if (k) out += '/';
    out += pieces[k];
  }
  if (!path.empty() && path.back() == '/' && out != "/") out += '/';
  return out;
}

std::string ns_url_path_without_last_component(std::string_view path) {
  std::string d = ns_path_delete_last_component(path);
  if (d.empty()) return "/";
  if (d.back() != '/') d += '/';
  return d;
}

}  // namespace vh

#include "runtime/foundation/url_parse.h"

#include "common/text.h"
#include "runtime/foundation/string_path.h"

namespace vh {

size_t ns_url_scheme_end(std::string_view text) {
  const size_t colon = text.find(':');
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
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
  }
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
  const size_t semicolon = path.find(';', segment == std::string_view::npos ? 0 : segment);
  return path.substr(0, semicolon);
}

std::optional<std::string> ns_url_host_name(std::string_view host) {
  if (size_t at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
  host = host.substr(0, host.find(':'));
  if (host.empty()) return std::nullopt;
  return std::string(host);
}

std::optional<std::string> ns_url_path_text(std::string_view path) {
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

}  // namespace vh

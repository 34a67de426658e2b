/*
 * Works on slash-separated and percent-escaped texts by byte scans alone. The path functions first
 * drop trailing slashes as a view into the caller's text, then search that view and copy the
 * answer into a new string, so a returned std::string never points into the input. Joining is
 * shared: appending a component and building a path from a list both trim their piece and pass it
 * to the same join. No state is kept between calls.
 */
#include "runtime/foundation/string_path.h"

#include "common/text.h"
#include "runtime/foundation/string_text.h"

namespace vh {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The dot of the last component's extension, as an index into the stripped path.
std::optional<size_t> extension_dot(std::string_view stripped) {
  // Comparing with the start of the last component rejects two cases at once: a dot in an earlier
  // folder ("a.b/c" has its dot at 1 and begin at 4) and a leading dot (".profile" has both at 0).
  size_t slash = stripped.rfind('/');
  size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
  size_t dot = stripped.rfind('.');
  if (dot == std::string_view::npos || dot <= begin) return std::nullopt;
  return dot;
}

}  // namespace

// '/' is ASCII, so it never occurs inside a multi-byte character: byte scans split no character.
std::string_view ns_path_strip_trailing_slashes(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::string ns_path_join(std::string_view base, std::string_view component) {
  if (base.empty()) return std::string(component);
  // Returns the base with its trailing slashes intact.
  if (component.empty()) return std::string(base);
  while (!component.empty() && component.front() == '/') component.remove_prefix(1);
  // A base of "/" is stripped to nothing here, and the slash added next restores it, so "/" and
  // "a" give "/a".
  std::string out(ns_path_strip_trailing_slashes(base));
  out += '/';
  out += component;
  return out;
}

// A component of slashes alone adds nothing but keeps the root.
std::string ns_path_append_component(std::string_view base, std::string_view component) {
  const std::string_view stripped = ns_path_strip_trailing_slashes(component);
  // Joining a component such as "//" directly would leave "a/", so only real text or a truly empty
  // component goes to the join.
  if (!stripped.empty() || component.empty()) return ns_path_join(base, stripped);
  std::string out(ns_path_strip_trailing_slashes(base));
  return out.empty() ? std::string("/") : out;
}

std::string ns_path_last_component(std::string_view path) {
  std::string_view s = ns_path_strip_trailing_slashes(path);
  if (s.empty()) return path.empty() ? "" : "/";
  size_t slash = s.rfind('/');
  return std::string(slash == std::string_view::npos ? s : s.substr(slash + 1));
}

std::string ns_path_extension(std::string_view path) {
  std::string_view s = ns_path_strip_trailing_slashes(path);
  std::optional<size_t> dot = extension_dot(s);
  return dot ? std::string(s.substr(*dot + 1)) : std::string();
}

std::string ns_path_delete_extension(std::string_view path) {
  std::string_view s = ns_path_strip_trailing_slashes(path);
  if (s.empty() && path.starts_with('/')) return "/";  // the root has no extension to lose
  std::optional<size_t> dot = extension_dot(s);
  return std::string(dot ? s.substr(0, *dot) : s);
}

std::string ns_path_delete_last_component(std::string_view path) {
  std::string_view s = ns_path_strip_trailing_slashes(path);
  size_t slash = s.rfind('/');
  // With no slash left, the input was either the root, which stays "/", or a single relative name,
  // which leaves nothing.
  if (slash == std::string_view::npos) return !path.empty() && path.front() == '/' ? "/" : "";
  if (slash == 0) return "/";
  return std::string(s.substr(0, slash));
}

std::string ns_percent_encode(std::string_view text) {
  // '%' is not in the kept set, so text that is already escaped is escaped again: "%20" becomes
  // "%2520".
  constexpr std::string_view kKept = "!$&'()*+,-./:;=?@_~#";
  std::string out;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    // Setting bit 0x20 folds upper case onto lower case; bytes from 0x80 up stay above 'z' and are
    // escaped.
    bool alnum = (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    if (alnum || kKept.find(ch) != std::string_view::npos) {
      out += ch;
    } else {
      out += '%';
      hex_append_byte(out, c, true);
    }
  }
  return out;
}

std::optional<std::string> ns_percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Since i is below the size, this subtraction cannot wrap.
    if (text.size() - i < 3) return std::nullopt;
    int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += char(hi * 16 + lo);
    // The loop's own step skips the third character of the escape.
    i += 2;
  }
  // Checked on the whole result, because one character may be spread over several escapes, as in
  // "%C3%A9".
  if (!utf8_is_valid(out)) return std::nullopt;
  return out;
}

std::string ns_path_from_components(std::span<const std::string> components) {
  std::string result;
  for (const std::string& c : components) {
    if (c.empty()) continue;
    if (c == "/" && result.empty()) {
      result = "/";
      continue;
    }
    // The first component keeps its leading slashes and so decides whether the path is absolute;
    // later ones are trimmed on both sides. "/", "usr" and "/bin/" give "/usr/bin".
    if (result.empty()) {
      result = std::string(ns_path_strip_trailing_slashes(c));
      continue;
    }
    size_t a = c.find_first_not_of('/');
    if (a == std::string::npos) continue;
    size_t b = c.find_last_not_of('/');
    result = ns_path_join(result, std::string_view(c).substr(a, b - a + 1));
  }
  return result;
}

}  // namespace vh

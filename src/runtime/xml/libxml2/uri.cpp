// The URI functions: references parsed into xmlURI records (generic syntax; components other
// than the raw query held unescaped), records written back as text with each component's
// reserved characters escaped, references resolved against a base (removing dot segments), and
// the escape, unescape and path-to-URI helpers. Text that is no URI reference (a space, a "%"
// without two hexadecimal digits) gives NULL.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/xml/libxml2/tree.h"

namespace vh {

namespace {

namespace xml_uri {
inline constexpr GuestSize kSize = 44;
inline constexpr GuestSize kScheme = 0, kOpaque = 4, kAuthority = 8, kServer = 12, kUser = 16, kPort = 20, kPath = 24,
                           kQuery = 28, kFragment = 32, kCleanup = 36, kQueryRaw = 40;
}  // namespace xml_uri

bool alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool hex(char c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The unreserved characters with the marks of the older URI syntax (what the escapers leave).
bool unreserved(char c) { return alpha(c) || digit(c) || std::string_view("-_.!~*'()").find(c) != std::string_view::npos; }
bool sub_delim(char c) { return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos; }
bool pchar(char c) { return alpha(c) || digit(c) || std::string_view("-._~").find(c) != std::string_view::npos || sub_delim(c) || c == ':' || c == '@'; }

// A reference's components as written (escapes kept).
struct Uri {
  std::optional<std::string> scheme, authority, userinfo, host, port, query, fragment;
  std::string path;
};

// Scans a run of characters that are allowed (or "%" and two hex digits) from i.
size_t scan(std::string_view s, size_t i, bool (*ok)(char)) {
  while (i < s.size()) {
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) && hex(s[i + 2]))
      i += 3;
    else if (ok(s[i]))
      i++;
    else
      break;
  }
  return i;
}
bool path_char(char c) { return pchar(c) || c == '/'; }
bool query_char(char c) { return pchar(c) || c == '/' || c == '?'; }
bool user_char(char c) { return alpha(c) || digit(c) || std::string_view("-._~").find(c) != std::string_view::npos || sub_delim(c) || c == ':'; }
bool host_char(char c) { return alpha(c) || digit(c) || std::string_view("-._~").find(c) != std::string_view::npos || sub_delim(c); }
bool literal_char(char c) { return hex(c) || c == ':' || c == '.' || alpha(c); }

std::optional<Uri> parse(std::string_view s) {
  Uri u;
  size_t i = 0;
  if (!s.empty() && alpha(s[0])) {
    size_t j = 1;
    while (j < s.size() && (alpha(s[j]) || digit(s[j]) || s[j] == '+' || s[j] == '-' || s[j] == '.')) j++;
    if (j < s.size() && s[j] == ':') {
      u.scheme = std::string(s.substr(0, j));
      i = j + 1;
    }
  }
  if (s.substr(i, 2) == "//") {
    i += 2;
    size_t start = i;
    size_t at = s.find('@', i), end = s.find_first_of("/?#", i);
    if (end == std::string_view::npos) end = s.size();
    if (at != std::string_view::npos && at < end) {
      if (scan(s, i, user_char) != at) return std::nullopt;
      u.userinfo = std::string(s.substr(i, at - i));
      i = at + 1;
    }
    size_t host_end;
    if (i < s.size() && s[i] == '[') {
      size_t close = s.find(']', i);
      if (close == std::string_view::npos || close > end) return std::nullopt;
      for (size_t k = i + 1; k < close; k++)
        if (!literal_char(s[k])) return std::nullopt;
      host_end = close + 1;
    } else {
      host_end = scan(s, i, host_char);
    }
    u.host = std::string(s.substr(i, host_end - i));
    i = host_end;
    if (i < end && s[i] == ':') {
      size_t p = i + 1;
      while (p < end && digit(s[p])) p++;
      u.port = std::string(s.substr(i + 1, p - i - 1));
      i = p;
    }
    if (i != end) return std::nullopt;
    u.authority = std::string(s.substr(start, end - start));
  } else if (!u.scheme) {
    // A relative path's first segment may hold no colon (it would read as a scheme).
    size_t seg = s.find_first_of("/?#", i);
    if (s.substr(i, seg == std::string_view::npos ? s.size() - i : seg - i).find(':') != std::string_view::npos)
      return std::nullopt;
  }
  size_t path_end = scan(s, i, path_char);
  u.path = std::string(s.substr(i, path_end - i));
  i = path_end;
  if (i < s.size() && s[i] == '?') {
    size_t q = scan(s, i + 1, query_char);
    u.query = std::string(s.substr(i + 1, q - i - 1));
    i = q;
  }
  if (i < s.size() && s[i] == '#') {
    size_t f = scan(s, i + 1, query_char);
    u.fragment = std::string(s.substr(i + 1, f - i - 1));
    i = f;
  }
  if (i != s.size()) return std::nullopt;
  return u;
}

std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) && hex(s[i + 2])) {
      out += char(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Every character that is not unreserved, not '@' and not in the list, as %XX.
std::string escape(std::string_view s, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : s) {
    if (c == '@' || unreserved(c) || keep.find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += kHex[uint8_t(c) >> 4];
      out += kHex[uint8_t(c) & 15];
    }
  }
  return out;
}

std::string compose(const Uri& u) {
  std::string out;
  if (u.scheme) out += *u.scheme + ":";
  if (u.authority) out += "//" + *u.authority;
  out += u.path;
  if (u.query) out += "?" + *u.query;
  if (u.fragment) out += "#" + *u.fragment;
  return out;
}

std::string remove_dot_segments(std::string in) {
  std::string out;
  while (!in.empty()) {
    if (in.starts_with("../")) in.erase(0, 3);
    else if (in.starts_with("./")) in.erase(0, 2);
    else if (in.starts_with("/./")) in.erase(0, 2);
    else if (in == "/.") in = "/";
    else if (in.starts_with("/../") || in == "/..") {
      in = in == "/.." ? "/" : in.substr(3);
      size_t slash = out.rfind('/');
      out.erase(slash == std::string::npos ? 0 : slash);
    } else if (in == "." || in == "..") in.clear();
    else {
      size_t next = in.find('/', in[0] == '/' ? 1 : 0);
      out += in.substr(0, next);
      in.erase(0, next == std::string::npos ? in.size() : next);
    }
  }
  return out;
}

// The reference resolved against the base, as in the generic syntax's resolution algorithm.
std::string resolve(const Uri& r, const Uri& base) {
  Uri t;
  if (r.scheme) {
    t = r;
    t.path = remove_dot_segments(r.path);
  } else {
    t.scheme = base.scheme;
    if (r.authority) {
      t.authority = r.authority;
      t.path = remove_dot_segments(r.path);
      t.query = r.query;
    } else {
      t.authority = base.authority;
      if (r.path.empty()) {
        t.path = base.path;
        t.query = r.query ? r.query : base.query;
      } else {
        if (r.path[0] == '/') {
          t.path = remove_dot_segments(r.path);
        } else {
          std::string merged;
          if (base.authority && base.path.empty())
            merged = "/" + r.path;
          else {
            size_t slash = base.path.rfind('/');
            merged = (slash == std::string::npos ? std::string() : base.path.substr(0, slash + 1)) + r.path;
          }
          t.path = remove_dot_segments(merged);
        }
        t.query = r.query;
      }
    }
  }
  t.fragment = r.fragment;
  return compose(t);
}

// ---- the record ----
GuestAddr opt_cstr(Environment& env, const std::optional<std::string>& s) {
  return s ? xml_alloc_guest_cstr(env, *s) : 0;
}
std::optional<std::string> field(Environment& env, GuestAddr uri, GuestSize off) {
  GuestAddr s = env.mem().read_u32(uri + off);
  return s ? std::optional<std::string>(std::string(env.mem().cstr_bytes(s))) : std::nullopt;
}
void free_fields(Environment& env, GuestAddr uri) {
  namespace k = xml_uri;
  for (GuestSize off : {k::kScheme, k::kOpaque, k::kAuthority, k::kServer, k::kUser, k::kPath, k::kQuery, k::kFragment,
                        k::kQueryRaw}) {
    if (GuestAddr s = env.mem().read_u32(uri + off)) env.heap.free(s);
    env.mem().write_u32(uri + off, 0);
  }
}

GuestAddr xmlCreateURI(Environment& env) {
  GuestAddr uri = env.heap.alloc(xml_uri::kSize);
  env.mem().fill(uri, 0, xml_uri::kSize);
  return uri;
}
void xmlFreeURI(Environment& env, GuestAddr uri) {
  if (!uri) return;
  free_fields(env, uri);
  env.heap.free(uri);
}

GuestAddr xmlParseURI(Environment& env, GuestAddr str) {
  if (!str) return 0;
  auto u = parse(env.mem().cstr_bytes(str));
  if (!u) return 0;
  namespace k = xml_uri;
  const GuestMemory& mem = env.mem();
  GuestAddr uri = xmlCreateURI(env);
  mem.write_u32(uri + k::kScheme, opt_cstr(env, u->scheme));
  if (u->authority) {
    if (u->userinfo) mem.write_u32(uri + k::kUser, xml_alloc_guest_cstr(env, unescape(*u->userinfo)));
    if (u->port && !u->port->empty()) mem.write_u32(uri + k::kPort, uint32_t(std::stoul(u->port->substr(0, 9))));
    // An empty host ("file:///") leaves no server; port -1 marks the authority as present.
    if (u->host && !u->host->empty())
      mem.write_u32(uri + k::kServer, xml_alloc_guest_cstr(env, unescape(*u->host)));
    else
      mem.write_u32(uri + k::kPort, uint32_t(-1));
  }
  if (!u->path.empty()) mem.write_u32(uri + k::kPath, xml_alloc_guest_cstr(env, unescape(u->path)));
  if (u->query) {
    mem.write_u32(uri + k::kQuery, xml_alloc_guest_cstr(env, unescape(*u->query)));
    mem.write_u32(uri + k::kQueryRaw, xml_alloc_guest_cstr(env, *u->query));
  }
  if (u->fragment) mem.write_u32(uri + k::kFragment, xml_alloc_guest_cstr(env, unescape(*u->fragment)));
  return uri;
}

// The record as text: scheme, then the opaque part or the authority (user, server and port, or
// the authority as a whole) and the path, the query (raw when kept) and the fragment.
std::string save_uri(Environment& env, GuestAddr uri) {
  namespace k = xml_uri;
  constexpr std::string_view kReserved = ";/?:@&=+$,[]";
  std::string out;
  if (auto scheme = field(env, uri, k::kScheme)) out += *scheme + ":";
  if (auto opaque = field(env, uri, k::kOpaque)) return out + escape(*opaque, kReserved);
  auto server = field(env, uri, k::kServer);
  auto authority = field(env, uri, k::kAuthority);
  auto port = int32_t(env.mem().read_u32(uri + k::kPort));
  if (server || port == -1) {
    out += "//";
    if (auto user = field(env, uri, k::kUser)) out += escape(*user, ";:&=+$,") + "@";
    if (server) out += *server;
    if (port > 0) out += ":" + std::to_string(port);
  } else if (authority) {
    out += "//" + escape(*authority, "$,;:@&=+");
  }
  if (auto path = field(env, uri, k::kPath)) out += escape(*path, "/;@&=+$,");
  if (auto raw = field(env, uri, k::kQueryRaw))
    out += "?" + *raw;
  else if (auto query = field(env, uri, k::kQuery))
    out += "?" + escape(*query, kReserved);
  if (auto fragment = field(env, uri, k::kFragment)) out += "#" + escape(*fragment, kReserved);
  return out;
}
GuestAddr xmlSaveUri(Environment& env, GuestAddr uri) { return uri ? xml_alloc_guest_cstr(env, save_uri(env, uri)) : 0; }

// The reference resolved against the base; NULL when either is no URI reference.
GuestAddr xmlBuildURI(Environment& env, GuestAddr uri, GuestAddr base) {
  if (!uri) return 0;
  std::string_view text = env.mem().cstr_bytes(uri);
  auto r = parse(text);
  if (!r) return 0;
  if (!base || r->scheme) return xml_alloc_guest_cstr(env, text);
  if (text.empty()) return xml_alloc_guest_cstr(env, env.mem().cstr_bytes(base));
  auto b = parse(env.mem().cstr_bytes(base));
  if (!b) return 0;
  return xml_alloc_guest_cstr(env, resolve(*r, *b));
}

GuestAddr xmlURIEscapeStr(Environment& env, GuestAddr str, GuestAddr list) {
  if (!str) return 0;
  std::string keep = list ? std::string(env.mem().cstr_bytes(list)) : std::string();
  return xml_alloc_guest_cstr(env, escape(env.mem().cstr_bytes(str), keep));
}

// Decodes %XX sequences of the first len bytes (the whole string for len <= 0) into target, or
// into a new block when target is NULL.
GuestAddr xmlURIUnescapeString(Environment& env, GuestAddr str, int32_t len, GuestAddr target) {
  if (!str) return 0;
  std::string_view s = env.mem().cstr_bytes(str);
  if (len > 0 && uint32_t(len) < s.size()) s = s.substr(0, size_t(len));
  std::string out = unescape(s);
  if (!target) return xml_alloc_guest_cstr(env, out);
  env.mem().write_cstr(target, out);
  return target;
}

// A path as a URI reference: itself when it is one; a reference with "://" after a scheme of
// letters whose only faults are unescaped characters, escaped.
std::string canonic_path(std::string_view path) {
  if (parse(path)) return std::string(path);
  size_t scheme_end = path.find("://");
  if (scheme_end != std::string_view::npos && scheme_end >= 1 && scheme_end <= 20 &&
      std::all_of(path.begin(), path.begin() + scheme_end, alpha)) {
    std::string escaped = escape(path, ":/?_.#&;=");
    if (parse(escaped)) return escaped;
  }
  return std::string(path);
}
GuestAddr xmlCanonicPath(Environment& env, GuestAddr path) {
  return path ? xml_alloc_guest_cstr(env, canonic_path(env.mem().cstr_bytes(path))) : 0;
}
GuestAddr xmlPathToURI(Environment& env, GuestAddr path) {
  if (!path) return 0;
  std::string_view p = env.mem().cstr_bytes(path);
  if (parse(p)) return xml_alloc_guest_cstr(env, p);
  return xml_alloc_guest_cstr(env, escape(canonic_path(p), "/;@&=+$,"));
}

constexpr HostFunctionEntry kUriFunctions[] = {
    {"_xmlCreateURI", host_fn<&xmlCreateURI>},
    {"_xmlFreeURI", host_fn<&xmlFreeURI>},
    {"_xmlParseURI", host_fn<&xmlParseURI>},
    {"_xmlSaveUri", host_fn<&xmlSaveUri>},
    {"_xmlBuildURI", host_fn<&xmlBuildURI>},
    {"_xmlURIEscapeStr", host_fn<&xmlURIEscapeStr>},
    {"_xmlURIUnescapeString", host_fn<&xmlURIUnescapeString>},
    {"_xmlCanonicPath", host_fn<&xmlCanonicPath>},
    {"_xmlPathToURI", host_fn<&xmlPathToURI>},
};

}  // namespace

std::span<const HostFunctionEntry> libxml2_uri_functions() { return kUriFunctions; }

}  // namespace vh

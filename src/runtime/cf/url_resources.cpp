// CFURL's resource properties, file path and reference URLs, bookmarks and reachability, each
// the NSURL message of the same meaning over the sandboxed file system (a CFURLRef is an NSURL);
// and CFURLGetByteRangeForComponent, over the URL's own text. What the Copy and Create functions
// hand back through a pointer (values, errors) is the app's to release.
#include <array>
#include <cctype>
#include <optional>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/string.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"

namespace vh {

using namespace cf_detail;

namespace {

// A scratch cell for a message's out-pointer, handed back to the heap when done.
class Cell {
 public:
  // Four bytes, the size of a guest pointer. The cell starts as zero because a message may return
  // without writing to it, and value() would then hand on whatever the heap block held before.
  explicit Cell(Environment& env) : env_(env), addr_(env_heap(env).alloc(4)) { mem(env).write_u32(addr_, 0); }
  // Frees the cell on every way out of the function that declares it. Only the four bytes go; the
  // object whose address they held is not released, so one that is to outlive the call must be
  // retained first.
  ~Cell() { env_heap(env_).free(addr_); }
  // A copy would hold the same address and free it a second time.
  Cell(const Cell&) = delete;
  Cell& operator=(const Cell&) = delete;
  GuestAddr addr() const { return addr_; }
  // Reads guest memory at each call, so it must be called after the message has run and while the
  // cell is still alive.
  GuestAddr value() const { return mem(env_).read_u32(addr_); }

 private:
  Environment& env_;
  GuestAddr addr_;
};
// Writes the message's error (retained) through the app's pointer, when it gave one and there
// is an error.
void hand_error(Environment& env, const Cell& error, GuestAddr error_out) {
  // With a pointer but no error object the app's variable is left as it was, so a caller that
  // wants to test it has to clear it beforehand.
  if (error_out && error.value()) mem(env).write_u32(error_out, objc_retain(env, error.value()));
}
// Also false for a null URL, which the callers therefore treat like a URL that names no file.
bool is_file_url(Environment& env, GuestAddr url) { return url && (send(env, url, "isFileURL") & 0xFF); }
// The error of an ask about a URL that names no file.
void not_a_file(Environment& env, GuestAddr error_out) {
  // The error object is made only when the app gave a place for it.
  if (error_out)
    mem(env).write_u32(error_out, objc_retain(env, ns_error_new(env, "NSCocoaErrorDomain", 262,
                                                          "The operation couldn\u2019t be completed.")));
}

bool CFURLCopyResourcePropertyForKey(Environment& env, GuestAddr url, GuestAddr key, GuestAddr value_out,
                                     GuestAddr error_out) {
  // A missing URL or key is a plain false: neither of the app's pointers is written.
  if (!url || !key) return false;
  Cell value(env), error(env);
  bool ok = (send(env, url, "getResourceValue:forKey:error:", {value.addr(), key, error.addr()}) & 0xFF) != 0;
  // Written on failure too, with 0, so that an app which releases the variable without looking at
  // the result does not release a stale address. On success the value is retained, since the
  // message hands it over unowned.
  if (value_out) mem(env).write_u32(value_out, ok ? objc_retain(env, value.value()) : 0);
  // By Cocoa's convention the error has a meaning only when the call failed, so the cell is not
  // looked at after a success.
  if (!ok) hand_error(env, error, error_out);
  return ok;
}
GuestAddr CFURLCopyResourcePropertiesForKeys(Environment& env, GuestAddr url, GuestAddr keys, GuestAddr error_out) {
  if (!url || !keys) return 0;
  Cell error(env);
  GuestAddr values = send(env, url, "resourceValuesForKeys:error:", {keys, error.addr()});
  // Here failure shows as a null dictionary instead of a BOOL. The last line then relies on
  // objc_retain answering null for null.
  if (!values) hand_error(env, error, error_out);
  return objc_retain(env, values);
}
bool CFURLSetResourcePropertyForKey(Environment& env, GuestAddr url, GuestAddr key, GuestAddr value,
                                    GuestAddr error_out) {
  if (!url || !key) return false;
  Cell error(env);
  // The value goes through unchecked, null included; only the URL and the key are required.
  bool ok = (send(env, url, "setResourceValue:forKey:error:", {value, key, error.addr()}) & 0xFF) != 0;
  if (!ok) hand_error(env, error, error_out);
  return ok;
}
bool CFURLSetResourcePropertiesForKeys(Environment& env, GuestAddr url, GuestAddr values, GuestAddr error_out) {
  if (!url || !values) return false;
  Cell error(env);
  // One message for the whole dictionary, so there is a single result and at most one error for
  // all the keys.
  bool ok = (send(env, url, "setResourceValues:error:", {values, error.addr()}) & 0xFF) != 0;
  if (!ok) hand_error(env, error, error_out);
  return ok;
}
// A temporary value is one the app set: it reads back until the process ends.
void CFURLSetTemporaryResourcePropertyForKey(Environment& env, GuestAddr url, GuestAddr key, GuestAddr value) {
  // The CF function returns nothing, so the message gets no error pointer and its answer is
  // dropped.
  if (url && key) send(env, url, "setResourceValue:forKey:error:", {value, key, 0});
}
// The resource values are read from the file at each ask: nothing is cached to clear.
void CFURLClearResourcePropertyCache(Environment&, GuestAddr) {}
void CFURLClearResourcePropertyCacheForKey(Environment&, GuestAddr, GuestAddr) {}

bool CFURLResourceIsReachable(Environment& env, GuestAddr url, GuestAddr error_out) {
  if (!is_file_url(env, url)) {
    not_a_file(env, error_out);
    return false;
  }
  Cell error(env);
  bool ok = (send(env, url, "checkResourceIsReachableAndReturnError:", {error.addr()}) & 0xFF) != 0;
  if (!ok) hand_error(env, error, error_out);
  return ok;
}
GuestAddr CFURLCreateFilePathURL(Environment& env, GuestAddr, GuestAddr url, GuestAddr error_out) {
  // This message has no error argument, so no Cell is needed. A URL that names no file and a file
  // URL for which NSURL answers null both get the error from not_a_file.
  GuestAddr path_url = is_file_url(env, url) ? send(env, url, "filePathURL") : 0;
  if (!path_url) not_a_file(env, error_out);
  return objc_retain(env, path_url);
}
GuestAddr CFURLCreateFileReferenceURL(Environment& env, GuestAddr, GuestAddr url, GuestAddr error_out) {
  // The same pattern as CFURLCreateFilePathURL: null from either cause gives the one error, and
  // the null passes through the retain.
  GuestAddr reference = is_file_url(env, url) ? send(env, url, "fileReferenceURL") : 0;
  if (!reference) not_a_file(env, error_out);
  return objc_retain(env, reference);
}

// ---- bookmarks

GuestAddr CFURLCreateBookmarkData(Environment& env, GuestAddr, GuestAddr url, uint32_t options, GuestAddr keys,
                                  GuestAddr relative_to, GuestAddr error_out) {
  if (!url) return 0;
  Cell error(env);
  // The options word, the keys and the base are handed over as they came. The error goes to our
  // own cell and not to the app's pointer, because it must be retained before the app sees it.
  GuestAddr data = send(env, url, "bookmarkDataWithOptions:includingResourceValuesForKeys:relativeToURL:error:",
                        {options, keys, relative_to, error.addr()});
  if (!data) hand_error(env, error, error_out);
  return objc_retain(env, data);
}
GuestAddr CFURLCreateByResolvingBookmarkData(Environment& env, GuestAddr, GuestAddr data, uint32_t options,
                                             GuestAddr relative_to, GuestAddr, GuestAddr stale_out, GuestAddr error_out) {
  if (!data) return 0;
  Cell error(env);
  // stale_out is the app's own pointer and goes straight into the message, which writes the flag
  // through it. The error takes the way over the cell, since it needs a retain and the flag does
  // not.
  GuestAddr url = objc_send_class_message(
                      env, "NSURL", "URLByResolvingBookmarkData:options:relativeToURL:bookmarkDataIsStale:error:",
                      std::array<uint32_t, 5>{data, options, relative_to, stale_out, error.addr()})
                      .first;
  if (!url) hand_error(env, error, error_out);
  return objc_retain(env, url);
}
GuestAddr CFURLCreateResourcePropertiesForKeysFromBookmarkData(Environment& env, GuestAddr, GuestAddr keys,
                                                               GuestAddr data) {
  if (!keys || !data) return 0;
  // There is no error argument on this path: bookmark data without the values gives NULL and no
  // reason.
  return objc_retain(env, objc_send_class_message(env, "NSURL", "resourceValuesForKeys:fromBookmarkData:",
                                            std::array<uint32_t, 2>{keys, data})
                        .first);
}
GuestAddr CFURLCreateResourcePropertyForKeyFromBookmarkData(Environment& env, GuestAddr, GuestAddr key,
                                                            GuestAddr data) {
  if (!key || !data) return 0;
  // NSURL reads values from bookmark data only by a list of keys, so the single key is wrapped in
  // an array and its value picked out of the resulting dictionary.
  GuestAddr keys = objc_send_class_message(env, "NSArray", "arrayWithObject:", std::array<uint32_t, 1>{key}).first;
  GuestAddr values = objc_send_class_message(env, "NSURL", "resourceValuesForKeys:fromBookmarkData:",
                                             std::array<uint32_t, 2>{keys, data})
                         .first;
  // The value is kept alive by the dictionary, which this function does not own, so it needs a
  // retain of its own. A key the dictionary does not hold gives NULL.
  return values ? objc_retain(env, send(env, values, "objectForKey:", {key})) : 0;
}
GuestAddr CFURLCreateBookmarkDataFromFile(Environment& env, GuestAddr, GuestAddr url, GuestAddr error_out) {
  if (!url) return 0;
  Cell error(env);
  // The data is not checked here; whatever NSURL rejects comes back as null with its error in the
  // cell.
  GuestAddr data = objc_send_class_message(env, "NSURL", "bookmarkDataWithContentsOfURL:error:",
                                           std::array<uint32_t, 2>{url, error.addr()})
                       .first;
  if (!data) hand_error(env, error, error_out);
  return objc_retain(env, data);
}
bool CFURLWriteBookmarkDataToFile(Environment& env, GuestAddr data, GuestAddr url, uint32_t options,
                                  GuestAddr error_out) {
  if (!data || !url) return false;
  Cell error(env);
  // The answer register is masked to its low byte before the comparison, since a BOOL leaves the
  // other bits without meaning.
  bool ok = (objc_send_class_message(env, "NSURL", "writeBookmarkData:toURL:options:error:",
                                     std::array<uint32_t, 4>{data, url, options, error.addr()})
                 .first &
             0xFF) != 0;
  if (!ok) hand_error(env, error, error_out);
  return ok;
}

// ---- byte ranges of the components

struct ByteRange {
  // The defaults already spell "not found": location -1, length 0. range_of and the default case
  // of CFURLGetByteRangeForComponent rely on that.
  int32_t location = -1, length = 0;
  static constexpr bool guest_words = true;
};
struct Span {
  size_t begin = std::string::npos, end = 0;
  bool present() const { return begin != std::string::npos; }
};
// Where each component of the URL's text lies, by the generic syntax: scheme ":" "//"
// authority (user ":" password "@" host ":" port), path, ";" parameters, "?" query, "#" fragment.
struct UrlSpans {
  // A component that url_spans does not find keeps its default and counts as absent. The path is
  // the exception: it is set for every text, if need be as an empty range.
  Span scheme, net, user, password, host, port, path, params, query, fragment;
  size_t after_scheme = 0;  // where the scheme's part ends (0 without one)
};
UrlSpans url_spans(const std::string& t) {
  UrlSpans u;
  size_t p = 0;
  // The casts to unsigned char are needed because isalpha and isalnum are undefined for negative
  // values, which bytes above 0x7F can be as plain char.
  if (!t.empty() && std::isalpha(static_cast<unsigned char>(t[0]))) {
    size_t i = 1;
    while (i < t.size() && (std::isalnum(static_cast<unsigned char>(t[i])) || t[i] == '+' || t[i] == '-' || t[i] == '.'))
      ++i;
    // A run of scheme characters counts only with a ':' right behind it. In "a/b" it stops at the
    // '/', p stays 0 and the text is read as a path.
    if (i < t.size() && t[i] == ':') {
      u.scheme = {0, i};
      p = u.after_scheme = i + 1;
    }
  }
  // Gives the text's length when no character of the set follows, so a span's end stays a valid
  // offset and needs no test for npos.
  auto stop = [&](size_t from, std::string_view set) {
    size_t at = t.find_first_of(set, from);
    return at == std::string::npos ? t.size() : at;
  };
  if (t.compare(p, 2, "//") == 0) {
    size_t end = stop(p + 2, "/?#;");
    u.net = {p + 2, end};
    size_t host_from = p + 2;
    // The last '@' before the authority's end divides the user info from the host, so "a@b@h" has
    // the user "a@b" and the host "h".
    size_t at = t.rfind('@', end == 0 ? 0 : end - 1);
    if (at != std::string::npos && at >= p + 2) {
      // For the password the first ':' counts: "u:p:q@h" gives the user "u" and the password
      // "p:q".
      size_t colon = t.find(':', p + 2);
      if (colon != std::string::npos && colon < at) {
        u.user = {p + 2, colon};
        u.password = {colon + 1, at};
      } else {
        u.user = {p + 2, at};
      }
      host_from = at + 1;
    }
    size_t host_end = end;
    // When the text ends right after "//" or '@', host_from equals its length; std::string gives a
    // zero character at that index, so the test is defined and finds no bracket.
    size_t bracket = t[host_from] == '[' ? t.find(']', host_from) : std::string::npos;
    size_t colon = t.find(':', bracket != std::string::npos && bracket < end ? bracket : host_from);
    if (colon != std::string::npos && colon < end) {
      host_end = colon;
      u.port = {colon + 1, end};
    }
    u.host = {host_from, host_end};
    p = end;
  }
  size_t path_end = stop(p, ";?#");
  u.path = {p, path_end};
  p = path_end;
  // The parameters run to the '?' or '#', further slashes and semicolons included: "/a;b/c" has
  // the path "/a" and the parameters "b/c".
  if (p < t.size() && t[p] == ';') {
    size_t e = stop(p, "?#");
    u.params = {p + 1, e};
    p = e;
  }
  if (p < t.size() && t[p] == '?') {
    // Only '#' ends the query, so a second '?' belongs to it.
    size_t e = stop(p, "#");
    u.query = {p + 1, e};
    p = e;
  }
  if (p < t.size() && t[p] == '#') u.fragment = {p + 1, t.size()};
  return u;
}
ByteRange range_of(const Span& s) {
  // An absent span must not reach the arithmetic below, where npos would be cast to an offset.
  if (!s.present()) return {};
  return {int32_t(s.begin), int32_t(s.end - s.begin)};
}
// The component's range and its range with its separators ("scheme:", "//host", ":port",
// "?query", ...); a missing component is kCFNotFound, its separators' range where it would stand.
ByteRange CFURLGetByteRangeForComponent(Environment& env, GuestAddr url, int32_t component, GuestAddr with_separators) {
  // The URL's own text, not the absolute one: the offsets have to fit the bytes that CFURLGetBytes
  // writes, and that function reads the same relativeString.
  const std::string text = url ? ns_string_to_utf8(env, send(env, url, "relativeString")) : std::string();
  const UrlSpans u = url_spans(text);
  ByteRange r, wide;
  auto pick = [&](const Span& s, size_t before, size_t after, size_t insertion) {
    r = range_of(s);
    wide = s.present() ? ByteRange{int32_t(s.begin - before), int32_t(s.end - s.begin + before + after)}
                       : ByteRange{int32_t(insertion), 0};
  };
  const size_t path_at = u.path.begin;
  switch (component) {
    case 1: pick(u.scheme, 0, 1, 0); break;                             // kCFURLComponentScheme
    case 2: pick(u.net, 2, 0, u.after_scheme); break;                   // kCFURLComponentNetLocation
    case 3: pick(u.path, 0, 0, path_at); break;                         // kCFURLComponentPath
    case 4: {                                                           // kCFURLComponentResourceSpecifier
      size_t from = u.net.present() ? u.path.end : u.after_scheme;
      Span s = from < text.size() ? Span{from, text.size()} : Span{};
      pick(s, 0, 0, text.size());
      break;
    }
    // The byte after the user is ':' or '@', one byte either way, so the count needs no
    // distinction.
    case 5: pick(u.user, 0, 1, u.net.present() ? u.net.begin : path_at); break;
    case 6: pick(u.password, 1, 1, u.host.present() ? u.host.begin : path_at); break;
    case 7: {                                                           // kCFURLComponentUserInfo
      // Spans from the user's start to the password's end with the ':' between them: "u:p" in the
      // example of url_spans is {7,3}, and {7,4} with its '@'.
      Span s = u.user.present() ? Span{u.user.begin, u.password.present() ? u.password.end : u.user.end} : Span{};
      pick(s, 0, 1, u.net.present() ? u.net.begin : path_at);
      break;
    }
    case 8: pick(u.host, 0, 0, u.net.present() ? u.net.begin : path_at); break;
    case 9: pick(u.port, 1, 0, u.host.present() ? u.host.end : path_at); break;
    case 10: pick(u.params, 1, 0, u.path.end); break;
    // The place of a missing query depends on the parameters: it would follow them if there are
    // any, and the path otherwise.
    case 11: pick(u.query, 1, 0, u.params.present() ? u.params.end : u.path.end); break;
    case 12: pick(u.fragment, 1, 0, text.size()); break;
    // For a component number outside 1 to 12 r keeps its defaults, so both ranges say "not found".
    default: wide = {}; break;
  }
  if (with_separators) {
    // The two words are laid out as a guest CFRange, location first and length 4 bytes on. A
    // location of -1 is stored as 0xFFFFFFFF. The pointer is optional; the plain range is returned
    // in any case.
    mem(env).write_u32(with_separators, uint32_t(wide.location));
    mem(env).write_u32(with_separators + 4, uint32_t(wide.length));
  }
  return r;
}

// The two cache functions are marked leaf because their bodies are empty. The others send messages
// and keep the default kind; a cache function that gains a body with messages should lose the
// mark.
constexpr HostFunctionEntry kUrlResourceFunctions[] = {
    {"_CFURLCopyResourcePropertyForKey", host_fn<&CFURLCopyResourcePropertyForKey>},
    {"_CFURLCopyResourcePropertiesForKeys", host_fn<&CFURLCopyResourcePropertiesForKeys>},
    {"_CFURLSetResourcePropertyForKey", host_fn<&CFURLSetResourcePropertyForKey>},
    {"_CFURLSetResourcePropertiesForKeys", host_fn<&CFURLSetResourcePropertiesForKeys>},
    {"_CFURLSetTemporaryResourcePropertyForKey", host_fn<&CFURLSetTemporaryResourcePropertyForKey>},
    {"_CFURLClearResourcePropertyCache", host_fn<&CFURLClearResourcePropertyCache>, HostCallKind::leaf},
    {"_CFURLClearResourcePropertyCacheForKey", host_fn<&CFURLClearResourcePropertyCacheForKey>, HostCallKind::leaf},
    {"_CFURLResourceIsReachable", host_fn<&CFURLResourceIsReachable>},
    {"_CFURLCreateFilePathURL", host_fn<&CFURLCreateFilePathURL>},
    {"_CFURLCreateFileReferenceURL", host_fn<&CFURLCreateFileReferenceURL>},
    {"_CFURLCreateBookmarkData", host_fn<&CFURLCreateBookmarkData>},
    {"_CFURLCreateByResolvingBookmarkData", host_fn<&CFURLCreateByResolvingBookmarkData>},
    {"_CFURLCreateResourcePropertiesForKeysFromBookmarkData",
     host_fn<&CFURLCreateResourcePropertiesForKeysFromBookmarkData>},
    {"_CFURLCreateResourcePropertyForKeyFromBookmarkData", host_fn<&CFURLCreateResourcePropertyForKeyFromBookmarkData>},
    {"_CFURLCreateBookmarkDataFromFile", host_fn<&CFURLCreateBookmarkDataFromFile>},
    {"_CFURLWriteBookmarkDataToFile", host_fn<&CFURLWriteBookmarkDataToFile>},
    {"_CFURLGetByteRangeForComponent", host_fn<&CFURLGetByteRangeForComponent>},
};

}  // namespace

std::span<const HostFunctionEntry> cf_url_resource_functions() { return kUrlResourceFunctions; }

}  // namespace vh

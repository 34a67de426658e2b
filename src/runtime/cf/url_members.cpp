// The rest of CFURL on NSURL and the shared URL grammar (foundation/url_parse.h): the components
// as CF gives them (the path still percent-encoded with its trailing slash, the others unescaped
// only as far as the caller asks), the byte forms, the relative constructors and the path
// extension copies. Create and Copy functions answer retained objects.
#include <algorithm>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_text.h"
#include "runtime/foundation/url.h"
#include "runtime/foundation/url_parse.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"

namespace vh {

using namespace cf_detail;

namespace {

// CF code tells types apart by comparing CFGetTypeID(object) with CFURLGetTypeID(), so this number
// has to agree with what a URL object reports and differ from that of other types.
constexpr uint32_t kUrlTypeId = 29;

// The component functions parse this text afresh on each call. It is the URL joined with its base,
// so a relative URL also shows the scheme and host it takes from there. A null URL gives empty
// text.
std::string absolute_text(Environment& env, GuestAddr url) {
  return url ? ns_string_to_utf8(env, send(env, url, "absoluteString")) : std::string();
}
// A component's text for the app: NULL when absent; as written when nothing is to be unescaped
// (a NULL set), else with the escapes outside the set replaced.
GuestAddr component(Environment& env, std::optional<std::string> text, GuestAddr leave_escaped) {
  if (!text) return 0;
  GuestAddr raw = ns_string_from_utf8(env, *text);
  // A NULL set is different from a set that was given. For "a%20b%2Fc", NULL leaves the text as it
  // is, while the set "/" gives "a b%2Fc": the space is unescaped and the slash stays escaped.
  if (!leave_escaped) return raw;
  std::u32string keep;
  for (char16_t u : ns_utf16_units(ns_string_to_utf8(env, leave_escaped))) keep += char32_t(u);
  std::optional<std::string> out = cf_replace_percent_escapes(*text, keep);
  // From here on the answer is the replaced text, so the unchanged string made above is given up;
  // without this it would leak on each call with a set. When the replacement fails, the answer is
  // NULL.
  objc_release(env, raw);
  return out ? ns_string_from_utf8(env, *out) : 0;
}
// The path as written: after the authority (or the scheme's ':'), before any ';', '?' or '#'.
std::string raw_path(std::string_view text) {
  ParsedUrl p = ns_url_parse(text);
  return std::string(ns_url_path_without_parameters(p.path));
}
bool has_authority(std::string_view text) { return ns_url_text_authority(text).has_value(); }
// Decomposable: an authority, or a path from the root, or no scheme at all.
bool decomposable(std::string_view text) {
  if (ns_url_scheme_end(text) == std::string_view::npos) return true;
  return has_authority(text) || raw_path(text).starts_with('/');
}

uint32_t CFURLGetTypeID(Environment&) { return kUrlTypeId; }
GuestAddr CFURLGetBaseURL(Environment& env, GuestAddr url) { return url ? send(env, url, "baseURL") : 0; }
// Retained because it is a Copy function, while CFURLGetBaseURL above hands out its object without
// a retain.
GuestAddr CFURLCopyAbsoluteURL(Environment& env, GuestAddr url) { return url ? objc_retain(env, send(env, url, "absoluteURL")) : 0; }
bool CFURLCanBeDecomposed(Environment& env, GuestAddr url) { return url && decomposable(absolute_text(env, url)); }
bool CFURLHasDirectoryPath(Environment& env, GuestAddr url) {
  return url && raw_path(absolute_text(env, url)).ends_with('/');
}
GuestAddr CFURLCopyPath(Environment& env, GuestAddr url) {
  if (!url) return 0;
  const std::string text = absolute_text(env, url);
  if (!decomposable(text)) return 0;
  // An empty path gives an empty string here, where CFURLCopyStrictPath gives NULL. Percent
  // escapes stay as written.
  return ns_string_from_utf8(env, raw_path(text));
}
// The path without its leading '/', which *isAbsolute tells of.
GuestAddr CFURLCopyStrictPath(Environment& env, GuestAddr url, GuestAddr absolute_out) {
  if (!url) return 0;
  const std::string text = absolute_text(env, url);
  if (!decomposable(text)) return 0;
  std::string path = raw_path(text);
  const bool absolute = path.starts_with('/');
  // The flag is one byte and is written before the slash is removed. For a null URL or one that
  // cannot be decomposed the function has returned by now, and the app's variable keeps its old
  // value.
  if (absolute_out) mem(env).write_u8(absolute_out, absolute ? 1 : 0);
  // Takes off one slash only, so "//a" becomes "/a".
  if (absolute) path.erase(0, 1);
  // For the path "/" nothing is left after the slash: the answer is NULL with the flag set to 1.
  // An app needs the flag to tell this from an empty path, where it is 0.
  return path.empty() ? 0 : ns_string_from_utf8(env, path);
}
GuestAddr CFURLCopyHostName(Environment& env, GuestAddr url) {
  if (!url) return 0;
  const std::string text = absolute_text(env, url);
  std::optional<std::string_view> authority = ns_url_text_authority(text);
  // Both steps may come up empty, the authority and the name within it. Either way component gets
  // no text and answers NULL.
  std::optional<std::string> host = authority ? ns_url_host_name(*authority) : std::nullopt;
  return component(env, host, ns_string_intern(env, ""));
}
GuestAddr CFURLCopyNetLocation(Environment& env, GuestAddr url) {
  if (!url) return 0;
  const std::string text = absolute_text(env, url);
  std::optional<std::string_view> authority = ns_url_text_authority(text);
  return authority ? ns_string_from_utf8(env, *authority) : 0;
}
int32_t CFURLGetPortNumber(Environment& env, GuestAddr url) {
  if (!url) return -1;
  std::optional<int64_t> port = ns_url_text_port(absolute_text(env, url));
  // The port is parsed as 64 bits and checked before it is narrowed: 2147483648 would turn
  // negative in an int32_t, so it gives -1, the same answer as a missing port. The check keeps to
  // the integer's range, not to that of real port numbers.
  return port && *port >= 0 && *port <= 0x7FFFFFFF ? int32_t(*port) : -1;
}
GuestAddr CFURLCopyUserName(Environment& env, GuestAddr url) {
  // The last argument chooses the part: false for the user, true for the password in
  // CFURLCopyPassword. The null set passed to component keeps the percent escapes as written.
  return url ? component(env, ns_url_text_user_info_part(absolute_text(env, url), false), 0) : 0;
}
GuestAddr CFURLCopyPassword(Environment& env, GuestAddr url) {
  return url ? component(env, ns_url_text_user_info_part(absolute_text(env, url), true), 0) : 0;
}
GuestAddr CFURLCopyParameterString(Environment& env, GuestAddr url, GuestAddr leave) {
  return url ? component(env, ns_url_text_parameter_string(absolute_text(env, url)), leave) : 0;
}
GuestAddr CFURLCopyQueryString(Environment& env, GuestAddr url, GuestAddr leave) {
  if (!url) return 0;
  const std::string text = absolute_text(env, url);
  // Text without a '?' has no query and gives NULL before anything is parsed. With one, the parsed
  // query goes through component, so the caller's set decides what is unescaped.
  if (text.find('?') == std::string::npos) return 0;
  return component(env, ns_url_parse(text).query, leave);
}
GuestAddr CFURLCopyFragment(Environment& env, GuestAddr url, GuestAddr leave) {
  if (!url) return 0;
  const std::string text = absolute_text(env, url);
  // The same early answer as for the query, here for the '#'.
  if (text.find('#') == std::string::npos) return 0;
  return component(env, ns_url_parse(text).fragment, leave);
}
// A decomposable URL's specifier is what follows its path (";params?query#fragment"); another's
// all that follows the scheme's ':'.
GuestAddr CFURLCopyResourceSpecifier(Environment& env, GuestAddr url) {
  if (!url) return 0;
  const std::string text = absolute_text(env, url);
  if (!decomposable(text)) return ns_string_from_utf8(env, ns_url_text_resource_specifier(text));
  const size_t scheme = ns_url_scheme_end(text);
  size_t from = scheme == std::string::npos ? 0 : scheme + 1;
  // An authority with no path start puts from at the end of the text, where the search finds
  // nothing and the answer is NULL.
  if (has_authority(text)) from = ns_url_text_path_start(text).value_or(text.size());
  const size_t cut = text.find_first_of(";?#", from);
  return cut == std::string::npos ? 0 : ns_string_from_utf8(env, text.substr(cut));
}

GuestAddr CFURLCreateCopyAppendingPathExtension(Environment& env, GuestAddr, GuestAddr url, GuestAddr extension) {
  // NSURL's answer is not the caller's to release, so it is retained; a null URL is answered with
  // NULL and no message is sent.
  return url ? objc_retain(env, send(env, url, "URLByAppendingPathExtension:", {extension})) : 0;
}
GuestAddr CFURLCreateCopyDeletingPathExtension(Environment& env, GuestAddr, GuestAddr url) {
  return url ? objc_retain(env, send(env, url, "URLByDeletingPathExtension")) : 0;
}

// The URL of the bytes in the encoding, relative to the base; NULL for bytes that do not decode.
GuestAddr url_of_bytes(Environment& env, GuestAddr bytes, int32_t length, uint32_t encoding, GuestAddr base,
                       std::string_view function) {
  GuestAddr text = cf_string_from_encoded_bytes(env, read_bytes(env, bytes, length), encoding, false, function);
  if (!text) return 0;
  // A null base is passed on as nil, which makes a URL that stands by itself.
  GuestAddr url = objc_send_class_message(env, "NSURL", "URLWithString:relativeToURL:",
                                          std::initializer_list<uint32_t>{text, base})
                      .first;
  // The string is ours from the decoding and is released only after the message that reads it. The
  // URL goes back unretained; the Create functions add the retain.
  objc_release(env, text);
  return url;
}
GuestAddr CFURLCreateWithBytes(Environment& env, GuestAddr, GuestAddr bytes, int32_t length, uint32_t encoding,
                               GuestAddr base) {
  // For bytes that do not decode, or text that NSURL turns down, the null address goes through
  // objc_retain, which has to answer null for it.
  return objc_retain(env, url_of_bytes(env, bytes, length, encoding, base, "CFURLCreateWithBytes"));
}
// Resolved as the RFC resolves a reference: the "." and ".." segments of the joined path removed.
GuestAddr CFURLCreateAbsoluteURLWithBytes(Environment& env, GuestAddr, GuestAddr bytes, int32_t length,
                                          uint32_t encoding, GuestAddr base, bool) {
  GuestAddr url = url_of_bytes(env, bytes, length, encoding, base, "CFURLCreateAbsoluteURLWithBytes");
  if (!url) return 0;
  std::string text = absolute_text(env, url);
  // Only text with an authority has its path rewritten; other text goes on to the new URL
  // unchanged.
  if (std::optional<size_t> start = has_authority(text) ? ns_url_text_path_start(text) : std::nullopt) {
    // When no separator follows, find_first_of gives npos, the largest size_t, so the minimum is
    // the text's length.
    const size_t end = std::min(text.find_first_of(";?#", *start), text.size());
    text.replace(*start, end - *start, ns_url_standardized_path(std::string_view(text).substr(*start, end - *start)));
  }
  // Built from the joined text alone, so the result is absolute and no longer refers to the base.
  GuestAddr resolved = ns_url_new_autoreleased(env, text);
  return objc_retain(env, resolved);
}
// The URL's own text (relative to its base) in UTF-8: the bytes CFURLCreateWithBytes takes back.
std::string relative_text(Environment& env, GuestAddr url) {
  return url ? ns_string_to_utf8(env, send(env, url, "relativeString")) : std::string();
}
GuestAddr CFURLCreateData(Environment& env, GuestAddr, GuestAddr url, uint32_t, bool) {
  if (!url) return 0;
  const std::string text = relative_text(env, url);
  return ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"),
                                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}
// The bytes' count; -1 when the buffer is too small (nothing written); the count with a NULL buffer.
int32_t CFURLGetBytes(Environment& env, GuestAddr url, GuestAddr buffer, int32_t size) {
  const std::string text = relative_text(env, url);
  if (!buffer) return int32_t(text.size());
  // The sign is tested first, because a size of -1 cast to uint32_t would be 4294967295 and let
  // any text through. No terminator is written, so 6 bytes fit a buffer of exactly 6, unlike in
  // CFURLGetFileSystemRepresentation.
  if (size < 0 || text.size() > uint32_t(size)) return -1;
  mem(env).write_bytes(buffer, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  return int32_t(text.size());
}
// A path from the root stands alone; another is taken relative to the base's folder.
GuestAddr path_url(Environment& env, std::string path, bool directory, GuestAddr base) {
  // Done before the cases split, so both ways of making the URL see the slash that marks a folder.
  // A path that already ends in one is not given a second.
  if (directory && !path.ends_with('/')) path += '/';
  if (path.starts_with('/') || !base) return ns_url_from_file_path(env, path);
  GuestAddr relative = ns_string_from_utf8(env, ns_url_percent_encode(path));
  GuestAddr url = objc_send_class_message(env, "NSURL", "URLWithString:relativeToURL:",
                                          std::initializer_list<uint32_t>{relative, base})
                      .first;
  objc_release(env, relative);
  return url;
}
GuestAddr CFURLCreateWithFileSystemPathRelativeToBase(Environment& env, GuestAddr, GuestAddr path, int32_t style,
                                                      bool directory, GuestAddr base) {
  // Tested before the path, so an unsupported style is reported even with a null path.
  if (style != 0)
    env_guest_crash(env, "CFURLCreateWithFileSystemPathRelativeToBase with path style " + std::to_string(style) +
                             " (only kCFURLPOSIXPathStyle is implemented)");
  if (!path) return 0;
  return objc_retain(env, path_url(env, ns_string_to_utf8(env, path), directory, base));
}
GuestAddr CFURLCreateFromFileSystemRepresentationRelativeToBase(Environment& env, GuestAddr, GuestAddr bytes,
                                                                int32_t length, bool directory, GuestAddr base) {
  std::vector<uint8_t> raw = read_bytes(env, bytes, length);
  // Bytes that do not decode give NULL here, while CFURLCreateFromFileSystemRepresentation
  // replaces them and carries on.
  GuestAddr text = cf_string_from_encoded_bytes(env, raw, 0x08000100, false,
                                                "CFURLCreateFromFileSystemRepresentationRelativeToBase");
  if (!text) return 0;
  std::string path = ns_string_to_utf8(env, text);
  // The text has been copied into path by now, so the string can go before the URL is made.
  objc_release(env, text);
  return objc_retain(env, path_url(env, std::move(path), directory, base));
}

// Only CFURLGetTypeID is marked leaf: it returns a constant, without messages or guest memory. The
// other functions send Objective-C messages, and a new entry that does so belongs with them.
constexpr HostFunctionEntry kUrlMemberFunctions[] = {
    {"_CFURLGetTypeID", host_fn<&CFURLGetTypeID>, HostCallKind::leaf},
    {"_CFURLGetBaseURL", host_fn<&CFURLGetBaseURL>},
    {"_CFURLCopyAbsoluteURL", host_fn<&CFURLCopyAbsoluteURL>},
    {"_CFURLCanBeDecomposed", host_fn<&CFURLCanBeDecomposed>},
    {"_CFURLHasDirectoryPath", host_fn<&CFURLHasDirectoryPath>},
    {"_CFURLCopyPath", host_fn<&CFURLCopyPath>},
    {"_CFURLCopyStrictPath", host_fn<&CFURLCopyStrictPath>},
    {"_CFURLCopyHostName", host_fn<&CFURLCopyHostName>},
    {"_CFURLCopyNetLocation", host_fn<&CFURLCopyNetLocation>},
    {"_CFURLGetPortNumber", host_fn<&CFURLGetPortNumber>},
    {"_CFURLCopyUserName", host_fn<&CFURLCopyUserName>},
    {"_CFURLCopyPassword", host_fn<&CFURLCopyPassword>},
    {"_CFURLCopyParameterString", host_fn<&CFURLCopyParameterString>},
    {"_CFURLCopyQueryString", host_fn<&CFURLCopyQueryString>},
    {"_CFURLCopyFragment", host_fn<&CFURLCopyFragment>},
    {"_CFURLCopyResourceSpecifier", host_fn<&CFURLCopyResourceSpecifier>},
    {"_CFURLCreateCopyAppendingPathExtension", host_fn<&CFURLCreateCopyAppendingPathExtension>},
    {"_CFURLCreateCopyDeletingPathExtension", host_fn<&CFURLCreateCopyDeletingPathExtension>},
    {"_CFURLCreateWithBytes", host_fn<&CFURLCreateWithBytes>},
    {"_CFURLCreateAbsoluteURLWithBytes", host_fn<&CFURLCreateAbsoluteURLWithBytes>},
    {"_CFURLCreateData", host_fn<&CFURLCreateData>},
    {"_CFURLGetBytes", host_fn<&CFURLGetBytes>},
    {"_CFURLCreateWithFileSystemPathRelativeToBase", host_fn<&CFURLCreateWithFileSystemPathRelativeToBase>},
    {"_CFURLCreateFromFileSystemRepresentationRelativeToBase",
     host_fn<&CFURLCreateFromFileSystemRepresentationRelativeToBase>},
};

}  // namespace

std::span<const HostFunctionEntry> cf_url_member_functions() { return kUrlMemberFunctions; }

}  // namespace vh

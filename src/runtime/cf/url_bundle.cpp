// CFURL's path functions and CFBundle's on NSURL and NSBundle (Create and Copy answer retained
// objects; only the POSIX path style exists), percent-escape replacement, and, in a table of
// their own (CFNetwork's), the proxy functions of a device without any proxy.
#include <unicode/ustring.h>

#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/bundle.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_text.h"
#include "runtime/foundation/url.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/cf/cfnetwork/cfnetwork.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"

namespace vh {

using namespace cf_detail;

namespace {

// Sends a class message to NSURL and keeps the first part of the answer pair, the object's
// address. Nothing is retained here, so a Create or Copy caller adds its own objc_retain.
GuestAddr nsurl(Environment& env, std::string_view sel, std::initializer_list<uint32_t> args) {
  return objc_send_class_message(env, "NSURL", sel, std::span<const uint32_t>(args.begin(), args.size())).first;
}

// Bytes as UTF-8 with every ill-formed sequence replaced by U+FFFD.
std::string repaired_utf8(std::string_view bytes) {
  // Well-formed bytes skip the round trip through UTF-16 and come back unchanged.
  if (utf8_is_valid(bytes)) return std::string(bytes);
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = 0;
  // With a null buffer of capacity 0 ICU writes no text and only counts the UTF-16 units into n.
  // For the bytes 'a', 0xFF, 'b' it counts 3, the bad byte being one U+FFFD.
  u_strFromUTF8WithSub(nullptr, 0, &n, bytes.data(), int32_t(bytes.size()), 0xFFFD, nullptr, &status);
  std::u16string units(size_t(n), u'\0');
  // The counting call leaves a buffer overflow error in status, and an ICU function returns at
  // once when it is handed a failed status. Without this reset the second call would convert
  // nothing and the text would be n zero units.
  status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(units.data(), n, nullptr, bytes.data(), int32_t(bytes.size()), 0xFFFD, nullptr, &status);
  // The three units of the example come out as 61 EF BF BD 62: a replaced byte takes three bytes
  // in UTF-8, so offsets into the input do not fit the result.
  return ns_text_from_units(units);
}

// Style 0 passes; any other value goes to env_guest_crash with the function's name and the style
// in the message. Callers run it before they look at their other arguments, so a wrong style is
// reported even when the path or URL is null.
void check_posix(Environment& env, int32_t style, std::string_view function) {
  if (style != 0)
    env_guest_crash(env, std::string(function) + " with path style " + std::to_string(style) +
                             " (only kCFURLPOSIXPathStyle is implemented)");
}

// The unnamed address after env is CF's allocator argument, which has no effect here; it must stay
// in the list so that the arguments after it land in the right parameters.
GuestAddr CFURLCreateWithFileSystemPath(Environment& env, GuestAddr, GuestAddr path, int32_t style, bool directory) {
  check_posix(env, style, "CFURLCreateWithFileSystemPath");
  if (!path) return 0;
  // The flag travels as a whole 32-bit argument word, 1 or 0. The class message's answer is not
  // owned by the caller, so the retain is what makes this a Create result.
  return objc_retain(env, nsurl(env, "fileURLWithPath:isDirectory:", {path, directory ? 1u : 0u}));
}
// Takes raw bytes with a length, not a string object. Ill-formed UTF-8 does not fail here:
// repaired_utf8 puts U+FFFD in its place, so a URL is still made, though its path then no longer
// spells the original bytes.
GuestAddr CFURLCreateFromFileSystemRepresentation(Environment& env, GuestAddr, GuestAddr bytes, int32_t length,
                                                  bool directory) {
  std::vector<uint8_t> raw = read_bytes(env, bytes, length);
  std::string text = repaired_utf8(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
  // The temporary path string is autoreleased, so it outlives the message below without a release
  // of its own on the way out.
  GuestAddr path = objc_autorelease(env, ns_string_from_utf8(env, text));
  return objc_retain(env, nsurl(env, "fileURLWithPath:isDirectory:", {path, directory ? 1u : 0u}));
}
// The path of a file URL (its absolute form), or nothing.
std::optional<GuestAddr> file_path(Environment& env, GuestAddr url) {
  // A BOOL answer counts only in its low byte, hence the mask. A null URL is turned away before
  // any message is sent.
  if (!url || !(send(env, url, "isFileURL") & 0xFF)) return std::nullopt;
  GuestAddr absolute = send(env, url, "absoluteURL");
  // The path is read from the absolute URL, so that a URL with a base gives the joined path and
  // not just its own relative part. When there is no absolute form the URL itself is asked.
  GuestAddr path = send(env, absolute ? absolute : url, "path");
  if (!path) return std::nullopt;
  return path;
}
GuestAddr CFURLCopyFileSystemPath(Environment& env, GuestAddr url, int32_t style) {
  check_posix(env, style, "CFURLCopyFileSystemPath");
  std::optional<GuestAddr> path = file_path(env, url);
  // A new string is built from the text instead of retaining the URL's own path object, so the
  // caller owns an object of its own. A URL that is not a file URL gives NULL.
  return path ? ns_string_from_utf8(env, ns_string_to_utf8(env, *path)) : 0;
}
bool CFURLGetFileSystemRepresentation(Environment& env, GuestAddr url, bool, GuestAddr buffer, int32_t max) {
  std::optional<GuestAddr> path = file_path(env, url);
  if (!path) return false;
  std::string text = ns_string_to_utf8(env, *path);
  // The text must be shorter than max, because the terminating zero needs a byte too: "/tmp/a" has
  // 6 bytes and needs max of at least 7. A negative max counts as 0 and is refused for every
  // length. On refusal the buffer is left untouched.
  if (int64_t(text.size()) >= std::max<int64_t>(max, 0)) return false;
  mem(env).write_cstr(buffer, text);
  return true;
}
GuestAddr CFURLCopyLastPathComponent(Environment& env, GuestAddr url) {
  return objc_retain(env, send(env, url, "lastPathComponent"));
}
GuestAddr CFURLCopyPathExtension(Environment& env, GuestAddr url) {
  if (!url) return 0;
  // The extension is taken from the last component's string: "/a/b.txt" gives "b.txt" and then
  // "txt".
  GuestAddr ext = send(env, send(env, url, "lastPathComponent"), "pathExtension");
  // For a name without an extension NSString answers an empty string, while the CF function
  // answers NULL, so a length of 0 is turned into NULL.
  if (!ext || send(env, ext, "length") == 0) return 0;
  return objc_retain(env, ext);
}
GuestAddr CFURLCreateCopyAppendingPathComponent(Environment& env, GuestAddr, GuestAddr url, GuestAddr component,
                                                bool directory) {
  if (!url) return 0;
  return objc_retain(env, send(env, url, "URLByAppendingPathComponent:isDirectory:", {component, directory ? 1u : 0u}));
}
GuestAddr CFURLCreateCopyDeletingLastPathComponent(Environment& env, GuestAddr, GuestAddr url) {
  if (!url) return 0;
  return objc_retain(env, send(env, url, "URLByDeletingLastPathComponent"));
}
GuestAddr CFURLCreateStringByReplacingPercentEscapes(Environment& env, GuestAddr, GuestAddr string,
                                                     GuestAddr leave) {
  // A null string is handled as empty text, so the conversion below is not handed a null address.
  std::string text = string ? ns_string_to_utf8(env, string) : std::string();
  std::u32string keep;
  if (leave)
    for (char16_t u : ns_utf16_units(ns_string_to_utf8(env, leave))) keep += char32_t(u);
  std::optional<std::string> out = cf_replace_percent_escapes(text, keep);
  // NULL goes out when cf_replace_percent_escapes gives no text; otherwise the caller owns the new
  // string.
  return out ? ns_string_from_utf8(env, *out) : 0;
}
GuestAddr CFURLCreateStringByReplacingPercentEscapesUsingEncoding(Environment& env, GuestAddr allocator,
                                                                  GuestAddr string, GuestAddr leave, uint32_t) {
  return CFURLCreateStringByReplacingPercentEscapes(env, allocator, string, leave);
}

// ---- bundles

GuestAddr CFBundleGetInfoDictionary(Environment& env, GuestAddr bundle) { return send(env, bundle, "infoDictionary"); }
// A Get function: the bundle's object goes out without a retain, so the app must not release it.
GuestAddr CFBundleGetIdentifier(Environment& env, GuestAddr bundle) { return send(env, bundle, "bundleIdentifier"); }
uint32_t CFBundleGetVersionNumber(Environment& env, GuestAddr bundle) {
  // The value is looked up by its Info.plist key. When the key is missing, the number is worked
  // out from an empty text instead of a null address.
  GuestAddr v = send(env, bundle, "objectForInfoDictionaryKey:", {ns_string_intern(env, "CFBundleVersion")});
  return cf_bundle_version_number(v ? ns_string_to_utf8(env, v) : std::string());
}
// The added '/' marks the path as a folder: "/x/App.app" becomes "/x/App.app/". A relative
// reference then resolves inside the bundle; without the slash it would replace the last component
// and land beside it.
GuestAddr directory_url(Environment& env, GuestAddr bundle) {
  return objc_autorelease(env, ns_url_from_file_path(env, ns_bundle_path(env, bundle) + "/"));
}
// Serves two entries of kUrlBundleFunctions, the bundle's and the resources directory's, so both
// give the same folder. A change here changes both.
GuestAddr CFBundleCopyBundleURL(Environment& env, GuestAddr bundle) { return objc_retain(env, directory_url(env, bundle)); }
GuestAddr CFBundleCopyExecutableURL(Environment& env, GuestAddr bundle) {
  GuestAddr path = send(env, bundle, "executablePath");
  return path ? objc_retain(env, nsurl(env, "fileURLWithPath:", {path})) : 0;
}
GuestAddr CFBundleCopyResourceURL(Environment& env, GuestAddr bundle, GuestAddr name, GuestAddr type,
                                  GuestAddr subdirectory) {
  if (!name) return 0;
  // type and subdirectory are passed on as they came, null included; only the name is required.
  // When the lookup gives null, the result relies on objc_retain answering null for null.
  return objc_retain(env, ns_bundle_resource_url(env, bundle, name, type, subdirectory));
}

// ---- proxies

GuestAddr CFNetworkCopySystemProxySettings(Environment& env) {
  // One zero number serves as the value of both keys, telling the app that neither an HTTP nor an
  // HTTPS proxy is switched on.
  GuestAddr zero = ns_number_new_autoreleased(env, NumberValue::of_int(0));
  std::array<NsPair, 2> pairs{NsPair{ns_string_intern(env, "HTTPEnable"), zero},
                              NsPair{ns_string_intern(env, "HTTPSEnable"), zero}};
  // The dictionary is already owned by the caller, as its release in cf_network_no_proxies shows,
  // so a further retain would leak it.
  return ns_dictionary_from_pairs(env, pairs);
}
// Neither argument is looked at: every URL gets the same list. That is also why the entry for
// auto-configuration scripts can share this function, and no script is run.
GuestAddr CFNetworkCopyProxiesForURL(Environment& env, GuestAddr, GuestAddr) { return cf_network_no_proxies(env); }

// Binds the names the app links against to the functions above. The leading underscore is part of
// a C symbol's name in Mach-O, so a new entry needs it as well.
constexpr HostFunctionEntry kUrlBundleFunctions[] = {
    {"_CFURLCreateWithFileSystemPath", host_fn<&CFURLCreateWithFileSystemPath>},
    {"_CFURLCreateFromFileSystemRepresentation", host_fn<&CFURLCreateFromFileSystemRepresentation>},
    {"_CFURLCopyFileSystemPath", host_fn<&CFURLCopyFileSystemPath>},
    {"_CFURLGetFileSystemRepresentation", host_fn<&CFURLGetFileSystemRepresentation>},
    {"_CFURLCopyLastPathComponent", host_fn<&CFURLCopyLastPathComponent>},
    {"_CFURLCopyPathExtension", host_fn<&CFURLCopyPathExtension>},
    {"_CFURLCreateCopyAppendingPathComponent", host_fn<&CFURLCreateCopyAppendingPathComponent>},
    {"_CFURLCreateCopyDeletingLastPathComponent", host_fn<&CFURLCreateCopyDeletingLastPathComponent>},
    {"_CFURLCreateStringByReplacingPercentEscapes", host_fn<&CFURLCreateStringByReplacingPercentEscapes>},
    {"_CFURLCreateStringByReplacingPercentEscapesUsingEncoding",
     host_fn<&CFURLCreateStringByReplacingPercentEscapesUsingEncoding>},
    {"_CFBundleGetInfoDictionary", host_fn<&CFBundleGetInfoDictionary>},
    {"_CFBundleGetIdentifier", host_fn<&CFBundleGetIdentifier>},
    {"_CFBundleGetVersionNumber", host_fn<&CFBundleGetVersionNumber>},
    {"_CFBundleCopyBundleURL", host_fn<&CFBundleCopyBundleURL>},
    {"_CFBundleCopyResourcesDirectoryURL", host_fn<&CFBundleCopyBundleURL>},
    {"_CFBundleCopyExecutableURL", host_fn<&CFBundleCopyExecutableURL>},
    {"_CFBundleCopyResourceURL", host_fn<&CFBundleCopyResourceURL>},
};

constexpr HostFunctionEntry kProxyFunctions[] = {
    {"_CFNetworkCopySystemProxySettings", host_fn<&CFNetworkCopySystemProxySettings>},
    {"_CFNetworkCopyProxiesForURL", host_fn<&CFNetworkCopyProxiesForURL>},
    {"_CFNetworkCopyProxiesForAutoConfigurationScript", host_fn<&CFNetworkCopyProxiesForURL>},
};

}  // namespace

// The answer is a list of one entry that says "no proxy", not an empty list, because callers of
// the CFNetwork functions walk the entries in order and take a direct connection from the one of
// type none.
GuestAddr cf_network_no_proxies(Environment& env) {
  std::array<NsPair, 1> pair{NsPair{ns_string_intern(env, "kCFProxyTypeKey"), ns_string_intern(env, "kCFProxyTypeNone")}};
  GuestAddr dict = ns_dictionary_from_pairs(env, pair);
  GuestAddr array = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), std::array<GuestAddr, 1>{dict});
  // The array holds its own reference to the dictionary, so the one from its creation is given up
  // here. The array itself goes out owned, as the Copy function built on it needs.
  objc_release(env, dict);
  return array;
}

// The span looks into a constexpr table with static storage, so it stays valid for the whole run.
std::span<const HostFunctionEntry> cf_url_bundle_functions() { return kUrlBundleFunctions; }
std::span<const HostFunctionEntry> cf_url_bundle_proxy_functions() { return kProxyFunctions; }

}  // namespace vh

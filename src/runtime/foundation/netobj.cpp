/*
 * Implements HTTP cookies and the shared cookie storage as host-backed classes. A cookie couples a
 * host record with an owned guest dictionary of properties; it is made either from a caller's
 * dictionary or from Set-Cookie header text, and getters read one side or the other. The storage
 * keeps its list of retained cookies and its accept policy in the URL loading state, not in the
 * storage object. Expiry is a number of seconds on the NSDate reference scale, and its absence
 * marks a session cookie. Constants for property keys and related names are exported as data
 * symbols built from a table.
 */
#include "runtime/foundation/netobj.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env_core.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/url_loading_state.h"
#include "runtime/foundation/http_rules.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// The text of a URL component message (host, path, scheme); none when the URL answers nil.
std::optional<std::string> url_part(Environment& env, GuestAddr url, std::string_view sel) {
  const GuestAddr s = objc_send_named(env, url, sel);
  return s ? std::optional<std::string>(ns_string_to_utf8(env, s)) : std::nullopt;
}

const CookieRecord& empty_record() {
  // One shared blank record lets record_of return a reference even for nil or for an object
  // without cookie state, so the getters need no null checks.
  static const CookieRecord empty;
  return empty;
}
const CookieRecord& record_of(Environment& env, GuestAddr cookie) {
  const NsHttpCookieState* s = cookie ? objc_host_object_get_nshttpcookie(objc_runtime(env), cookie) : nullptr;
  // The reference points into the host object store. Creating a guest object can change that
  // store, so copy what is needed before making a string or a date.
  return s ? s->record : empty_record();
}
// A cookie without an expiry never expires, and one whose expiry equals now is still live.
bool is_expired(const CookieRecord& c, double now) { return c.expiry && *c.expiry < now; }

// ---- cookies from properties ---------------------------------------------------------------

// The dictionary's value for the key text; nil when absent.
GuestAddr property_object(Environment& env, GuestAddr properties, std::string_view key) {
  const GuestAddr k = ns_string_from_utf8(env, key);
  const GuestAddr v = ns_dictionary_get(env, properties, k);
  // The key string is needed only for the lookup. The value is still owned by the dictionary and
  // must not be released by the caller.
  objc_release(env, k);
  return v;
}
// A property value's text, read through its description.
std::optional<std::string> property_text(Environment& env, GuestAddr properties, std::string_view key) {
  const GuestAddr v = property_object(env, properties, key);
  if (!v) return std::nullopt;
  // Going through description lets a value be a number as well as a string, such as an NSNumber
  // for Version.
  return ns_string_to_utf8(env, objc_send_named(env, v, "description"));
}

std::optional<NsHttpCookieState> cookie_from_properties(Environment& env, GuestAddr p) {
  CookieRecord c;
  // Name and Value are required; without either there is no cookie. The domain is required too,
  // but may be taken from OriginURL below.
  std::optional<std::string> name = property_text(env, p, "Name");
  if (!name) return std::nullopt;
  std::optional<std::string> value = property_text(env, p, "Value");
  if (!value) return std::nullopt;
  c.name = std::move(*name);
  c.value = std::move(*value);
  c.path = property_text(env, p, "Path").value_or("/");
  const GuestAddr origin = property_object(env, p, "OriginURL");
  if (std::optional<std::string> domain = property_text(env, p, "Domain")) {
    c.domain = std::move(*domain);
  } else {
    if (!origin) return std::nullopt;
    // OriginURL may be a URL object or something whose text is one; the latter is converted first.
    // An explicit Domain makes it unnecessary.
    const GuestAddr url = objc_is_kind_of_class_named(env, origin, "NSURL")
                              ? origin
                              : objc_send_named(env, objc_class_by_name(env, "NSURL"), "URLWithString:", {origin});
    std::optional<std::string> host = url_part(env, url, "host");
    if (!host) return std::nullopt;
    c.domain = std::move(*host);
  }
  std::optional<double> max_age;
  if (std::optional<std::string> text = property_text(env, p, "Max-Age")) max_age = cookie_parse_decimal(*text);
  // Max-Age wins over Expires: "60" puts the expiry 60 seconds from now. Text that does not parse
  // leaves max_age empty, so Expires still gets its turn.
  if (max_age) {
    c.expiry = ns_date_now_reference_seconds() + *max_age;
  } else if (const GuestAddr expires = property_object(env, p, "Expires")) {
    // Expires may be an NSDate, read directly, or anything else, whose description is parsed as a
    // date. A date that does not parse leaves a session cookie.
    if (objc_is_kind_of_class_named(env, expires, "NSDate"))
      c.expiry = ns_date_reference_seconds(env, expires);
    else
      c.expiry = cookie_parse_date(ns_string_to_utf8(env, objc_send_named(env, expires, "description")));
  }
  // This must follow the expiry steps, since it cancels whatever they set and turns the cookie
  // into a session cookie.
  if (http_ascii_lower(property_text(env, p, "Discard").value_or("")) == "true") c.expiry.reset();
  // Any text but "" and "false", in any case, sets the flag, so "TRUE" and "1" do, and "0" does
  // too.
  if (std::optional<std::string> secure = property_text(env, p, "Secure"))
    c.secure = !secure->empty() && http_ascii_lower(*secure) != "false";
  c.version = cookie_parse_version(property_text(env, p, "Version").value_or(""));
  c.comment = property_text(env, p, "Comment");
  // Only the key's presence counts here, not its value.
  c.http_only = property_object(env, p, "HttpOnly") != 0;
  // The copy is owned by the state and released in dealloc. Taking it last means that the early
  // returns above have nothing to give back.
  return NsHttpCookieState{std::move(c), objc_send_named(env, p, "copy")};
}

GuestAddr NSHTTPCookie_cookieWithProperties(Environment& env, GuestAddr cls, GuestAddr, GuestAddr properties) {
  // The state is built before the object is allocated, so bad properties give nil with nothing to
  // clean up.
  std::optional<NsHttpCookieState> st = cookie_from_properties(env, properties);
  if (!st) return 0;
  const GuestAddr cookie = objc_alloc_instance(env, cls);
  objc_host_object_insert_nshttpcookie(objc_runtime(env), cookie, std::move(*st));
  return objc_autorelease(env, cookie);
}

GuestAddr NSHTTPCookie_initWithProperties(Environment& env, GuestAddr self, GuestAddr, GuestAddr properties) {
  std::optional<NsHttpCookieState> st = cookie_from_properties(env, properties);
  if (!st) {
    // A failed initializer consumes the allocated object, as the init convention asks.
    objc_release(env, self);
    return 0;
  }
  GuestAddr old = 0;
  // An object that is initialized twice already owns a properties dictionary. It is remembered
  // before the state is replaced and released only afterwards, when the new state holds its own
  // copy; for a fresh object old stays 0.
  if (NsHttpCookieState* s = objc_host_object_get_nshttpcookie(objc_runtime(env), self)) old = s->properties;
  objc_host_object_insert_nshttpcookie(objc_runtime(env), self, std::move(*st));
  objc_release(env, old);
  return self;
}

// ---- cookies from Set-Cookie headers -------------------------------------------------------

// The properties a parsed cookie carries: Name, Value, Domain, Path, then Comment, Expires and
// Secure when it has them.
GuestAddr parsed_properties(Environment& env, const CookieRecord& c) {
  std::vector<NsPair> pairs;
  // Every value added carries one reference for this function to release; keys are interned and
  // are not released.
  auto add = [&](std::string_view key, GuestAddr value) { pairs.emplace_back(ns_string_intern(env, key), value); };
  add("Name", ns_string_from_utf8(env, c.name));
  add("Value", ns_string_from_utf8(env, c.value));
  add("Domain", ns_string_from_utf8(env, c.domain));
  add("Path", ns_string_from_utf8(env, c.path));
  if (c.comment) add("Comment", ns_string_from_utf8(env, *c.comment));
  // The expiry is written as a date, so a lifetime that was given relative to now becomes a fixed
  // moment in the properties.
  if (c.expiry) add("Expires", ns_date_new(env, *c.expiry));
  // The interned string is shared, so it is retained here to balance the release that the loop
  // below gives every value.
  if (c.secure) add("Secure", objc_retain(env, ns_string_intern(env, "TRUE")));
  // The dictionary holds its values itself, so the creation references can go. It is returned
  // owned, and the caller stores it in the cookie state.
  const GuestAddr dict = ns_dictionary_from_pairs(env, pairs);
  for (const NsPair& kv : pairs) objc_release(env, kv.second);
  return dict;
}

GuestAddr NSHTTPCookie_cookiesWithResponseHeaderFields(Environment& env, GuestAddr cls, GuestAddr, GuestAddr headers,
                                                       GuestAddr url) {
  const std::string host = url_part(env, url, "host").value_or("");
  // The defaults for cookies that name no domain or path of their own come from the URL; a URL
  // without a path counts as "/".
  const std::string default_path = cookie_default_path(url_part(env, url, "path").value_or("/"));
  std::vector<std::string> fields;
  // Header names are compared without regard to case, so "set-cookie" is found too. The texts are
  // gathered as host strings before any cookie object is made.
  for (auto [key, value] : ns_dictionary_keys(env, headers))
    if (http_name_equal(ns_string_to_utf8(env, key), "Set-Cookie")) fields.push_back(ns_string_to_utf8(env, value));
  std::vector<GuestAddr> cookies;
  // One reading of the clock serves the whole response, so equal lifetimes end at the same moment.
  const double now = ns_date_now_reference_seconds();
  for (const std::string& field : fields) {
    // A single field can carry several cookies, and each is parsed alone, so one that does not
    // parse is skipped without losing the others.
    for (const std::string& text : cookie_split_set_cookie(field)) {
      std::optional<CookieRecord> c = cookie_parse(text, host, default_path, now);
      if (!c) continue;
      // The properties must be built before the record is moved into the state two lines down,
      // since the move leaves c without its texts.
      const GuestAddr properties = parsed_properties(env, *c);
      const GuestAddr cookie = objc_alloc_instance(env, cls);
      objc_host_object_insert_nshttpcookie(objc_runtime(env), cookie, NsHttpCookieState{std::move(*c), properties});
      cookies.push_back(objc_autorelease(env, cookie));
    }
  }
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), cookies));
}

GuestAddr NSHTTPCookie_requestHeaderFieldsWithCookies(Environment& env, GuestAddr, GuestAddr, GuestAddr cookies) {
  const std::vector<GuestAddr> list = ns_array_to_vec(env, cookies);
  // No cookies gives an empty dictionary rather than a Cookie header with empty text.
  if (list.empty()) return objc_autorelease(env, ns_dictionary_from_pairs(env, {}));
  std::string text;
  for (GuestAddr cookie : list) {
    const CookieRecord& c = record_of(env, cookie);
    // The separator goes before every cookie but the first: a=1 and b=2 give "a=1; b=2". Holding a
    // reference to the record is fine in this loop because it builds host text only.
    if (!text.empty()) text += "; ";
    text += c.name + "=" + c.value;
  }
  const NsPair pair{ns_string_intern(env, "Cookie"), ns_string_new_autoreleased(env, text)};
  return objc_autorelease(env, ns_dictionary_from_pairs(env, {&pair, 1}));
}

// ---- cookie getters ------------------------------------------------------------------------

template <auto Field>
GuestAddr cookie_text(Environment& env, GuestAddr self, GuestAddr) {
  const std::string text = record_of(env, self).*Field;  // a copy: making the string changes the store
  return ns_string_new_autoreleased(env, text);
}
GuestAddr NSHTTPCookie_comment(Environment& env, GuestAddr self, GuestAddr) {
  const CookieRecord& c = record_of(env, self);
  // The explicit std::string copies the comment for the same reason as in cookie_text.
  return c.comment ? ns_string_new_autoreleased(env, std::string(*c.comment)) : 0;
}
// The CommentURL property as a URL (a string property read as one); nil without it.
GuestAddr NSHTTPCookie_commentURL(Environment& env, GuestAddr self, GuestAddr) {
  NsHttpCookieState* s = objc_host_object_get_nshttpcookie(objc_runtime(env), self);
  const GuestAddr v = s ? property_object(env, s->properties, "CommentURL") : 0;
  // A missing property and a value that is already a URL are both returned as they are; only other
  // values are converted through their description.
  if (!v || objc_is_kind_of_class_named(env, v, "NSURL")) return v;
  return objc_send_named(env, objc_class_by_name(env, "NSURL"), "URLWithString:",
                         {objc_send_named(env, v, "description")});
}
// The Port property's comma-separated port numbers as NSNumbers; nil without it.
GuestAddr NSHTTPCookie_portList(Environment& env, GuestAddr self, GuestAddr) {
  NsHttpCookieState* s = objc_host_object_get_nshttpcookie(objc_runtime(env), self);
  // With the quotes included, the text "80, 8080" splits into a piece starting with a quote and
  // one ending with a quote; the trimming below leaves 80 and 8080.
  std::optional<std::string> text = s ? property_text(env, s->properties, "Port") : std::nullopt;
  if (!text) return 0;
  std::vector<GuestAddr> ports;
  size_t at = 0;
  // The <= visits the piece after a trailing comma too; it is empty and so dropped. When no comma
  // is left, comma is the text's size, and at then moves past it and ends the loop.
  while (at <= text->size()) {
    size_t comma = std::min(text->find(',', at), text->size());
    std::string piece = text->substr(at, comma - at);
    // A piece of blanks and quotes alone is cleared by the first erase, as npos removes
    // everything. The second then computes npos + 1 = 0 and erases nothing more.
    piece.erase(0, piece.find_first_not_of(" \t\""));
    piece.erase(piece.find_last_not_of(" \t\"") + 1);
    uint32_t port = 0;
    // Five digits at most keep the value at 99999 or less, so the sum cannot overflow. The range
    // test after the loop drops the rest, such as 70000.
    bool digits = !piece.empty() && piece.size() <= 5;
    for (char c : piece) {
      // Once a character fails, digits stays false and the whole piece is ignored; "80x" does not
      // become 80.
      digits &= c >= '0' && c <= '9';
      if (digits) port = port * 10 + uint32_t(c - '0');
    }
    if (digits && port <= 0xFFFF) ports.push_back(ns_number_new_autoreleased(env, NumberValue::of_int(port)));
    at = comma + 1;
  }
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ports));
}
GuestAddr NSHTTPCookie_expiresDate(Environment& env, GuestAddr self, GuestAddr) {
  // The expiry is taken by value because making the date can change the store that the record
  // lives in.
  const std::optional<double> expiry = record_of(env, self).expiry;
  return expiry ? objc_autorelease(env, ns_date_new(env, *expiry)) : 0;
}
// An object without cookie state also answers true, since the blank record has no expiry.
bool NSHTTPCookie_isSessionOnly(Environment& env, GuestAddr self, GuestAddr) { return !record_of(env, self).expiry; }
template <auto Field>
auto cookie_value(Environment& env, GuestAddr self, GuestAddr) {
  // The auto return type gives a copy of the field, not a reference into the store.
  return record_of(env, self).*Field;
}
GuestAddr NSHTTPCookie_properties(Environment& env, GuestAddr self, GuestAddr) {
  const NsHttpCookieState* s = objc_host_object_get_nshttpcookie(objc_runtime(env), self);
  // The dictionary is still owned by the cookie; a caller that wants it to outlive the cookie must
  // retain it.
  return s ? s->properties : 0;
}
void NSHTTPCookie_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The properties are released while the state can still be reached through self, that is, before
  // the object is freed.
  if (const NsHttpCookieState* s = objc_host_object_get_nshttpcookie(objc_runtime(env), self))
    objc_release(env, s->properties);
  objc_free_object(env, self);
}

// ---- the cookie storage --------------------------------------------------------------------

GuestAddr NSHTTPCookieStorage_shared(Environment& env, GuestAddr cls, GuestAddr) {
  // The first request creates the storage and later ones return the same object.
  return url_loading_singleton(env, cls, &UrlLoadingState::shared_cookie_storage);
}

GuestAddr new_array(Environment& env, const std::vector<GuestAddr>& ids) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
}

GuestAddr NSHTTPCookieStorage_cookies(Environment& env, GuestAddr, GuestAddr) {
  const double now = ns_date_now_reference_seconds();
  std::vector<GuestAddr> live;
  // Expired cookies are left out of the answer but stay in the list; reading does not purge them.
  for (GuestAddr cookie : url_loading_state(env).cookie_storage_cookies)
    if (!is_expired(record_of(env, cookie), now)) live.push_back(cookie);
  return new_array(env, live);
}

GuestAddr NSHTTPCookieStorage_cookiesForURL(Environment& env, GuestAddr, GuestAddr, GuestAddr url) {
  const std::string host = url_part(env, url, "host").value_or("");
  const std::string path = url_part(env, url, "path").value_or("/");
  // A cookie marked secure is returned only for an https URL, whatever the case of the scheme. A
  // URL without a scheme counts as not secure.
  const bool secure_request = http_ascii_lower(url_part(env, url, "scheme").value_or("")) == "https";
  const double now = ns_date_now_reference_seconds();
  std::vector<GuestAddr> matches;
  // The other tests apply to every cookie: it must not have expired, its domain must accept the
  // host, and its path must be a prefix of the URL's path.
  for (GuestAddr cookie : url_loading_state(env).cookie_storage_cookies) {
    const CookieRecord& c = record_of(env, cookie);
    if (!is_expired(c, now) && cookie_domain_matches(c.domain, host) && path.starts_with(c.path) &&
        (!c.secure || secure_request))
      matches.push_back(cookie);
  }
  return new_array(env, matches);
}

// Removes the cookie's namesakes (name, domain ignoring ASCII case, path) and stores it unless it
// has expired; nothing under the accept policy "never" (1).
void storage_set_cookie(Environment& env, GuestAddr cookie) {
  if (url_loading_state(env).cookie_accept_policy == 1) return;
  const CookieRecord c = record_of(env, cookie);
  // The namesakes are collected first because erasing from the list while walking it would
  // invalidate the loop. An address is listed once, so it is released once.
  std::vector<GuestAddr> found;
  for (GuestAddr stored : url_loading_state(env).cookie_storage_cookies) {
    const CookieRecord& s = record_of(env, stored);
    if (s.name == c.name && http_name_equal(s.domain, c.domain) && s.path == c.path &&
        std::find(found.begin(), found.end(), stored) == found.end())
      found.push_back(stored);
  }
  for (GuestAddr old : found) {
    // The list entry goes before its reference does, so the list does not hold a cookie that the
    // release may have freed.
    std::erase(url_loading_state(env).cookie_storage_cookies, old);
    objc_release(env, old);
  }
  // The expiry test comes after the removal on purpose: setting an expired cookie deletes the
  // stored one with the same name, domain and path and stores nothing.
  if (is_expired(c, ns_date_now_reference_seconds())) return;
  // Each entry in the list stands for one reference held by the storage; every removal must give
  // it back.
  objc_retain(env, cookie);
  url_loading_state(env).cookie_storage_cookies.push_back(cookie);
}

void NSHTTPCookieStorage_setCookie(Environment& env, GuestAddr, GuestAddr, GuestAddr cookie) {
  storage_set_cookie(env, cookie);
}
void NSHTTPCookieStorage_setCookies(Environment& env, GuestAddr, GuestAddr, GuestAddr cookies, GuestAddr, GuestAddr) {
  // The array is read into a vector first, and each cookie then passes the same policy and
  // replacement steps as a single one. For two namesakes in the array, the later one stays.
  for (GuestAddr cookie : ns_array_to_vec(env, cookies)) storage_set_cookie(env, cookie);
}
void NSHTTPCookieStorage_deleteCookie(Environment& env, GuestAddr, GuestAddr, GuestAddr cookie) {
  // Cookies are found by object address here. The release returns the storage's reference, so it
  // happens only when the cookie was really in the list.
  if (std::erase(url_loading_state(env).cookie_storage_cookies, cookie) > 0) objc_release(env, cookie);
}
uint32_t NSHTTPCookieStorage_policy(Environment& env, GuestAddr, GuestAddr) {
  return url_loading_state(env).cookie_accept_policy;
}
void NSHTTPCookieStorage_setPolicy(Environment& env, GuestAddr, GuestAddr, uint32_t policy) {
  // The value is stored as given. A change affects later calls to storage_set_cookie and leaves
  // the cookies already stored alone.
  url_loading_state(env).cookie_accept_policy = policy;
}

constexpr HostMethod kCookieClassMethods[] = {
    {"cookieWithProperties:", host_fn<&NSHTTPCookie_cookieWithProperties>},
    {"cookiesWithResponseHeaderFields:forURL:", host_fn<&NSHTTPCookie_cookiesWithResponseHeaderFields>},
    {"requestHeaderFieldsWithCookies:", host_fn<&NSHTTPCookie_requestHeaderFieldsWithCookies>},
};
// The rows marked leaf only read host state; they create no objects and send no messages. A getter
// that starts doing either should lose the mark.
constexpr HostMethod kCookieInstanceMethods[] = {
    {"initWithProperties:", host_fn<&NSHTTPCookie_initWithProperties>},
    {"name", host_fn<&cookie_text<&CookieRecord::name>>},
    {"value", host_fn<&cookie_text<&CookieRecord::value>>},
    {"domain", host_fn<&cookie_text<&CookieRecord::domain>>},
    {"path", host_fn<&cookie_text<&CookieRecord::path>>},
    {"expiresDate", host_fn<&NSHTTPCookie_expiresDate>},
    {"isSecure", host_fn<&cookie_value<&CookieRecord::secure>>, HostCallKind::leaf},
    {"isHTTPOnly", host_fn<&cookie_value<&CookieRecord::http_only>>, HostCallKind::leaf},
    {"isSessionOnly", host_fn<&NSHTTPCookie_isSessionOnly>, HostCallKind::leaf},
    {"version", host_fn<&cookie_value<&CookieRecord::version>>, HostCallKind::leaf},
    {"comment", host_fn<&NSHTTPCookie_comment>},
    {"commentURL", host_fn<&NSHTTPCookie_commentURL>},
    {"portList", host_fn<&NSHTTPCookie_portList>},
    {"properties", host_fn<&NSHTTPCookie_properties>, HostCallKind::leaf},
    {"dealloc", host_fn<&NSHTTPCookie_dealloc>},
};
constexpr HostMethod kStorageClassMethods[] = {
    {"sharedHTTPCookieStorage", host_fn<&NSHTTPCookieStorage_shared>},
};
constexpr HostMethod kStorageInstanceMethods[] = {
    {"cookies", host_fn<&NSHTTPCookieStorage_cookies>},
    {"cookiesForURL:", host_fn<&NSHTTPCookieStorage_cookiesForURL>},
    {"setCookie:", host_fn<&NSHTTPCookieStorage_setCookie>},
    {"setCookies:forURL:mainDocumentURL:", host_fn<&NSHTTPCookieStorage_setCookies>},
    {"deleteCookie:", host_fn<&NSHTTPCookieStorage_deleteCookie>},
    {"cookieAcceptPolicy", host_fn<&NSHTTPCookieStorage_policy>, HostCallKind::leaf},
    {"setCookieAcceptPolicy:", host_fn<&NSHTTPCookieStorage_setPolicy>, HostCallKind::leaf},
};
constexpr HostClassDescriptor kNetobjClasses[] = {
    {"NSHTTPCookie", kCookieClassMethods, kCookieInstanceMethods, "NSObject"},
    {"NSHTTPCookieStorage", kStorageClassMethods, kStorageInstanceMethods, "NSObject"},
};

// ---- exported constants --------------------------------------------------------------------

struct StringConstant {
  // The exported name, with the leading underscore that C symbols carry in Mach-O images.
  std::string_view symbol;
  std::string_view text;
};
// The cookie key texts must stay equal to the literals used in cookie_from_properties and
// parsed_properties: an app that uses _NSHTTPCookieMaximumAge as a key is understood only because
// both sides say "Max-Age".
constexpr StringConstant kConstants[] = {
    {"_NSHTTPCookieName", "Name"},
    {"_NSHTTPCookieValue", "Value"},
    {"_NSHTTPCookieDomain", "Domain"},
    {"_NSHTTPCookiePath", "Path"},
    {"_NSHTTPCookieExpires", "Expires"},
    {"_NSHTTPCookieSecure", "Secure"},
    {"_NSHTTPCookieVersion", "Version"},
    {"_NSHTTPCookieComment", "Comment"},
    {"_NSHTTPCookieCommentURL", "CommentURL"},
    {"_NSHTTPCookieDiscard", "Discard"},
    {"_NSHTTPCookieMaximumAge", "Max-Age"},
    {"_NSHTTPCookieOriginURL", "OriginURL"},
    {"_NSHTTPCookiePort", "Port"},
    {"_NSURLAuthenticationMethodDefault", "NSURLAuthenticationMethodDefault"},
    {"_NSURLAuthenticationMethodHTTPBasic", "NSURLAuthenticationMethodHTTPBasic"},
    {"_NSURLAuthenticationMethodHTTPDigest", "NSURLAuthenticationMethodHTTPDigest"},
    {"_NSURLAuthenticationMethodHTMLForm", "NSURLAuthenticationMethodHTMLForm"},
    {"_NSURLAuthenticationMethodNTLM", "NSURLAuthenticationMethodNTLM"},
    {"_NSURLAuthenticationMethodNegotiate", "NSURLAuthenticationMethodNegotiate"},
    {"_NSURLAuthenticationMethodClientCertificate", "NSURLAuthenticationMethodClientCertificate"},
    {"_NSURLAuthenticationMethodServerTrust", "NSURLAuthenticationMethodServerTrust"},
    {"_NSURLProtectionSpaceHTTPProxy", "HTTP"},
    {"_NSURLProtectionSpaceHTTPSProxy", "HTTPS"},
    {"_NSURLProtectionSpaceFTPProxy", "FTP"},
    {"_NSURLProtectionSpaceSOCKSProxy", "SOCKS"},
    {"_NSHTTPCookieManagerCookiesChangedNotification", "NSHTTPCookieManagerCookiesChangedNotification"},
    {"_NSHTTPCookieManagerAcceptPolicyChangedNotification", "NSHTTPCookieManagerAcceptPolicyChangedNotification"},
    {"_NSURLCredentialStorageChangedNotification", "NSURLCredentialStorageChangedNotification"},
};

// A 4-byte cell in the static data region holding the interned string of the text.
template <size_t I>
GuestAddr build_constant(Environment& env) {
  // An exported NSString constant is a pointer variable, so the symbol's address is that of a
  // cell, and the app loads the string object from it.
  const GuestAddr cell = mem_static_alloc(env, 4);
  env_cpu(env).memory().write_u32(cell, ns_string_intern(env, kConstants[I].text));
  return cell;
}
template <size_t... I>
constexpr std::array<DataSymbolEntry, sizeof...(I)> constant_table(std::index_sequence<I...>) {
  // Each row pairs a symbol with its own instance of build_constant, because the builder is a
  // plain function pointer and can learn its row only from the template argument.
  return {{{kConstants[I].symbol, &build_constant<I>}...}};
}
// The length is taken from kConstants, so a new row there is exported with no change here.
constexpr auto kDataSymbols = constant_table(std::make_index_sequence<std::size(kConstants)>());

}  // namespace

GuestAddr url_loading_singleton(Environment& env, GuestAddr cls, GuestAddr UrlLoadingState::*slot) {
  // Only the first call allocates, and its cls decides the object's class; later calls ignore cls.
  // The slot is a member pointer, so several singletons can share this code.
  if (!(url_loading_state(env).*slot)) {
    const GuestAddr storage = objc_alloc_instance(env, cls);
    // The object is made permanent before it is published in the slot, so releases by the app
    // cannot free what the slot still names.
    objc_make_permanent(env, storage);
    url_loading_state(env).*slot = storage;
  }
  return url_loading_state(env).*slot;
}

// Both spans view constexpr tables with static lifetime, so callers may keep them.
std::span<const HostClassDescriptor> foundation_netobj_classes() { return kNetobjClasses; }
std::span<const DataSymbolEntry> foundation_netobj_data_symbols() { return kDataSymbols; }

}  // namespace vh

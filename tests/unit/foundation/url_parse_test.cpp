/*
 * Exercises the splitting of a URL text into scheme, host, path, query and fragment, the getters
 * that refine a host or path already split off, percent-encoding, and the joining of a reference
 * to a base. Splitting and joining are table-driven, so a new case there is a new row. The
 * functions take plain text and the tests share no state, so their order does not matter.
 */
#include "runtime/foundation/url_parse.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

TEST(UrlParse, ComponentTable) {
  struct Case {
    const char* in;
    const char* scheme;
    const char* host;
    const char* path;
    const char* query;
    const char* fragment;
  } cases[] = {
      {"x://u@h:8080/a%20b/c/?q=1#f", "x", "u@h:8080", "/a%20b/c/", "q=1", "f"},
      {"x://h", "x", "h", "", "", ""},
      {"x://h?y=1", "x", "h", "", "y=1", ""},   // the host ends at "/", "?" or "#"
      {"x://h#f/g", "x", "h", "", "", "f/g"},
      {"x://u@h:1?q/r", "x", "u@h:1", "", "q/r", ""},
      {"mailto:m", "mailto", "", "m", "", ""},
      {"/a/b", "", "", "/a/b", "", ""},
      {"/a/b:c", "", "", "/a/b:c", "", ""},     // what precedes the ":" is no scheme
      {"1x://h/p", "", "", "1x://h/p", "", ""},
      {"a+b.c-d:e", "a+b.c-d", "", "e", "", ""},
      {"x://h/a?b#c?d", "x", "h", "/a", "b", "c?d"},
      {"a:b://c/d", "a", "", "b://c/d", "", ""},  // the scheme ends at the first ":"
      {"x:/p", "x", "", "/p", "", ""},
      {"plain?q#f", "", "", "plain", "q", "f"},
      {"::", "", "", "::", "", ""},
      {"", "", "", "", "", ""},
      {"://", "", "", "://", "", ""},
      {"x:?#", "x", "", "", "", ""},
  };
  for (const Case& c : cases) {
    ParsedUrl p = ns_url_parse(c.in);
    EXPECT_EQ(p.scheme, c.scheme) << c.in;
    EXPECT_EQ(p.host, c.host) << c.in;
    EXPECT_EQ(p.path, c.path) << c.in;
    EXPECT_EQ(p.query, c.query) << c.in;
    EXPECT_EQ(p.fragment, c.fragment) << c.in;
  }
}

TEST(UrlParse, HostAndPathGetterRules) {
  // The cut falls at the first ";" of the last component: in "/a;b/c;d;e" the ";" before "b"
  // stays.
  EXPECT_EQ(ns_url_path_without_parameters("/a;b/c;d;e"), "/a;b/c");
  EXPECT_EQ(ns_url_path_without_parameters(";p"), "");
  EXPECT_EQ(ns_url_path_without_parameters("/a/"), "/a/");

  // User text goes up to the last "@", then the port goes, and an empty rest becomes nullopt. The
  // argument is a host already split off, so a "?" in it is ordinary text.
  EXPECT_EQ(ns_url_host_name("u@h:8080"), "h");
  EXPECT_EQ(ns_url_host_name("a@b@h"), "h");
  EXPECT_EQ(ns_url_host_name("h?y=1"), "h?y=1");
  EXPECT_EQ(ns_url_host_name(":80"), std::nullopt);
  EXPECT_EQ(ns_url_host_name("u@"), std::nullopt);
  EXPECT_EQ(ns_url_host_name(""), std::nullopt);

  // Escapes are decoded and trailing slashes dropped, with a lone "/" kept. An empty path is still
  // a value; nullopt is for text that cannot be decoded.
  EXPECT_EQ(ns_url_path_text("/a%20b/c/"), "/a b/c");
  EXPECT_EQ(ns_url_path_text("/"), "/");
  EXPECT_EQ(ns_url_path_text("///"), "");
  EXPECT_EQ(ns_url_path_text("%2F"), "/");
  EXPECT_EQ(ns_url_path_text(""), "");
  EXPECT_EQ(ns_url_path_text("/a%zz"), std::nullopt);
  EXPECT_EQ(ns_url_path_text("/%FF"), std::nullopt);  // not UTF-8
}

TEST(UrlParse, EncodingAndValidity) {
  EXPECT_EQ(ns_url_percent_encode("/a b/\xC3\xA9"), "/a%20b/%C3%A9");
  EXPECT_EQ(ns_url_percent_encode("/-._~!$&'()*+,;=:@Az09"), "/-._~!$&'()*+,;=:@Az09");
  EXPECT_EQ(ns_url_percent_encode("?#%[]\"<>\\^`{|}"), "%3F%23%25%5B%5D%22%3C%3E%5C%5E%60%7B%7C%7D");
  // The explicit length is needed: as a C string the text would end at its first byte.
  EXPECT_EQ(ns_url_percent_encode(std::string_view("\0\x7F", 2)), "%00%7F");

  for (const char* ok : {"%zz", "\xC3\xA9", "::", "a\tb", "x"}) EXPECT_TRUE(ns_url_text_is_valid(ok)) << ok;
  for (const char* bad : {"", "a b", "a\"b", "a<b", "a>b"}) EXPECT_FALSE(ns_url_text_is_valid(bad)) << bad;

  EXPECT_TRUE(ns_url_text_is_file("file:"));
  EXPECT_FALSE(ns_url_text_is_file("file"));
  EXPECT_FALSE(ns_url_text_is_file("FILE://x"));
}

TEST(UrlParse, ResolutionTable) {
  struct Case {
    const char* ref;
    const char* base;
    const char* want;
  } cases[] = {
      {"c", "x://h/a/b", "x://h/a/c"},
      {"/c", "x://h/a/b", "x://h/c"},
      {"", "x://h/a/b", "x://h/a/"},
      {"y://z", "x://h/a/b", "y://z"},
      {"c", "", "c"},
      {"../c", "x://h/a/b", "x://h/a/../c"},  // no dot segments are resolved
      {"c", "x://h/a?q=/z", "x://h/a?q=/c"},  // the base is cut at its last "/", wherever it is
      {"/c", "x://h", "x://h/c"},             // no "/" after "://"
      {"/c", "x:y", "x:y/c"},                 // no "://"
      {"c", "x:y", "x:y/c"},                  // no "/" at all
      {"c", "x://h", "x://c"},                // the last "/" is the one of "://"
      {"mailto:m", "x://h/a/b", "mailto:m"},  // a reference with its own scheme is absolute
      {"file:/p", "x://h/a/b", "file:/p"},
      {"a/b:c", "x://h/a/b", "x://h/a/a/b:c"},  // a ":" after a "/" makes no scheme
  };
  for (const Case& c : cases) EXPECT_EQ(ns_url_resolve(c.ref, c.base), c.want) << c.ref << " on " << c.base;
}

}  // namespace
}  // namespace vh

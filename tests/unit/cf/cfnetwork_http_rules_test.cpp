/*
 * Exercises the HTTP helpers as plain functions on host strings and header lists, from name
 * matching through challenge parsing to the finished request bytes. Each test compares whole
 * results with literals, so a change of order, spelling or spacing in the output shows up as a
 * failure. The tests share no state and can run in any order.
 */
#include "runtime/foundation/http_rules.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(HttpRules, NamesFoldOnlyAsciiLetters) {
  EXPECT_TRUE(http_name_equal("Content-TYPE", "content-type"));
  EXPECT_FALSE(http_name_equal("host", "hos"));
  EXPECT_FALSE(http_name_equal("a[", "A{"));           // '[' and '{' differ by the case bit but are no letters
  EXPECT_FALSE(http_name_equal("\xC3\x89", "\xC3\xA9"));  // É and é stay apart
}

TEST(HttpRules, SetRemovesEveryFoldedMatchAndAppends) {
  HttpHeaderFields f{{"X-A", "1"}, {"X-B", "2"}, {"x-a", "dup"}};
  std::string v = "3";
  // The value goes in by pointer so that null can mean removal. Here X-A and x-a both go and the
  // new field lands at the end in the caller's spelling; removing an absent name changes nothing.
  http_header_set(f, "X-a", &v);
  EXPECT_EQ(f, (HttpHeaderFields{{"X-B", "2"}, {"X-a", "3"}}));
  http_header_set(f, "absent", nullptr);
  http_header_set(f, "x-b", nullptr);
  EXPECT_EQ(f, (HttpHeaderFields{{"X-a", "3"}}));
  EXPECT_EQ(*http_header_find(f, "X-A"), "3");
  EXPECT_EQ(http_header_find(f, "X-"), nullptr);
}

TEST(HttpRules, ChallengeSchemeAndRealm) {
  struct Case {
    const char* challenge;
    const char* scheme;
    const char* realm;  // nullptr: absent
  } cases[] = {
      {"Basic realm=\"Secure Area\"", "Basic", "Secure Area"},
      {"Digest realm=\"r\", nonce=\"n\"", "Digest", "r"},
      {"Basic realm=zone, charset=latin", "Basic", "zone, charset=latin"},
      {"Basic realm=", "Basic", ""},
      {"Basic realm=a realm=b", "Basic", "a"},
      {"Basic Realm=x", "Basic", nullptr},
      {"\xE3\x80\x80\tNTLM\xC2\xA0more", "NTLM", nullptr},  // U+3000 and U+00A0 are white space
      {" \r\n", "", nullptr},
      {"", "", nullptr},
      {"\xFF\xFE x", "\xFF\xFE", nullptr},  // malformed bytes are characters of their own
  };
  // An unquoted realm keeps a comma and what follows it, yet ends before a second realm=. The key
  // itself is case-sensitive, so Realm=x counts as absent.
  for (const Case& c : cases) {
    EXPECT_EQ(http_challenge_scheme(c.challenge), c.scheme) << c.challenge;
    auto realm = http_challenge_realm(c.challenge);
    if (c.realm) {
      ASSERT_TRUE(realm) << c.challenge;
      EXPECT_EQ(*realm, c.realm) << c.challenge;
    } else {
      EXPECT_FALSE(realm) << c.challenge;
    }
  }
}

TEST(HttpRules, ConstantPrefixAndBasicCredentials) {
  EXPECT_EQ(http_scheme_without_constant_prefix("kCFHTTPAuthenticationSchemeBasic"), "Basic");
  // The bare prefix leaves an empty name, while a text one letter short of it does not match and
  // comes back whole.
  EXPECT_EQ(http_scheme_without_constant_prefix("kCFHTTPAuthenticationScheme"), "");
  EXPECT_EQ(http_scheme_without_constant_prefix("kCFHTTPAuthenticationSchem"), "kCFHTTPAuthenticationSchem");
  EXPECT_EQ(http_scheme_without_constant_prefix("Basic"), "Basic");
  // RFC 4648 test vectors.
  const char* vectors[][2] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                              {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                              {"foobar", "Zm9vYmFy"}, {"\xFF\xFE\xFD", "//79"}};
  for (auto& v : vectors) EXPECT_EQ(http_base64(v[0]), v[1]) << v[0];
  // Two empty strings still encode the colon between them.
  EXPECT_EQ(http_basic_authorization("", ""), "Basic Og==");
  EXPECT_EQ(http_basic_authorization("Aladdin", "open sesame"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  // A colon in the user name is not escaped, so "a:b" with "c" encodes the same a:b:c as "a" with
  // "b:c" would.
  EXPECT_EQ(http_basic_authorization("a:b", "c"), "Basic YTpiOmM=");
}

TEST(HttpRules, SerialisedRequestBytes) {
  const uint8_t body[] = {'a', 'b', 'c'};
  HttpHeaderFields f{{"Content-Type", "text/plain"}};
  EXPECT_EQ(text(http_serialize_request("POST", "/a?x=1", "HTTP/1.0", f, std::string("H:8080"), body)),
            "POST /a?x=1 HTTP/1.0\r\nHost: H:8080\r\nContent-Type: text/plain\r\n\r\nabc");
  EXPECT_EQ(text(http_serialize_request("GET", "/", "HTTP/1.1", {}, std::nullopt, {})), "GET / HTTP/1.1\r\n\r\n");
  HttpHeaderFields own{{"X", "1"}, {"hOsT", "mine"}};
  // The caller's own Host field, matched without regard to case, keeps its place and spelling and
  // suppresses the one from the argument.
  EXPECT_EQ(text(http_serialize_request("GET", "/", "HTTP/1.1", own, std::string("url"), {})),
            "GET / HTTP/1.1\r\nX: 1\r\nhOsT: mine\r\n\r\n");
}

}  // namespace
}  // namespace vh

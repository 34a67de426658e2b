/*
 * Checks how cookie text from a response becomes cookies and which hosts they match. A combined
 * Set-Cookie field is first split into one text per cookie, and cookie_parse turns a text into a
 * cookie using the request host, a default path and the current time. Date, number and version
 * parsing and domain matching are also tested on their own. Times count seconds since 2001-01-01.
 */
#include "runtime/foundation/cookie_rules.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

// 2021-06-09 10:18:14 UTC in seconds since 2001-01-01.
constexpr double kJune2021 = 1623233894.0 - 978307200.0;

// A comma normally starts a new cookie. After "expires=" a piece led by a digit is glued back on,
// until the text holds " gmt": "09 Jun 2021 10:18:14 GMT" rejoins "Expires=Wed", and " b=2" then
// stands alone. Pieces keep their leading space, which cookie_parse trims.
TEST(CookieRules, SetCookieSplitKeepsTheCommaOfAnExpiresDate) {
  struct Case {
    const char* field;
    std::vector<std::string> texts;
  } cases[] = {
      {"a=1, b=2", {"a=1", " b=2"}},
      {"a=1; Expires=Wed, 09 Jun 2021 10:18:14 GMT, b=2", {"a=1; Expires=Wed, 09 Jun 2021 10:18:14 GMT", " b=2"}},
      // Without " gmt" the next digit-led piece is still glued; a letter-led one starts a cookie.
      {"a=1; expires=Wed, 09-Jun-2021, 3=x", {"a=1; expires=Wed, 09-Jun-2021, 3=x"}},
      {"a=1; expires=Wed, b=2", {"a=1; expires=Wed", " b=2"}},
      {"a=1, 2=3", {"a=1", " 2=3"}},  // no "expires=" before: a new cookie
      {"", {""}},
      {",", {"", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(cookie_split_set_cookie(c.field), c.texts) << c.field;
}

TEST(CookieRules, DefaultPath) {
  EXPECT_EQ(cookie_default_path("/a/b/c"), "/a/b");
  EXPECT_EQ(cookie_default_path("/a"), "/");
  EXPECT_EQ(cookie_default_path("a"), "/");
  EXPECT_EQ(cookie_default_path("/a/"), "/a");
}

TEST(CookieRules, AttributesLaterWinsAndDomainIsChecked) {
  const double now = 1000.0;
  auto c = cookie_parse(" n = v=w ; Path ; secure=no; HTTPONLY; comment=c; version=7; port=1", "h", "/d", now);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->name, "n");
  EXPECT_EQ(c->value, "v=w");
  EXPECT_EQ(c->domain, "h");
  EXPECT_EQ(c->path, "");  // a bare "Path" is the attribute with an empty value
  // The attribute's presence is what counts, so "secure=no" sets the flag too.
  EXPECT_TRUE(c->secure);
  EXPECT_TRUE(c->http_only);
  EXPECT_EQ(c->comment, "c");
  EXPECT_EQ(c->version, 7u);
  EXPECT_FALSE(c->expiry);

  EXPECT_EQ(cookie_parse("a=1; path=", "h", "/d", now)->path, "");
  EXPECT_EQ(cookie_parse("a=1; Max-Age=60; Expires=Wed, 09 Jun 2021 10:18:14 GMT", "h", "/", now)->expiry, kJune2021);
  EXPECT_EQ(cookie_parse("a=1; Expires=Wed, 09 Jun 2021 10:18:14 GMT; Max-Age=60", "h", "/", now)->expiry, now + 60);
  // The later of Max-Age and Expires decides even when it cannot be read: the junk value clears
  // the date set before it, leaving no expiry.
  EXPECT_FALSE(cookie_parse("a=1; Expires=Wed, 09 Jun 2021 10:18:14 GMT; Max-Age=junk", "h", "/", now)->expiry);
  EXPECT_FALSE(cookie_parse("a=1; Max-Age=5; Expires=never", "h", "/", now)->expiry);

  // A Domain attribute gains a leading dot if it has none and must then match the request host.
  // Without the attribute the host is stored bare, as "h" above.
  EXPECT_EQ(cookie_parse("a=1; Domain=n", "w.n", "/", now)->domain, ".n");
  EXPECT_EQ(cookie_parse("a=1; Domain=.n; domain=w.n", "w.n", "/", now)->domain, ".w.n");
  EXPECT_FALSE(cookie_parse("a=1; Domain=n", "m", "/", now));
  EXPECT_FALSE(cookie_parse("a=1; Domain=", "h", "/", now));  // "." matches no host
  EXPECT_FALSE(cookie_parse("noequals; path=/", "h", "/", now));
  EXPECT_EQ(cookie_parse("=v", "h", "/", now)->name, "");
}

// Each text must fit one of several patterns in full, apart from blanks around it. Two-digit years
// need the full weekday name, and there 68 means 2068 while 70 means 1970. A day of 32 or an hour
// of 24 is refused, not carried over.
TEST(CookieRules, DatePatterns) {
  struct Case {
    const char* text;
    std::optional<double> at;
  } cases[] = {
      {"Wed, 09 Jun 2021 10:18:14 GMT", kJune2021},
      {"  Wed, 09-Jun-2021 10:18:14 GMT\t", kJune2021},
      {"Wednesday, 09-Jun-21 10:18:14 GMT", kJune2021},
      {"Wed Jun  9 10:18:14 2021", kJune2021},
      {"wed, 09 JUN 2021 10:18:14 GMT", kJune2021},  // names in any case
      {"Mon, 09 Jun 2021 10:18:14 GMT", kJune2021},  // the weekday is not checked
      {"Thursday, 01-Jan-70 00:00:00 GMT", -978307200.0},
      {"Sat, 01-Jan-68 00:00:00 GMT", std::nullopt},       // %y only in the full-weekday pattern
      {"Saturday, 01-Jan-68 00:00:00 GMT", 3092601600.0 - 978307200.0},
      {"Wed, 09 Jun 2021 10:18:14 UTC", std::nullopt},
      {"Wed, 09 Jun 2021 10:18:14 GMT x", std::nullopt},
      {"Wed, 32 Jun 2021 10:18:14 GMT", std::nullopt},
      {"Wed, 09 Jun 2021 24:00:00 GMT", std::nullopt},
      {"Wed, 09 Foo 2021 10:18:14 GMT", std::nullopt},
      {"Wed, 09 Jun 21 10:18:14 GMT", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(cookie_parse_date(c.text), c.at) << c.text;
}

TEST(CookieRules, Numbers) {
  EXPECT_EQ(cookie_parse_decimal(" 60 "), 60.0);
  EXPECT_EQ(cookie_parse_decimal("-1.5e1"), -15.0);
  EXPECT_EQ(cookie_parse_decimal("+.5"), 0.5);
  // The C number parsers accept "inf", "nan" and "0x10", so these have to be refused separately,
  // as does "1e999", which overflows a double.
  for (const char* bad : {"", "junk", "1x", "inf", "nan", "0x10", "1e999", "+", "."})
    EXPECT_FALSE(cookie_parse_decimal(bad)) << bad;
  EXPECT_EQ(cookie_parse_version("+42"), 42u);
  EXPECT_EQ(cookie_parse_version("4294967295"), 4294967295u);
  // Unlike the decimal parser, this one takes no blanks, and it reports failure as 0, the same
  // value as a real version 0.
  for (const char* bad : {"", "+", "-1", "4294967296", "1.0", " 1"}) EXPECT_EQ(cookie_parse_version(bad), 0u) << bad;
}

// With a leading dot the domain matches its bare name and hosts below it, but only at a dot, so
// ".n" refuses "xn". Without one the host must be equal. Case is ignored.
TEST(CookieRules, DomainMatching) {
  struct Case {
    const char* domain;
    const char* host;
    bool matches;
  } cases[] = {
      {".n", "n", true},  {".n", "x.n", true},   {".n", "xn", false},     {".N", "X.n", true},
      {"n", "n", true},   {"n", "x.n", false},   {"", "", true},          {"", "h", false},
      {".", "", true},    {".a.b", "b", false},  {".a.b", "z.a.b", true}, {".a.b", "a.b", true},
  };
  for (const Case& c : cases) EXPECT_EQ(cookie_domain_matches(c.domain, c.host), c.matches) << c.domain << " " << c.host;
}

}  // namespace
}  // namespace vh

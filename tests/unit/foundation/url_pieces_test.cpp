/*
 * Takes single pieces straight from a whole URL text: user, password, port, parameter string,
 * resource specifier, authority and the offset where the path starts. One table runs every row
 * through the first five getters, so each row also pins which pieces must be absent. The last test
 * covers two helpers that work on bare paths instead of URLs.
 */
#include <gtest/gtest.h>

#include "runtime/foundation/url_parse.h"

namespace vh {
namespace {

struct PieceCase {
  const char* url;
  std::optional<std::string> user, password;
  std::optional<int64_t> port;
  std::optional<std::string> parameters;
  std::string specifier;
};

TEST(UrlPieces, UserPasswordPortParametersAndSpecifier) {
  // User and password are percent-decoded while the specifier keeps the raw text, so "p%40w" is
  // expected as "p@w" in one column and unchanged in the other. A port must be a whole int64
  // number: 9223372036854775808 is one past the maximum and gives none. Colons inside "[::1]"
  // start no port.
  const PieceCase cases[] = {
      {"http://u:p%40w@h:8080/a", "u", "p@w", 8080, std::nullopt, "//u:p%40w@h:8080/a"},
      {"http://h/a/b?x=1", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "//h/a/b?x=1"},
      {"http://u@h", "u", std::nullopt, std::nullopt, std::nullopt, "//u@h"},
      {"http://:@h:", "", "", std::nullopt, std::nullopt, "//:@h:"},
      {"http://a@b@h/x", "a@b", std::nullopt, std::nullopt, std::nullopt, "//a@b@h/x"},  // last "@" splits
      {"http://u:%zz@h", "u", "%zz", std::nullopt, std::nullopt, "//u:%zz@h"},         // raw when undecodable
      {"http://[::1]/", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "//[::1]/"},
      {"http://[::1]:81/", std::nullopt, std::nullopt, 81, std::nullopt, "//[::1]:81/"},
      {"http://h:-5", std::nullopt, std::nullopt, -5, std::nullopt, "//h:-5"},
      {"http://h:+7/", std::nullopt, std::nullopt, 7, std::nullopt, "//h:+7/"},
      {"http://h:9223372036854775808/", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
       "//h:9223372036854775808/"},
      {"http://h:-9223372036854775808/", std::nullopt, std::nullopt, INT64_MIN, std::nullopt,
       "//h:-9223372036854775808/"},
      {"http://h:8x/", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "//h:8x/"},
      {"http://h/p;type=a?q=1", std::nullopt, std::nullopt, std::nullopt, "type=a", "//h/p;type=a?q=1"},
      {"http://h/p;", std::nullopt, std::nullopt, std::nullopt, "", "//h/p;"},
      {"http://h/p?a;b", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "//h/p?a;b"},
      {"http://h;x", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "//h;x"},  // no path start
      {"a;b/c", std::nullopt, std::nullopt, std::nullopt, "b/c", "a;b/c"},              // no "://": whole text
      {"mailto:someone", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "someone"},
      {":x", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "x"},
      {"a b:c", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "a b:c"},
  };
  for (const PieceCase& c : cases) {
    // Adds the URL to the message of a failure in this pass, since the five expectations do not
    // print it themselves.
    SCOPED_TRACE(c.url);
    // The flag picks the half: false asks for the user, true for the password.
    EXPECT_EQ(ns_url_text_user_info_part(c.url, false), c.user);
    EXPECT_EQ(ns_url_text_user_info_part(c.url, true), c.password);
    EXPECT_EQ(ns_url_text_port(c.url), c.port);
    EXPECT_EQ(ns_url_text_parameter_string(c.url), c.parameters);
    EXPECT_EQ(ns_url_text_resource_specifier(c.url), c.specifier);
  }
}

TEST(UrlPieces, AuthorityAndPathStart) {
  EXPECT_EQ(ns_url_text_authority("http://h:1/x"), "h:1");
  EXPECT_EQ(ns_url_text_authority("http://h#f"), "h");
  EXPECT_EQ(ns_url_text_authority("mailto:x"), std::nullopt);
  EXPECT_EQ(ns_url_text_path_start("http://h:1/x"), 10u);
  EXPECT_EQ(ns_url_text_path_start("http://h?x=/"), std::nullopt);
  EXPECT_EQ(ns_url_text_path_start("a/b"), 1u);
}

TEST(UrlPieces, StandardizedAndShortenedPaths) {
  // Empty and "." components go, ".." takes the one before it and stops at the root, and a
  // trailing "/" survives: "/a/./b/../c/" becomes "/a/c/".
  const std::pair<const char*, const char*> standard[] = {
      {"/a/./b/../c/", "/a/c/"}, {"..", "/"}, {"", "/"}, {"/", "/"}, {"a//b", "/a/b"},
      {"/../../x", "/x"},        {"/a/b", "/a/b"}, {"/a/../", "/"},
  };
  for (auto [in, out] : standard) EXPECT_EQ(ns_url_standardized_path(in), out) << in;
  // A trailing "/" goes with its component, so "/a/b/" and "/a/b" both shorten to "/a/".
  const std::pair<const char*, const char*> shorter[] = {{"/a/b", "/a/"}, {"/a", "/"}, {"", "/"}, {"/a/b/", "/a/"}};
  for (auto [in, out] : shorter) EXPECT_EQ(ns_url_path_without_last_component(in), out) << in;
}

}  // namespace
}  // namespace vh

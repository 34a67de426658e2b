/* URI references from guest code: parsing into records, records written back, resolution
 * against a base, escaping and unescaping, and paths as URIs. One line per case. */
#include <libxml/uri.h>
#include <libxml/xmlmemory.h>
#include <stdio.h>
#include <string.h>

#define S(x) ((const xmlChar *)(x))
#define N(s) ((s) ? (s) : "-")

static void show_free(const char *label, xmlChar *text) {
  printf("%s -> %s\n", label, text ? (const char *)text : "(null)");
  xmlFree(text);
}

int main(void) {
  /* Resolution: the normal and abnormal examples of the generic syntax. */
  static const char *const refs[] = {
      "g:h", "g",     "./g",  "g/",   "/g",     "//g",    "?y",     "g?y",     "#s",       "g#s",
      "g?y#s", ";x",  "g;x",  "",     ".",      "./",     "..",     "../",     "../g",     "../..",
      "../../", "../../g", "../../../g", "/./g", "/../g", "g.", ".g", "g..", "..g", "./../g",
      "./g/.", "g/./h", "g/../h", "g;x=1/./y", "g;x=1/../y", "g?y/./x", "g#s/../x"};
  for (size_t i = 0; i < sizeof refs / sizeof *refs; i++)
    show_free(refs[i], xmlBuildURI(S(refs[i]), S("http://a/b/c/d;p?q")));
  show_free("g against http://a", xmlBuildURI(S("g"), S("http://a")));
  show_free("no base", xmlBuildURI(S("x/../y"), NULL));
  show_free("bad reference", xmlBuildURI(S("a b"), S("http://a/")));

  /* Parsing: components, unescaped; the query also raw. */
  static const char *const texts[] = {
      "http://user:pw@example.com:8080/p%20a/t?q=1%262#frag",
      "file:///tmp/x.xml",
      "mailto:someone@example.com",
      "rel/path?x",
      "//host",
      "http://[::1]:80/",
      "a b",
      "50%",
      "1a:b/c",
  };
  for (size_t i = 0; i < sizeof texts / sizeof *texts; i++) {
    xmlURIPtr u = xmlParseURI(texts[i]);
    if (!u) {
      printf("parse %s -> NULL\n", texts[i]);
      continue;
    }
    printf("parse %s -> scheme=%s server=%s user=%s port=%d path=%s query=%s raw=%s fragment=%s\n", texts[i],
           N(u->scheme), N(u->server), N(u->user), u->port, N(u->path), N(u->query), N(u->query_raw),
           N(u->fragment));
    show_free("  saved", xmlSaveUri(u));
    xmlFreeURI(u);
  }

  /* A record the app fills: reserved characters in each component escaped. */
  xmlURIPtr u = xmlCreateURI();
  u->scheme = (char *)xmlStrdup(S("http"));
  u->server = (char *)xmlStrdup(S("h"));
  u->port = 81;
  u->path = (char *)xmlStrdup(S("/a b/c?d"));
  u->query = (char *)xmlStrdup(S("k=v w"));
  u->fragment = (char *)xmlStrdup(S("f g"));
  show_free("built record", xmlSaveUri(u));
  xmlFreeURI(u);

  /* Escaping and unescaping. */
  show_free("escape", xmlURIEscapeStr(S("a b/c?d@e~f%"), S("/")));
  show_free("escape no list", xmlURIEscapeStr(S("x y"), NULL));
  char *un = xmlURIUnescapeString("a%20b%2Fc%zz", 0, NULL);
  printf("unescape -> %s\n", un);
  xmlFree(un);
  char target[16];
  memset(target, 'x', sizeof target);
  printf("unescape into target, 6 bytes -> %s\n", xmlURIUnescapeString("%41%42%43", 6, target));

  /* Paths. */
  show_free("canonic plain path", xmlCanonicPath(S("/tmp/a.xml")));
  show_free("canonic with spaces", xmlCanonicPath(S("http://h/a b")));
  show_free("path to uri", xmlPathToURI(S("/tmp/a b.xml")));
  show_free("path to uri, already one", xmlPathToURI(S("http://h/x")));
  return 0;
}

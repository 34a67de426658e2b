/* xmlReadMemory and xmlParseDoc: trees read back through the records, and the last error of
 * every failure (code and message); the parser's standard-error lines are expected too. */
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <stdio.h>
#include <string.h>

/* Parses many short documents and prints the outcome: the tree on success, the last error on
   failure. Cases that need only a text and options are rows of the table in main; what follows it
   looks at document fields, encodings, explicit sizes, the error record and deep nesting. report
   must run directly after its parse, because the library keeps a single last error that the next
   failure overwrites, and it frees the document it prints. malloc_size serves to tell whether an
   old message is still a live heap block. */
size_t malloc_size(const void *ptr);

static const char *str(const xmlChar *s) { return s ? (const char *)s : "(null)"; }

/* One line: the tree in a compact form, e.g. a[k=v]{#text"x",b{}}. */
static void tree(xmlNodePtr n) {
  /* Siblings are handled by the loop and only children by recursion, so the stack grows with
     depth, not with width. */
  for (; n; n = n->next) {
    switch (n->type) {
      case XML_ELEMENT_NODE:
        /* A default namespace shows as a bare colon. The table's case with urn:d prints
           :a<(null)=urn:d;>[k=v]{:b{}}. */
        if (n->ns) printf("%s:", n->ns->prefix ? str(n->ns->prefix) : "");
        printf("%s", str(n->name));
        if (n->nsDef) {
          printf("<");
          for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next) printf("%s=%s;", str(ns->prefix), str(ns->href));
          printf(">");
        }
        if (n->properties) {
          printf("[");
          for (xmlAttrPtr a = n->properties; a; a = a->next) {
            if (a->ns) printf("%s:", str(a->ns->prefix));
            /* Only the first child's content is read as the value; an attribute without children
               prints (none). */
            printf("%s=%s%s", str(a->name), a->children ? str(a->children->content) : "(none)", a->next ? "," : "");
          }
          printf("]");
        }
        printf("{");
        tree(n->children);
        printf("}");
        break;
      case XML_TEXT_NODE: printf("#text\"%s\"", str(n->content)); break;
      case XML_CDATA_SECTION_NODE: printf("#cdata\"%s\"", str(n->content)); break;
      case XML_COMMENT_NODE: printf("#comment\"%s\"", str(n->content)); break;
      case XML_PI_NODE: printf("?%s\"%s\"", str(n->name), str(n->content)); break;
      default: printf("#type%d", n->type);
    }
    if (n->next) printf(",");
  }
}

static void report(const char *label, xmlDocPtr doc) {
  printf("%s: ", label);
  if (!doc) {
    /* There may be no error record, in which case the numbers print as -1 and the message as
       empty. */
    xmlErrorPtr e = xmlGetLastError();
    const char *m = e ? e->message : "";
    size_t len = strlen(m);
    /* The final newline of the message is cut by the precision to keep the case on one line, and a
       missing one is pointed out. */
    printf("NULL code %d level %d line %d domain %d message %.*s%s\n", e ? e->code : -1, e ? (int)e->level : -1,
           e ? e->line : -1, e ? e->domain : -1, (int)(len ? len - 1 : 0), m,
           len && m[len - 1] == '\n' ? "" : " (no newline)");
    return;
  }
  tree(doc->children);
  printf("\n");
  xmlFreeDoc(doc);
}

/* Takes the length from strlen, so bytes that contain zeros, such as UTF-16, have to go to
   xmlReadMemory directly. */
static xmlDocPtr rd(const char *text, int options) { return xmlReadMemory(text, (int)strlen(text), NULL, NULL, options); }

/* The ASCII text in UTF-16, '#' standing for the character `extra`, with or without a byte-order
   mark; the byte count. */
static int utf16(const char *ascii, unsigned extra, int big_endian, int bom, char *out) {
  /* Each character becomes two bytes, so out needs twice the length plus two for the mark, and
     extra must fit in 16 bits. With 0x20AC, little-endian writes AC 20 and big-endian 20 AC. */
  int n = 0;
  if (bom) {
    out[n++] = (char)(big_endian ? 0xFE : 0xFF);
    out[n++] = (char)(big_endian ? 0xFF : 0xFE);
  }
  for (const char *p = ascii; *p; p++) {
    unsigned u = *p == '#' ? extra : (unsigned char)*p;
    out[n++] = (char)(big_endian ? u >> 8 : u & 0xFF);
    out[n++] = (char)(big_endian ? u & 0xFF : u >> 8);
  }
  return n;
}

int main(void) {
  static const struct {
    const char *label, *text;
    int options;
  } cases[] = {
      {"empty", "", 0},
      {"blank", " \t\r\n", 0},
      {"text before root", "x<a/>", 0},
      {"text after root", "<a/>x", 0},
      {"second root", "<a/><b/>", 0},
      {"unclosed", "<a><b></b>", 0},
      {"mismatched", "<a><b></a>", 0},
      {"end tag without open", "</a>", 0},
      {"duplicated attribute", "<a k='1' k='2'/>", 0},
      {"attribute without value", "<a k/>", 0},
      {"unquoted value", "<a k=1/>", 0},
      {"undefined entity in text", "<a>&nbsp;</a>", 0},
      {"undefined entity in value", "<a k='&nbsp;'/>", 0},
      {"missing semicolon", "<a>&amp</a>", 0},
      {"bad reference digit", "<a>&#1x;</a>", 0},
      {"reference not a codepoint", "<a>&#x110000;</a>", 0},
      {"reference not a char", "<a>&#1;</a>", 0},
      {"bad utf-8 in text", "<a>\xff</a>", 0},
      {"comment not closed", "<a><!-- x</a>", 0},
      {"cdata not closed", "<a><![CDATA[x</a>", 0},
      {"pi not closed", "<?pi x", 0},
      {"tag not closed", "<a", 0},
      {"unknown markup", "<a><!x></a>", 0},
      {"doctype without name", "<!DOCTYPE [<!ENTITY e 'x'>]><a/>", 0},
      {"references", "<a k='&lt;&#65;&#x42;&quot;'>&amp;&gt;&apos;&#x263a;</a>", 0},
      {"cdata splits text", "<a>x<![CDATA[<y>]]>z</a>", 0},
      {"cdata with nocdata", "<a>x<![CDATA[<y>]]>z</a>", XML_PARSE_NOCDATA},
      {"top-level cdata with nocdata", "<![CDATA[t]]><a/>", XML_PARSE_NOCDATA},
      {"indent kept", "<a>\n  <b/>\n</a>", 0},
      {"indent dropped", "<a>\n  <b/>\n</a>", XML_PARSE_NOBLANKS},
      {"blank-only element with noblanks", "<a>  </a>", XML_PARSE_NOBLANKS},
      {"comments and pis beside root", " <!--c1--> <?p d?> <a/> <!--c2-->\n", 0},
      {"text around a comment", "<a>x<!--c-->y</a>", 0},
      {"pi without data", "<a><?target?></a>", 0},
      {"pi data trimmed at start", "<a><?t   x y  ?></a>", 0},
      {"bom", "\xef\xbb\xbf<?xml version='1.0'?><a/>", 0},
      {"doctype skipped", "<!DOCTYPE a [<!ENTITY e \"x>y\">]><a>t</a>", 0},
      {"undeclared prefix", "<p:a p:k='v'/>", 0},
      {"declared prefix", "<p:a xmlns:p='urn:p' p:k='v' k='w'><p:b/></p:a>", 0},
      {"default namespace", "<a xmlns='urn:d' k='v'><b/></a>", 0},
      {"xml:lang", "<a xml:lang='en'/>", 0},
      {"colon at edges", "<:a b:='1'/>", 0},
      {"double hyphen in comment", "<a><!-- x -- y --></a>", 0},
      {"values and line ends as written", "<a k='x\ty\r\nz'>1\r\n2</a>", 0},
      {"end tag with space", "<a></a  >", 0},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) report(cases[i].label, rd(cases[i].text, cases[i].options));

  /* The next few results are used without a NULL test, so these inputs have to parse.
     XML_PARSE_NOBLANKS is 256, so flags kept whole print as 4352. */
  xmlDocPtr d = rd("<?xml version=\"1.1\" encoding=\"UTF-8\"?><a/>", 4096 | XML_PARSE_NOBLANKS);
  printf("declared: version %s encoding %s flags %d\n", str(d->version), str(d->encoding), d->parseFlags);
  xmlFreeDoc(d);
  d = xmlReadMemory("<a/>", 4, "file:///x.xml", "ISO-8859-1", 0);
  printf("undeclared: version %s encoding %s url %s\n", str(d->version), str(d->encoding), str(d->URL));
  xmlFreeDoc(d);
  d = rd("<?xml version='1.0' encoding='latin1'?><?xml version='2.5'?><a/>", 0);
  printf("later declaration: version %s encoding %s\n", str(d->version), str(d->encoding));
  xmlFreeDoc(d);
  d = rd("<a xml:lang='en'/>", 0);
  xmlAttrPtr lang = d->children->properties;
  /* No element declares the xml prefix, so its namespace record hangs on the document's oldNs. The
     first test keeps a NULL ns from counting as a match. */
  printf("xml:lang ns is oldNs: %d href %s\n", lang->ns && lang->ns == d->oldNs, str(d->oldNs->href));
  xmlFreeDoc(d);
  d = rd("<a><?p?></a>", 0);
  printf("pi without data: content %p\n", (void *)d->children->children->content);
  xmlFreeDoc(d);

  /* Documents in other encodings are read as their text: ISO-8859-1 by its declaration or as the
     caller names it, UTF-16 by its byte-order mark or its first characters; ASCII refuses a byte
     above 0x7F, UTF-16 an odd length. */
  report("latin-1 declared", rd("<?xml version='1.0' encoding='ISO-8859-1'?><a k='\xe9'>caf\xe9</a>", 0));
  /* The byte 0xE9 followed by ASCII is not UTF-8, so the name passed in decides; the size is 3 + 1
     + 4 bytes. */
  report("latin-1 named", xmlReadMemory("<a>\xe9</a>", 8, NULL, "iso-8859-1", 0));
  char u16[128];
  int n16 = utf16("<a>#</a>", 0x20AC, 0, 1, u16);
  report("utf-16le with its mark", xmlReadMemory(u16, n16, NULL, NULL, 0));
  n16 = utf16("<?xml version='1.0' encoding='UTF-16'?><b>#</b>", 0xE9, 1, 0, u16);
  d = xmlReadMemory(u16, n16, NULL, NULL, 0);
  /* The encoding is printed first because report frees d. */
  printf("utf-16be without a mark: encoding %s, ", str(d->encoding));
  report("tree", d);
  report("ascii above 0x7f", rd("<?xml version='1.0' encoding='US-ASCII'?><a>\xe9</a>", 0));
  /* Reuses the UTF-16 bytes built above: 47 characters make 94 bytes, and 93 cuts the last one in
     half. */
  report("utf-16 of odd length", xmlReadMemory(u16, n16 - 1, NULL, NULL, 0));

  report("size zero", xmlReadMemory("<a/>", 0, NULL, NULL, 0));
  report("size negative", xmlReadMemory("<a/>", -5, NULL, NULL, 0));
  /* Only the first 4 bytes count, so the second root is never seen. */
  report("size cut", xmlReadMemory("<a/><b/>", 4, NULL, NULL, 0));
  report("parse doc", xmlParseDoc((const xmlChar *)"<r><x>1</x></r>"));
  printf("parse doc NULL: %p\n", (void *)xmlParseDoc(NULL));

  /* One record for every failure: the second message replaces the first, and success keeps it. */
  rd("<a>", 0);
  xmlErrorPtr first = xmlGetLastError();
  char *old_message = first->message;
  /* The size is taken while the block is live; after the next failure the old pointer is only
     measured, not read, and 0 means it was freed. */
  size_t old_size = malloc_size(old_message);
  rd("<a/>tail", 0);
  printf("old message freed: %d, live before: %d\n", malloc_size(old_message) == 0, old_size > 0);
  /* An empty document fails with code 4, XML_ERR_DOCUMENT_EMPTY, which must still be there after
     the successful parse. */
  rd("", 0);
  xmlErrorPtr second = xmlGetLastError();
  xmlFreeDoc(rd("<ok/>", 0));
  printf("record reused: %d code %d kept after success: %d\n", first == second, second->code,
         xmlGetLastError() == second && second->code == 4);

  /* Deep nesting needs no host recursion, and the tree frees. */
  static char deep[200000 * 7 + 1];
  size_t n = 0;
  /* Each level takes 3 bytes to open and 4 to close, 7 in all as in the array size, so n ends at
     1400000. */
  for (int i = 0; i < 200000; i++) deep[n++] = '<', deep[n++] = 'e', deep[n++] = '>';
  for (int i = 0; i < 200000; i++) deep[n++] = '<', deep[n++] = '/', deep[n++] = 'e', deep[n++] = '>';
  d = xmlReadMemory(deep, (int)n, NULL, NULL, 0);
  int depth = 0;
  /* Follows first children in a loop; tree would recurse 200000 levels here. */
  for (xmlNodePtr c = d ? d->children : NULL; c; c = c->children) depth++;
  printf("deep: %d levels\n", depth);
  xmlFreeDoc(d);
  return 0;
}

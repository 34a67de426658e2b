/* The string functions, the file and I/O parser entry points and the text reader from guest
 * code, one line per case, compared with the library's documented results. */
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlmemory.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlstring.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Exercises libxml2's string helpers, its file, memory and callback parsers, and its streaming
   text reader, printing one line per case. The main function derives a directory from argv[0] and
   runs the three groups in turn; the last two expect a feed.xml in that directory. Both of them
   also stream text through the same pair of read and close callbacks, fed by a small cursor
   structure. Strings the library allocates go through one helper that prints and frees them, while
   borrowed strings are only printed. */
#define X(s) ((const xmlChar *)(s))

/* Passing NULL to %s is undefined, so optional strings go through here first. */
static const char *show(const xmlChar *s) { return s ? (const char *)s : "NULL"; }

/* Prints and frees a string the library handed out. */
static void owned(const char *label, xmlChar *s) {
    printf("%s: %s\n", label, show(s));
    /* A NULL result is an expected outcome in several cases, such as a missing attribute. */
    if (s) xmlFree(s);
}

static void strings(void) {
    owned("xmlStrndup 3", xmlStrndup(X("abcdef"), 3));
    /* A negative length makes xmlStrndup return NULL, so there is nothing to free. */
    printf("xmlStrndup -1 %p\n", (void *)xmlStrndup(X("abc"), -1));
    owned("xmlCharStrndup 2", xmlCharStrndup("xyz", 2));
    xmlChar *s = xmlStrdup(X("foo"));
    /* Both append calls may move the block, so s must be replaced by the result each time. The
       text grows from foo to foobar and then, with three bytes of bazqux, to foobarbaz. */
    s = xmlStrcat(s, X("bar"));
    s = xmlStrncat(s, X("bazqux"), 3);
    owned("xmlStrcat then xmlStrncat 3", s);
    owned("xmlStrcat onto NULL", xmlStrcat(NULL, X("new")));
    /* The New variant leaves both inputs alone and allocates the result. A length of -1 means the
       whole second string, so this call and the next both give abcd. */
    owned("xmlStrncatNew", xmlStrncatNew(X("ab"), X("cdef"), 2));
    owned("xmlStrncatNew -1", xmlStrncatNew(X("ab"), X("cd"), -1));
    /* The rows cover a difference beyond the limit (equal over 2 bytes), one inside it, a limit
       longer than both strings, and a negative limit, for which the length-bound comparisons
       return 0. */
    struct { const char *a, *b; int n; } cmp[] = {{"abc", "abd", 2}, {"abc", "abd", 3}, {"abc", "ab", 5}, {"Hello", "hELLO", -1}};
    /* Only the sign of xmlStrncmp carries meaning, so it is reduced to -1, 0 or 1 before printing. */
    for (unsigned i = 0; i < sizeof cmp / sizeof cmp[0]; i++)
        printf("compare %s/%s %d: strncmp sign %d, strncasecmp %d, strcasecmp %d\n", cmp[i].a, cmp[i].b, cmp[i].n,
               (xmlStrncmp(X(cmp[i].a), X(cmp[i].b), cmp[i].n) > 0) - (xmlStrncmp(X(cmp[i].a), X(cmp[i].b), cmp[i].n) < 0),
               xmlStrncasecmp(X(cmp[i].a), X(cmp[i].b), cmp[i].n), xmlStrcasecmp(X(cmp[i].a), X(cmp[i].b)) == 0);
    printf("compare NULL first %d, NULL second %d\n", xmlStrncmp(NULL, X("a"), 3), xmlStrncmp(X("a"), NULL, 3));
    const xmlChar *hay = X("one Two three");
    printf("xmlStrchr 'T' at %d, 'z' %p\n", (int)(xmlStrchr(hay, 'T') - hay), (void *)xmlStrchr(hay, 'z'));
    /* Matches are printed as offsets from hay: three starts at 8 and Two at 4. An empty needle
       matches at the start, giving 0. */
    printf("xmlStrstr three at %d, xmlStrcasestr TWO at %d, missing %p, empty at %d\n",
           (int)(xmlStrstr(hay, X("three")) - hay), (int)(xmlStrcasestr(hay, X("TWO")) - hay),
           (void *)xmlStrstr(hay, X("four")), (int)(xmlStrstr(hay, X("")) - hay));
    /* Compares prefix and name against a joined name without building it: a and b equal a:b but
       not b, while a NULL prefix compares the name alone. */
    printf("xmlStrQEqual %d %d %d\n", xmlStrQEqual(X("a"), X("b"), X("a:b")), xmlStrQEqual(X("a"), X("b"), X("b")),
           xmlStrQEqual(NULL, X("b"), X("b")));
    xmlChar buf[8];
    /* The full text value-42 needs nine bytes with its terminator and the buffer has eight, so the
       last digit is cut off. */
    int n = xmlStrPrintf(buf, sizeof buf, X("%s-%d"), "value", 42);
    printf("xmlStrPrintf %d \"%s\"\n", n, buf);

    /* The characters take 1, 2, 3, 4 and 1 bytes and so start at offsets 0, 1, 3, 6 and 10. The
       offsets added to u below rely on this layout. */
    const xmlChar *u = X("a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80z"); /* a é 中 😀 z */
    printf("xmlUTF8Strlen %d, sizes %d %d %d %d\n", xmlUTF8Strlen(u), xmlUTF8Size(u), xmlUTF8Size(u + 1),
           xmlUTF8Size(u + 3), xmlUTF8Size(u + 6));
    /* Three characters take 1 + 2 + 3 = 6 bytes, so both calls give 6. Position 9 is beyond the
       five characters and yields NULL. */
    printf("xmlUTF8Strsize 3 chars %d, xmlUTF8Strpos 3 at byte %d, past the end %p\n", xmlUTF8Strsize(u, 3),
           (int)(xmlUTF8Strpos(u, 3) - u), (void *)xmlUTF8Strpos(u, 9));
    owned("xmlUTF8Strndup 2", xmlUTF8Strndup(u, 2));
    /* Start and length count characters, not bytes: skipping one and taking two gives the two- and
       three-byte characters. */
    owned("xmlUTF8Strsub 1,2", xmlUTF8Strsub(u, 1, 2));
    printf("xmlUTF8Strloc of the CJK char %d, of q %d\n", xmlUTF8Strloc(u, X("\xe4\xb8\xad")), xmlUTF8Strloc(u, X("q")));
    printf("xmlUTF8Charcmp same %d\n", xmlUTF8Charcmp(u + 1, X("\xc3\xa9xyz")));
    /* The second string ends in the middle of a two-byte sequence; the third spends two bytes on a
       character that fits in one, which UTF-8 forbids. */
    printf("xmlCheckUTF8 valid %d, broken %d, overlong %d\n", xmlCheckUTF8(u), xmlCheckUTF8((const unsigned char *)"a\xc3"),
           xmlCheckUTF8((const unsigned char *)"\xc0\xaf"));
    /* The length goes in as the bytes available and comes back as the bytes used. Four available
       bytes are enough for this three-byte character; with only one, the call fails with -1. */
    int len = 4;
    int c = xmlGetUTF8Char(u + 3, &len);
    printf("xmlGetUTF8Char U+%04X len %d\n", c, len);
    len = 1;
    c = xmlGetUTF8Char(u + 3, &len);
    printf("xmlGetUTF8Char short %d len %d\n", c, len);

    xmlChar mem[16];
    /* The result may be the caller's buffer, the name itself or a new block, so the pointer has to
       be compared before anything is freed. Here p:local fits in mem. */
    xmlChar *q = xmlBuildQName(X("local"), X("p"), mem, sizeof mem);
    printf("xmlBuildQName %s in the buffer %d, without prefix returns ncname %d\n", q, q == mem,
           xmlBuildQName(X("local"), NULL, mem, sizeof mem) != mem);
    /* The joined name is 6 + 1 + 17 characters plus a terminator, 25 bytes against the 16 in mem,
       so the library allocates. */
    xmlChar *big = xmlBuildQName(X("averyverylongname"), X("prefix"), mem, sizeof mem);
    printf("xmlBuildQName too long for the buffer: new block %d \"%s\"\n", big != mem, big);
    if (big != mem) xmlFree(big);
    xmlChar *prefix = NULL;
    xmlChar *local = xmlSplitQName2(X("ns:tag"), &prefix);
    printf("xmlSplitQName2 %s / %s, no colon %p\n", local, prefix, (void *)xmlSplitQName2(X("tag"), &prefix));
    xmlFree(local);
    int plen = 0;
    const xmlChar *name = X("abc:def");
    /* Nothing is allocated: the result points into name just after the colon, at offset 4, and
       plen receives the prefix length, 3. */
    const xmlChar *rest = xmlSplitQName3(name, &plen);
    printf("xmlSplitQName3 %s at %d, prefix length %d\n", rest, (int)(rest - name), plen);
    /* The validators return 0 for a valid name. For example, a:b is a QName but not an NCName, 1ab
       is only an NMToken, and " ab " passes as a Name only when surrounding space is allowed. */
    const char *names[] = {"abc", "a:b", ":ab", "1ab", "a-b.c", " ab ", "a b", "-x"};
    for (unsigned i = 0; i < sizeof names / sizeof names[0]; i++)
        printf("validate \"%s\": NCName %d QName %d Name %d NMToken %d, with space %d\n", names[i],
               xmlValidateNCName(X(names[i]), 0), xmlValidateQName(X(names[i]), 0), xmlValidateName(X(names[i]), 0),
               xmlValidateNMToken(X(names[i]), 0), xmlValidateName(X(names[i]), 1));

    xmlFreeFunc f = 0;
    xmlMallocFunc m = 0;
    xmlReallocFunc r = 0;
    xmlStrdupFunc d = 0;
    /* Fetches the allocator functions in use; they should match the xmlFree and xmlMalloc the
       program calls directly. */
    xmlMemGet(&f, &m, &r, &d);
    printf("xmlMemGet: free is xmlFree %d, malloc is xmlMalloc %d, all set %d\n", f == xmlFree, m == xmlMalloc,
           f && m && r && d);
    char *p = xmlMalloc(16);
    strcpy(p, "through cells");
    /* The block may move while its contents are kept, so p takes the new address. The duplicate
       made next is a separate block with its own xmlFree. */
    p = xmlRealloc(p, 64);
    char *dup = xmlMemStrdup(p);
    printf("xmlMalloc/xmlRealloc/xmlMemStrdup: %s\n", dup);
    xmlFree(dup);
    xmlFree(p);
    printf("xmlParserVersion %s\n", xmlParserVersion);
}

/* A cursor over a string: at is the next byte to hand out and step the most to give per call. It
   has to stay alive until the parser or reader is done with it. */
struct chunks { const char *text; int at, step; };
/* Returns the smallest of the bytes left, the step and the room in buffer; 0 signals the end of
   input. The 29-byte list document in steps of 5 arrives as five full pieces, one of 4, then 0. */
static int chunk_read(void *ctx, char *buffer, int len) {
    struct chunks *c = ctx;
    int left = (int)strlen(c->text) - c->at;
    int n = left < c->step ? left : c->step;
    if (n > len) n = len;
    memcpy(buffer, c->text + c->at, n);
    c->at += n;
    return n;
}
/* Shared by both streaming cases and never reset, so the value printed in entry_points holds only
   because that case runs first. */
static int closed;
static int chunk_close(void *ctx) {
    (void)ctx;
    closed++;
    return 0;
}

static void entry_points(const char *bundle) {
    char path[512];
    snprintf(path, sizeof path, "%s/feed.xml", bundle);
    xmlDocPtr doc = xmlReadFile(path, NULL, 0);
    printf("xmlReadFile root %s\n", doc ? (const char *)xmlDocGetRootElement(doc)->name : "NULL");
    /* xmlFreeDoc accepts NULL, so a failed read needs no separate branch. */
    xmlFreeDoc(doc);
    doc = xmlParseFile(path);
    printf("xmlParseFile %d\n", doc != 0);
    xmlFreeDoc(doc);
    printf("xmlReadFile missing %p, outside %p\n", (void *)xmlReadFile("/nowhere/x.xml", NULL, 0),
           (void *)xmlReadFile("/etc/passwd", NULL, 0));
    doc = xmlReadDoc(X("<r a='1'/>"), "mem.xml", NULL, 0);
    printf("xmlReadDoc URL %s\n", doc ? (const char *)doc->URL : "NULL");
    xmlFreeDoc(doc);
    struct chunks c = {"<list><i>1</i><i>2</i></list>", 0, 5};
    /* The parser calls the close callback itself before returning, which is why closed can be
       printed straight away. */
    doc = xmlReadIO(chunk_read, chunk_close, &c, NULL, NULL, 0);
    printf("xmlReadIO in chunks of 5: root %s children %s, closed %d\n", (const char *)xmlDocGetRootElement(doc)->name,
           (const char *)xmlDocGetRootElement(doc)->children->name, closed);
    xmlFreeDoc(doc);
    /* This default applies to every later parse that does not choose for itself, and the call
       returns the former value. With blanks dropped, the first child is b rather than a space. */
    int old = xmlKeepBlanksDefault(0);
    doc = xmlParseMemory("<a> <b/> </a>", 13);
    printf("xmlKeepBlanksDefault was %d; blanks dropped: first child %s\n", old,
           (const char *)xmlDocGetRootElement(doc)->children->name);
    xmlFreeDoc(doc);
    /* Puts whitespace back on for the parses that follow; the reader cases count on blank nodes
       between elements. */
    xmlKeepBlanksDefault(1);
    xmlCleanupParser();
}

/* The numbers are the reader's node types, which differ from tree node types in places: 14 is
   significant whitespace and 15 an end tag. */
static const char *type_name(int t) {
    switch (t) {
        case 1: return "element";
        case 2: return "attribute";
        case 3: return "text";
        case 4: return "cdata";
        case 7: return "pi";
        case 8: return "comment";
        case 14: return "whitespace";
        case 15: return "end";
        default: return "other";
    }
}

/* Steps through the remaining nodes, one line each. A read returns 1 for a node, 0 at the end and
   -1 on error, so the last rc tells how the loop ended. The Const strings belong to the reader and
   must not be freed. */
static void walk(xmlTextReaderPtr r) {
    int rc;
    while ((rc = xmlTextReaderRead(r)) == 1) {
        int t = xmlTextReaderNodeType(r);
        const xmlChar *v = xmlTextReaderConstValue(r);
        /* Elements have no value, and blank text is replaced by a marker so that its line breaks
           do not split the output. */
        printf("  %d %-10s %-16s empty %d attrs %d value %s\n", xmlTextReaderDepth(r), type_name(t),
               show(xmlTextReaderConstName(r)), xmlTextReaderIsEmptyElement(r), xmlTextReaderAttributeCount(r),
               v ? (t == 14 ? "(blank)" : (const char *)v) : "NULL");
    }
    printf("  read ends %d, state %d\n", rc, xmlTextReaderReadState(r));
}

static int errors_seen;
static void on_error(void *arg, const char *msg, int severity, void *locator) {
    (void)locator;
    errors_seen++;
    printf("reader error %s severity %d: %s", (char *)arg, severity, msg);
}

static void reader(const char *bundle) {
    /* Holds both <empty/> and <pair></pair> because the reader tells them apart: only the first
       counts as an empty element, and only the second produces an end node. */
    const char *text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- top -->\n"
        "<lib xmlns=\"urn:lib\" xmlns:x=\"urn:x\" xml:lang=\"en\">\n"
        "  <book id=\"7\" x:rating=\"5\">Title &amp; more<![CDATA[<raw>]]></book>\n"
        "  <empty/><pair></pair><?note data?>\n"
        "</lib>";
    xmlTextReaderPtr r = xmlReaderForMemory(text, (int)strlen(text), "lib.xml", NULL, 0);
    printf("xmlReaderForMemory %d, state %d\n", r != 0, xmlTextReaderReadState(r));
    walk(r);
    xmlFreeTextReader(r);

    r = xmlReaderForMemory(text, (int)strlen(text), "lib.xml", NULL, 0);
    /* Passes over the comment and stops on the start tag of lib. A failed or finished read also
       ends the loop. */
    while (xmlTextReaderRead(r) == 1 && !(xmlTextReaderNodeType(r) == 1 && !strcmp((const char *)xmlTextReaderConstLocalName(r), "lib")))
        ;
    printf("lib: name %s local %s prefix %s uri %s lang %s, has attributes %d\n", xmlTextReaderConstName(r),
           xmlTextReaderConstLocalName(r), show(xmlTextReaderConstPrefix(r)), show(xmlTextReaderConstNamespaceUri(r)),
           show(xmlTextReaderConstXmlLang(r)), xmlTextReaderHasAttributes(r));
    printf("encoding %s version %s standalone %d quote %c\n", show(xmlTextReaderConstEncoding(r)),
           show(xmlTextReaderConstXmlVersion(r)), xmlTextReaderStandalone(r), xmlTextReaderQuoteChar(r));
    /* Namespace declarations are visited along with real attributes, and the last column tells
       them apart. The cursor is left on an attribute afterwards. */
    while (xmlTextReaderMoveToNextAttribute(r) == 1)
        printf("  attribute %s local %s prefix %s uri %s value %s depth %d ns decl %d\n", xmlTextReaderConstName(r),
               xmlTextReaderConstLocalName(r), show(xmlTextReaderConstPrefix(r)), show(xmlTextReaderConstNamespaceUri(r)),
               xmlTextReaderConstValue(r), xmlTextReaderDepth(r), xmlTextReaderIsNamespaceDecl(r));
    printf("move to element %d, again %d, type %s\n", xmlTextReaderMoveToElement(r), xmlTextReaderMoveToElement(r),
           type_name(xmlTextReaderNodeType(r)));
    owned("lookup namespace x", xmlTextReaderLookupNamespace(r, X("x")));
    owned("lookup default namespace", xmlTextReaderLookupNamespace(r, NULL));
    /* The first read lands on the whitespace after the lib tag, the second on book. */
    xmlTextReaderRead(r);
    xmlTextReaderRead(r);
    printf("at %s\n", xmlTextReaderConstLocalName(r));
    owned("GetAttribute id", xmlTextReaderGetAttribute(r, X("id")));
    /* A prefixed attribute is found by its full name or by local name and URI; rating alone finds
       nothing. Indexes start at 0, so 1 is x:rating and 5 is out of range, giving NULL. */
    owned("GetAttribute x:rating", xmlTextReaderGetAttribute(r, X("x:rating")));
    owned("GetAttribute rating (no prefix)", xmlTextReaderGetAttribute(r, X("rating")));
    owned("GetAttributeNs rating urn:x", xmlTextReaderGetAttributeNs(r, X("rating"), X("urn:x")));
    owned("GetAttributeNo 1", xmlTextReaderGetAttributeNo(r, 1));
    owned("GetAttributeNo 5", xmlTextReaderGetAttributeNo(r, 5));
    printf("MoveToAttribute id %d: %s=%s, ReadAttributeValue %d type %s name %s, again %d\n",
           xmlTextReaderMoveToAttribute(r, X("id")), xmlTextReaderConstName(r), xmlTextReaderConstValue(r),
           xmlTextReaderReadAttributeValue(r), type_name(xmlTextReaderNodeType(r)), xmlTextReaderConstName(r),
           xmlTextReaderReadAttributeValue(r));
    owned("ReadOuterXml on the attribute", xmlTextReaderReadOuterXml(r));
    /* Puts the cursor back on book, which the calls that follow are about. */
    xmlTextReaderMoveToElement(r);
    /* Collects text and CDATA below book. This call and the two after it load the subtree without
       moving on, so the reader still stands on book when Next is called. */
    owned("ReadString", xmlTextReaderReadString(r));
    owned("ReadInnerXml", xmlTextReaderReadInnerXml(r));
    owned("ReadOuterXml", xmlTextReaderReadOuterXml(r));
    xmlNodePtr node = xmlTextReaderCurrentNode(r);
    printf("CurrentNode is the book element %d\n", node && !strcmp((const char *)node->name, "book"));
    printf("Next skips the subtree %d: now %s %s\n", xmlTextReaderNext(r), type_name(xmlTextReaderNodeType(r)),
           xmlTextReaderConstName(r));
    /* Steps from the blank text after book to the empty element. */
    xmlTextReaderNext(r);
    printf("then %s %s empty %d\n", type_name(xmlTextReaderNodeType(r)), xmlTextReaderConstName(r),
           xmlTextReaderIsEmptyElement(r));
    /* The reader interns these strings, so equal text gives the same pointer, and the reader keeps
       ownership. */
    const xmlChar *k1 = xmlTextReaderConstString(r, X("kept")), *k2 = xmlTextReaderConstString(r, X("kept"));
    printf("ConstString kept once %d, NextSibling on a parsed stream %d\n", k1 == k2, xmlTextReaderNextSibling(r));
    /* Asking for the document makes the caller its owner: the reader no longer frees it, so it can
       be walked again below and needs its own xmlFreeDoc. */
    xmlDocPtr doc = xmlTextReaderCurrentDoc(r);
    printf("close %d, state %d, read after close %d\n", xmlTextReaderClose(r), xmlTextReaderReadState(r),
           xmlTextReaderRead(r));
    xmlFreeTextReader(r);
    printf("the app's document outlives the reader: root %s\n", (const char *)xmlDocGetRootElement(doc)->name);

    /* A walker borrows an existing tree, so it is freed before the document it points into. */
    r = xmlReaderWalker(doc);
    xmlTextReaderRead(r);
    xmlTextReaderRead(r);
    printf("walker at %s, NextSibling %d to %s\n", xmlTextReaderConstName(r), xmlTextReaderNextSibling(r),
           type_name(xmlTextReaderNodeType(r)));
    xmlFreeTextReader(r);
    xmlFreeDoc(doc);

    r = xmlReaderForMemory("<a><b></a>", 10, NULL, NULL, 0);
    /* Set before the first read, so that the parse errors go to on_error. */
    xmlTextReaderSetErrorHandler(r, on_error, "E");
    printf("malformed: reader made %d\n", r != 0);
    printf("malformed: first read %d, state %d, errors %d, again %d\n", xmlTextReaderRead(r), xmlTextReaderReadState(r),
           errors_seen, xmlTextReaderRead(r));
    xmlFreeTextReader(r);

    char path[512];
    snprintf(path, sizeof path, "%s/feed.xml", bundle);
    r = xmlReaderForFile(path, NULL, XML_PARSE_NOBLANKS);
    printf("xmlReaderForFile without blanks:\n");
    walk(r);
    /* Points the same reader at new input instead of creating another; 0 means success. Options
       are given afresh, so the earlier blank handling is not requested here. */
    printf("reuse with xmlReaderNewMemory %d\n", xmlReaderNewMemory(r, "<z>q</z>", 8, NULL, NULL, 0));
    walk(r);
    xmlFreeTextReader(r);
    printf("xmlReaderForFile missing %p\n", (void *)xmlReaderForFile("/nowhere.xml", NULL, 0));
    struct chunks c = {"<s>streamed</s>", 0, 4};
    /* Input is pulled while the reader advances, so c must last until the reader is freed. */
    r = xmlReaderForIO(chunk_read, chunk_close, &c, NULL, NULL, 0);
    printf("xmlReaderForIO:\n");
    walk(r);
    xmlFreeTextReader(r);
    r = xmlReaderForDoc(X("<d>doc</d>"), NULL, NULL, 0);
    xmlTextReaderRead(r);
    /* Unlike the Const calls, these return copies the caller must free, hence owned. */
    owned("xmlReaderForDoc name", xmlTextReaderName(r));
    xmlTextReaderRead(r);
    owned("value", xmlTextReaderValue(r));
    xmlFreeTextReader(r);
}

int main(int argc, char **argv) {
    (void)argc;
    char bundle[512];
    strcpy(bundle, argv[0]);
    /* Cuts the last path component, so /x/App/run becomes /x/App. Without a slash the whole of
       argv[0] is used. */
    char *slash = strrchr(bundle, '/');
    if (slash) *slash = 0;
    strings();
    entry_points(bundle);
    reader(bundle);
    return 0;
}

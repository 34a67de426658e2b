/* Parser contexts, the push parser with and without a SAX handler, and the error handlers, from
 * guest code: one line per event or case. */
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

/* Drives libxml2's parser contexts with small documents and prints each event, result code and
   error as a line of text. The callbacks only print; main puts them into SAX tables, and the
   string it passes as user data comes back as their ctx argument. The same document goes through a
   SAX2 table, a SAX1 table and a run that stops early, after which trees are built by the push
   parser and by ordinary contexts. The process-wide error handlers come last, since setting them
   would change how earlier failures are reported. */
static void start_document(void *ctx) { printf("  startDocument %s\n", (char *)ctx); }
static void end_document(void *ctx) { printf("  endDocument %s\n", (char *)ctx); }

/* The ns array holds nb_ns pairs of prefix and URI, and a default namespace has a NULL prefix. The
   attrs array holds five pointers per attribute: local name, prefix, URI, start of value and end
   of value. */
static void start_ns(void *ctx, const xmlChar *local, const xmlChar *prefix, const xmlChar *uri, int nb_ns,
                     const xmlChar **ns, int nb_attrs, int nb_defaulted, const xmlChar **attrs) {
    (void)ctx;
    printf("  startElementNs %s prefix %s uri %s namespaces %d attributes %d defaulted %d\n", local,
           prefix ? (const char *)prefix : "NULL", uri ? (const char *)uri : "NULL", nb_ns, nb_attrs, nb_defaulted);
    for (int i = 0; i < nb_ns; i++)
        printf("    xmlns %s = %s\n", ns[2 * i] ? (const char *)ns[2 * i] : "(default)", ns[2 * i + 1]);
    for (int i = 0; i < nb_attrs; i++) {
        const xmlChar **a = attrs + 5 * i;
        /* An attribute value is a slice of a larger buffer with no terminator, so its length has
           to come from a[4] - a[3]; for f:ver="2" that is 1. */
        printf("    attribute %s prefix %s value \"%.*s\"\n", a[0], a[1] ? (const char *)a[1] : "NULL",
               (int)(a[4] - a[3]), a[3]);
    }
}
static void end_ns(void *ctx, const xmlChar *local, const xmlChar *prefix, const xmlChar *uri) {
    (void)ctx;
    (void)uri;
    printf("  endElementNs %s prefix %s\n", local, prefix ? (const char *)prefix : "NULL");
}
/* The text has no terminator, so len must bound the print. One run of text may arrive in several
   calls, for example around an entity or a chunk boundary. */
static void characters(void *ctx, const xmlChar *ch, int len) {
    (void)ctx;
    printf("  characters \"%.*s\" (%d)\n", len, ch, len);
}
static void cdata(void *ctx, const xmlChar *ch, int len) {
    (void)ctx;
    printf("  cdataBlock \"%.*s\"\n", len, ch);
}
static void comment(void *ctx, const xmlChar *v) {
    (void)ctx;
    printf("  comment \"%s\"\n", v);
}
static void pi(void *ctx, const xmlChar *target, const xmlChar *data) {
    (void)ctx;
    printf("  processingInstruction %s \"%s\"\n", target, data ? (const char *)data : "NULL");
}
static void structured(void *ctx, xmlErrorPtr e) {
    /* The format has no line break because libxml2's messages normally carry their own. */
    printf("  serror %s code %d level %d: %s", (char *)ctx, e->code, e->level, e->message);
}

static void start1(void *ctx, const xmlChar *name, const xmlChar **atts) {
    (void)ctx;
    printf("  startElement %s", name);
    /* SAX1 attributes are name and value pairs ended by a NULL name, and the whole array is NULL
       when the element has none, hence the test of atts first. */
    for (int i = 0; atts && atts[i]; i += 2) printf(" %s=\"%s\"", atts[i], atts[i + 1]);
    printf("\n");
}
static void end1(void *ctx, const xmlChar *name) {
    (void)ctx;
    printf("  endElement %s\n", name);
}
/* The parser passes a printf format with its arguments, so the text only exists once vprintf has
   expanded it. */
static void error1(void *ctx, const char *msg, ...) {
    va_list ap;
    va_start(ap, msg);
    printf("  error %s: ", (char *)ctx);
    vprintf(msg, ap);
    va_end(ap);
}

/* The callback's ctx is the user data string, not the parser, so the context to stop has to be
   reachable through this static. */
static xmlParserCtxtPtr stop_target;
static int stop_after;
static void start_stopping(void *ctx, const xmlChar *name, const xmlChar **atts) {
    start1(ctx, name, atts);
    /* Counts down once per start tag: with stop_after at 2, f:feed brings it to 1 and entry brings
       it to 0, which stops the parser before the empty element is reported. */
    if (--stop_after == 0) xmlStopParser(stop_target);
}

static const char kDoc[] =
    "<?xml version=\"1.0\"?>\n"
    "<f:feed xmlns=\"urn:a\" xmlns:f=\"urn:f\" f:ver=\"2\" plain=\"a&amp;b\"><!--c--><entry>one &lt;1&gt;</entry>"
    "<![CDATA[x<y]]><?go now?><empty/></f:feed>";

/* Pushes text in pieces of step bytes and then ends the document. The last piece is whatever
   remains: 27 bytes in steps of 4 give six full chunks and one of 3. A step of zero would never
   advance. */
static void feed(xmlParserCtxtPtr ctxt, const char *text, int step) {
    int n = (int)strlen(text), rc = 0;
    for (int at = 0; at < n; at += step) {
        int k = n - at < step ? n - at : step;
        rc = xmlParseChunk(ctxt, text + at, k, 0);
        if (rc) break;
    }
    /* The empty chunk with the terminate flag tells the parser that no more input comes. It is
       sent even after a failed chunk, so both results are printed. */
    printf("  chunks %d, terminate %d\n", rc, xmlParseChunk(ctxt, NULL, 0, 1));
}

static int generic_calls;
static void generic(void *ctx, const char *msg, ...) {
    va_list ap;
    va_start(ap, msg);
    char buf[256];
    /* Longer messages are cut to fit the buffer, terminator included. */
    vsnprintf(buf, sizeof buf, msg, ap);
    va_end(ap);
    /* Counts calls, not errors: libxml2 may deliver one error report in several pieces. */
    generic_calls++;
    printf("generic handler %s: %s", (char *)ctx, buf);
}
static void global_structured(void *ctx, xmlErrorPtr e) {
    printf("structured handler %s: code %d\n", (char *)ctx, e->code);
}

int main(void) {
    xmlSAXHandler sax2;
    /* A callback left NULL is simply not called, so the table must start out zeroed. */
    memset(&sax2, 0, sizeof sax2);
    /* Without this marker libxml2 treats the table as SAX1 and ignores the namespace-aware
       callbacks and serror. */
    sax2.initialized = XML_SAX2_MAGIC;
    sax2.startDocument = start_document;
    sax2.endDocument = end_document;
    sax2.startElementNs = start_ns;
    sax2.endElementNs = end_ns;
    sax2.characters = characters;
    sax2.cdataBlock = cdata;
    sax2.comment = comment;
    sax2.processingInstruction = pi;
    sax2.serror = structured;
    printf("SAX2 push parser in chunks of 7:\n");
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax2, "U", NULL, 0, NULL);
    printf("  user data kept %d, no tree yet %d\n", ctxt->userData != 0, ctxt->myDoc == 0);
    feed(ctxt, kDoc, 7);
    printf("  wellFormed %d, myDoc %p\n", ctxt->wellFormed, (void *)ctxt->myDoc);
    xmlFreeParserCtxt(ctxt);

    printf("SAX2 push parser on a broken document:\n");
    /* The element b is still open when the closing tag of a arrives, which is the error this case
       needs. */
    ctxt = xmlCreatePushParserCtxt(&sax2, "U", "<a><b>", 6, NULL);
    printf("  terminate %d, wellFormed %d, context error code %d\n", xmlParseChunk(ctxt, "</a>", 4, 1), ctxt->wellFormed,
           xmlCtxtGetLastError(ctxt) ? xmlCtxtGetLastError(ctxt)->code : -1);
    xmlFreeParserCtxt(ctxt);

    xmlSAXHandler sax1;
    memset(&sax1, 0, sizeof sax1);
    /* With the SAX2 marker left at zero, names arrive with their prefix, as in f:feed, and xmlns
       declarations show up as ordinary attributes. As cdataBlock is NULL too, CDATA text comes
       through characters. */
    sax1.startElement = start1;
    sax1.endElement = end1;
    sax1.characters = characters;
    sax1.error = error1;
    printf("SAX1 handler:\n");
    ctxt = xmlCreatePushParserCtxt(&sax1, "one", kDoc, (int)strlen(kDoc), "feed.xml");
    printf("  terminate %d\n", xmlParseChunk(ctxt, NULL, 0, 1));
    xmlFreeParserCtxt(ctxt);
    printf("SAX1 handler on a broken document:\n");
    ctxt = xmlCreatePushParserCtxt(&sax1, "one", "<a>", 3, NULL);
    printf("  terminate nonzero %d\n", xmlParseChunk(ctxt, NULL, 0, 1) != 0);
    xmlFreeParserCtxt(ctxt);

    printf("stopped after the second element:\n");
    sax1.startElement = start_stopping;
    stop_after = 2;
    /* The static is assigned only once the creating call has returned, so it is set in time for
       callbacks fired by the later xmlParseChunk. */
    ctxt = stop_target = xmlCreatePushParserCtxt(&sax1, "s", kDoc, (int)strlen(kDoc), NULL);
    printf("  terminate %d, wellFormed %d, more chunks %d\n", xmlParseChunk(ctxt, NULL, 0, 1), ctxt->wellFormed,
           xmlParseChunk(ctxt, "<x/>", 4, 1));
    xmlFreeParserCtxt(ctxt);

    printf("tree push parser:\n");
    /* With no SAX table the parser uses its own tree-building callbacks, and the result appears in
       ctxt->myDoc. */
    ctxt = xmlCreatePushParserCtxt(NULL, NULL, NULL, 0, "tree.xml");
    feed(ctxt, "<r><i n='1'/><i n='2'/></r>", 4);
    /* Freeing a context does not free its document, so the pointer is saved first and released
       separately with xmlFreeDoc. */
    xmlDocPtr doc = ctxt->myDoc;
    printf("  wellFormed %d, root %s, URL %s\n", ctxt->wellFormed, xmlDocGetRootElement(doc)->name, doc->URL);
    xmlFreeParserCtxt(ctxt);
    printf("  the document outlives the context: last child %s\n", xmlDocGetRootElement(doc)->last->name);
    xmlFreeDoc(doc);

    ctxt = xmlCreateMemoryParserCtxt("<m>1</m>", 8);
    printf("xmlParseDocument %d, root %s\n", xmlParseDocument(ctxt), xmlDocGetRootElement(ctxt->myDoc)->name);
    xmlFreeDoc(ctxt->myDoc);
    xmlFreeParserCtxt(ctxt);
    ctxt = xmlCreateDocParserCtxt((const xmlChar *)"<m>");
    printf("xmlParseDocument broken %d, wellFormed %d, myDoc %p\n", xmlParseDocument(ctxt), ctxt->wellFormed,
           (void *)ctxt->myDoc);
    xmlFreeParserCtxt(ctxt);

    ctxt = xmlNewParserCtxt();
    /* Unlike the push parser, this call hands the tree to the caller and clears ctxt->myDoc.
       Dropping blanks makes v the first child instead of a space. */
    doc = xmlCtxtReadMemory(ctxt, "<k> <v/> </k>", 13, "k.xml", NULL, XML_PARSE_NOBLANKS);
    printf("xmlCtxtReadMemory without blanks: first child %s, context keeps no tree %d\n",
           xmlDocGetRootElement(doc)->children->name, ctxt->myDoc == 0);
    xmlFreeDoc(doc);
    doc = xmlCtxtReadDoc(ctxt, (const xmlChar *)"<k>", NULL, NULL, 0);
    printf("xmlCtxtReadDoc broken %p, context error set %d\n", (void *)doc, xmlCtxtGetLastError(ctxt) != 0);
    /* Resetting clears the error left by the broken read, which would otherwise still be reported
       by the context. */
    xmlCtxtReset(ctxt);
    printf("after reset: context error %p\n", (void *)xmlCtxtGetLastError(ctxt));
    xmlFreeParserCtxt(ctxt);

    xmlSetGenericErrorFunc("G", generic);
    xmlReadMemory("<p>", 3, NULL, NULL, 0);
    /* While a structured handler is set it takes the errors instead of the generic one, so the
       read of <q> adds nothing to generic_calls. Clearing it below lets <p2> reach the generic
       handler again. */
    xmlSetStructuredErrorFunc("S", global_structured);
    xmlReadMemory("<q>", 3, NULL, NULL, 0);
    xmlSetStructuredErrorFunc(NULL, NULL);
    xmlReadMemory("<p2>", 4, NULL, NULL, 0);
    xmlGenericErrorFunc none = NULL;
    initGenericErrorDefaultFunc(&none);
    printf("generic calls %d\n", generic_calls);

    xmlError copy;
    /* xmlCopyError frees strings the target already holds, so an uninitialised target would make
       it free garbage pointers. */
    memset(&copy, 0, sizeof copy);
    printf("xmlCopyError %d, code %d, message copied %d\n", xmlCopyError(xmlGetLastError(), &copy), copy.code,
           copy.message != xmlGetLastError()->message && !strcmp(copy.message, xmlGetLastError()->message));
    /* The copy owns duplicates of the strings; resetting frees them and zeroes the structure. */
    xmlResetError(&copy);
    printf("xmlResetError: code %d message %p\n", copy.code, (void *)copy.message);
    return 0;
}

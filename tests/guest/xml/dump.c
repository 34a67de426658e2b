/* The serialiser: documents into new strings, nodes into xmlBuffers and into output buffers with
 * the app's callbacks. One case per line (a dump's own newlines are shown as "|"). */
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <stdio.h>
#include <string.h>

/* Builds small trees by hand and turns them into text by three routes: whole documents into memory
   strings, nodes into an xmlBuffer, and nodes into an output buffer that hands its bytes to the
   callbacks here. Results are printed with the lengths or codes the library returned. The order in
   main matters, because nodes made for the early cases (a, b, e, t, cd) are dumped again through
   the output buffers, and the static counters carry over from one buffer to the next. */
#define S(x) ((const xmlChar *)(x))

/* Prints exactly size bytes rather than relying on a terminator, so a size of 0 or -1 shows an
   empty text. */
static void show(const char *label, const xmlChar *text, int size) {
  printf("%s (%d):", label, size);
  putchar(' ');
  for (int i = 0; i < size; i++) putchar(text[i] == '\n' ? '|' : text[i]);
  putchar('\n');
}

static void dump_doc(const char *label, xmlDocPtr doc, int format) {
  /* These starting values show up as (-1) with no text read if the call leaves them untouched. */
  xmlChar *text = NULL;
  int size = -1;
  xmlDocDumpFormatMemory(doc, &text, &size, format);
  show(label, text, size);
  xmlFree(text);
}

static void dump_node(const char *label, xmlNodePtr n, int level, int format) {
  xmlBufferPtr b = xmlBufferCreate();
  int n_written = xmlNodeDump(b, NULL, n, level, format);
  show(label, xmlBufferContent(b), n_written);
  xmlBufferFree(b);
}

static char collected[256];
static int collected_len, write_calls, close_calls;

/* Appends each chunk and terminates it, so collected is a printable string after the call. A
   non-NULL ctx makes it report failure, though only after the bytes are stored and the call is
   counted. */
static int collect(void *ctx, const char *buf, int len) {
  memcpy(collected + collected_len, buf, len);
  collected_len += len;
  collected[collected_len] = 0;
  write_calls++;
  return ctx ? -1 : len;
}

/* Adds 1 for the context collected and 100 for any other, so one close of each kind totals 101. */
static int closed(void *ctx) {
  close_calls += ctx == (void *)collected ? 1 : 100;
  return 0;
}

static xmlNodePtr elem(xmlNodePtr parent, const char *name) {
  xmlNodePtr n = xmlNewNode(NULL, S(name));
  if (parent) xmlAddChild(parent, n);
  return n;
}

int main(void) {
  /* Declarations */
  xmlDocPtr doc = xmlNewDoc(NULL);
  /* The version is set aside and put back, so that one dump sees NULL while later dumps and
     xmlFreeDoc still find the string. */
  const xmlChar *version = doc->version;
  doc->version = NULL;
  dump_doc("version 0, empty", doc, 0);
  doc->version = version;
  /* A heap copy is needed because xmlFreeDoc frees this field. */
  doc->encoding = xmlStrdup(S("UTF-8"));
  xmlNodePtr pi = xmlNewPI(S("style"), S("href=\"s\""));
  xmlAddChild((xmlNodePtr)doc, pi);
  xmlNodePtr comment = xmlNewText(S(" note "));
  /* Retyping comes before linking, since xmlAddChild may merge a text node into a text neighbour
     and free it. */
  comment->type = XML_COMMENT_NODE;
  xmlAddChild((xmlNodePtr)doc, comment);
  xmlNodePtr a = elem(NULL, "a");
  xmlDocSetRootElement(doc, a);
  xmlNodePtr b = elem(a, "b");
  xmlAddChild(b, xmlNewText(S("x")));
  elem(a, "c");
  dump_doc("encoding, top-level nodes", doc, 0);
  dump_doc("format", doc, 1);
  xmlChar *text = (xmlChar *)"unchanged";
  int size = 7;
  xmlDocDumpMemory(NULL, &text, &size);
  printf("NULL document: %p %d\n", (void *)text, size);
  xmlDocDumpMemory(doc, NULL, &size);
  printf("size only: %d\n", size);

  /* Elements, attributes, escapes */
  xmlNodePtr e = elem(NULL, "e");
  xmlNewProp(e, S("k"), S("\"\t\n&<>\r'"));
  xmlNewProp(e, S("empty"), NULL);
  dump_node("empty element, attribute escapes", e, 0, 0);
  xmlNodePtr t = xmlNewText(S("\"\t\n&<>\r'"));
  dump_node("text escapes", t, 0, 0);
  xmlNodePtr cd = xmlNewText(S("<&>"));
  cd->type = XML_CDATA_SECTION_NODE;
  dump_node("cdata", cd, 0, 0);
  xmlNodePtr bare_pi = xmlNewPI(S("go"), NULL);
  dump_node("pi without content", bare_pi, 0, 0);
  dump_node("attribute alone", (xmlNodePtr)e->properties, 0, 0);
  xmlNodePtr q = elem(NULL, "q");
  xmlNsPtr pns = xmlNewNs(q, S("urn:p?a=1&b=\"2\""), S("p"));
  xmlNewNs(q, S("urn:d"), NULL);
  xmlNewNs(q, NULL, S("z"));
  xmlSetNs(q, pns);
  xmlNewNsProp(q, pns, S("k"), S("v"));
  xmlAddChild(q, xmlNewNode(pns, S("in")));
  dump_node("namespaces", q, 0, 0);

  /* Format with mixed content */
  xmlNodePtr top = elem(NULL, "top");
  /* Text directly inside mixed means that added whitespace would change its content; inner shows
     what happens on the levels below it, and plain has only elements, for contrast. */
  xmlNodePtr mixed = elem(top, "mixed");
  xmlAddChild(mixed, xmlNewText(S("t")));
  xmlNodePtr inner = elem(mixed, "inner");
  elem(inner, "leaf");
  xmlNodePtr plain = elem(top, "plain");
  elem(plain, "leaf");
  dump_node("format, mixed", top, 0, 1);
  dump_node("level 2", top, 2, 1);
  dump_node("level -3", plain, -3, 1);
  dump_node("document node", (xmlNodePtr)doc, 0, 0);

  /* Buffer growth */
  xmlNodePtr big = xmlNewText(S("0123456789012345678901234567890123456789012345678901234567890123456789"
                                "012345678901234567890123456789"));
  xmlBufferPtr buf = xmlBufferCreate();
  printf("fresh buffer: size %u use %u content '%s' io same %d\n", buf->size, buf->use, buf->content,
         buf->contentIO == buf->content);
  xmlNodeDump(buf, NULL, xmlNewText(S("0123456789")), 0, 0);
  printf("after 10 bytes: size %u use %u\n", buf->size, xmlBufferLength(buf));
  xmlBufferFree(buf);
  buf = xmlBufferCreate();
  int n = xmlNodeDump(buf, NULL, big, 0, 0);
  printf("after %d bytes: size %u use %u\n", n, buf->size, xmlBufferLength(buf));
  /* The second dump appends, so 200 bytes are in use and offset 195 leaves the last five, 56789. */
  n = xmlNodeDump(buf, NULL, big, 0, 0);
  printf("after another %d: size %u use %u tail %s\n", n, buf->size, buf->use,
         (const char *)xmlBufferContent(buf) + 195);
  printf("NULL buffer or node: %d %d; content %p length %d\n", xmlNodeDump(NULL, NULL, big, 0, 0),
         xmlNodeDump(buf, NULL, NULL, 0, 0), (void *)xmlBufferContent(NULL), xmlBufferLength(NULL));
  xmlBufferFree(buf);
  xmlBufferFree(NULL);

  /* Output buffers */
  xmlOutputBufferPtr out = xmlOutputBufferCreateIO(collect, closed, NULL, NULL);
  xmlNodeDumpOutput(out, NULL, b, 0, 0, NULL);
  xmlNodeDumpOutput(out, NULL, (xmlNodePtr)e->properties->next, 0, 0, "UTF-8");
  printf("pending until flush: %d calls\n", write_calls);
  /* The flush runs in its own statement, so the counters and the text are read after the callback
     has changed them. */
  int flushed = xmlOutputBufferFlush(out);
  printf("flush: %d calls %d written %d text %s\n", flushed, write_calls, out->written, collected);
  printf("flush with nothing pending: %d\n", xmlOutputBufferFlush(out));
  xmlNodeDumpOutput(out, NULL, t, 0, 0, "utf8");
  xmlNodeDumpOutput(out, NULL, NULL, 0, 0, "Utf-8");
  printf("close: %d close calls %d\n", xmlOutputBufferClose(out), close_calls);
  printf("unknown buffer: flush %d close %d\n", xmlOutputBufferFlush(out), xmlOutputBufferClose(out));
  collected_len = 0;
  /* Passing collected as the context makes every write fail and lets closed count 1 instead of
     100. */
  out = xmlOutputBufferCreateIO(collect, closed, collected, NULL);
  xmlNodeDumpOutput(out, NULL, cd, 0, 0, NULL);
  printf("failing write: flush %d error %d\n", xmlOutputBufferFlush(out), out->error);
  printf("failing write: close %d close calls %d\n", xmlOutputBufferClose(out), close_calls);
  out = xmlOutputBufferCreateIO(NULL, NULL, NULL, NULL);
  xmlNodeDumpOutput(out, NULL, a, 0, 1, NULL);
  printf("no write callback: flush %d close %d\n", xmlOutputBufferFlush(out), xmlOutputBufferClose(out));
  /* This buffer is closed with its bytes still pending, so the close has to deal with them itself. */
  out = xmlOutputBufferCreateIO(NULL, NULL, NULL, NULL);
  xmlNodeDumpOutput(out, NULL, a, 0, 1, NULL);
  printf("no write callback, closed at once: %d\n", xmlOutputBufferClose(out));
  xmlFreeDoc(doc);
  return 0;
}

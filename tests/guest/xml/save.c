/* The save module, output buffers, entity escaping, DTDs and character encodings from guest
 * code. One line per case; serialised text is shown with its line breaks as "|". */
#include <libxml/encoding.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlmemory.h>
#include <libxml/xmlsave.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Serialises one small document through libxml2's save contexts, output buffers, memory dumps and
   files, then tries entity escaping, DTD subsets and character encoding handlers. The document is
   parsed once in main and shared by the sections, which change it as they go: an encoding is set,
   then subsets and reference nodes are added. Their order therefore affects the output. Results
   mostly go through a helper that puts multi-line text on a single line. */
#define S(x) ((const xmlChar *)(x))

static void show(const char *label, const char *text) {
  printf("%s: ", label);
  /* For a NULL text the loop body never runs, and the marker is printed below instead. */
  for (const char *p = text; p && *p; p++) putchar(*p == '\n' ? '|' : *p);
  printf("%s\n", text ? "" : "(null)");
}

/* Takes over text, which must come from the library's allocator. */
static void show_free(const char *label, xmlChar *text) {
  show(label, (const char *)text);
  xmlFree(text);
}

static xmlDocPtr small_doc(void) {
  /* There is no whitespace between the elements, so the children of r are exactly b, e and c; a
     later step reaches c by counting siblings. */
  const char *xml = "<r a=\"1\"><b>t</b><e/><c><d/></c></r>";
  return xmlReadMemory(xml, (int)strlen(xml), "small.xml", NULL, 0);
}

/* Counts what the app's write callback receives. */
static char io_seen[512];
/* The data has no terminator, so len bounds the append. Returning len reports all of it as
   written; a negative value would mean failure. */
static int io_write(void *ctx, const char *buf, int len) {
  (void)ctx;
  strncat(io_seen, buf, (size_t)len);
  return len;
}
static int io_closed;
static int io_close(void *ctx) {
  (void)ctx;
  io_closed++;
  return 0;
}

/* An escaping function of the app's: every 'a' becomes "[a]". */
static int bracket_a(unsigned char *out, int *outlen, const unsigned char *in, int *inlen) {
  /* On entry outlen is the room in out and inlen the bytes available; on return they hold the
     bytes written and read, so a caller can go on with the rest. For banana, 6 bytes in become 12
     out. */
  int o = 0, i = 0;
  /* Room for the longest replacement is required before each byte, even a plain one, so the copy
     below cannot run past the buffer. */
  while (i < *inlen && o + 3 <= *outlen) {
    if (in[i] == 'a') {
      memcpy(out + o, "[a]", 3);
      o += 3;
    } else {
      out[o++] = in[i];
    }
    i++;
  }
  *outlen = o;
  *inlen = i;
  return o;
}

int main(void) {
  xmlDocPtr doc = small_doc();

  printf("-- save module\n");
  static const struct {
    const char *label;
    int options;
    const char *encoding;
  } saves[] = {
      {"plain", 0, NULL},
      {"format", XML_SAVE_FORMAT, NULL},
      {"no declaration", XML_SAVE_NO_DECL, NULL},
      {"no empty tags", XML_SAVE_NO_EMPTY, NULL},
      {"utf-8 named", XML_SAVE_FORMAT | XML_SAVE_NO_EMPTY, "UTF-8"},
  };
  for (unsigned i = 0; i < sizeof saves / sizeof *saves; i++) {
    xmlBufferPtr buf = xmlBufferCreate();
    /* The save context writes into buf but does not own it, so buf is freed separately. */
    xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(buf, saves[i].encoding, saves[i].options);
    long r = xmlSaveDoc(ctxt, doc);
    /* Closing flushes what is still pending and frees the context, so the buffer is only read
       afterwards. */
    int closed = xmlSaveClose(ctxt);
    char label[64];
    snprintf(label, sizeof label, "%s (%ld, %d)", saves[i].label, r, closed);
    show(label, (const char *)xmlBufferContent(buf));
    xmlBufferFree(buf);
  }
  {
    /* Latin-1: the declaration names it, é is one byte, € (not in Latin-1) a character reference. */
    const char *xml = "<r>caf\xc3\xa9 \xe2\x82\xac</r>";
    xmlDocPtr wide = xmlReadMemory(xml, (int)strlen(xml), NULL, NULL, 0);
    xmlBufferPtr buf = xmlBufferCreate();
    xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(buf, "ISO-8859-1", 0);
    xmlSaveDoc(ctxt, wide);
    xmlSaveClose(ctxt);
    const unsigned char *t = xmlBufferContent(buf);
    /* Looks for é as the single byte E9. It is printed as hex because that byte alone is not valid
       UTF-8. */
    const char *e9 = strchr((const char *)t, 0xE9);
    /* The 43 characters are the XML declaration without its line break. The rest, with € as
       &#8364;, ends in a line break of its own, so the format adds none. */
    printf("latin-1 (%d bytes): %.43s| caf\\x%02x%s", xmlBufferLength(buf), (const char *)t, e9 ? (unsigned char)*e9 : 0,
           e9 ? e9 + 1 : "");
    xmlBufferFree(buf);
    printf("EBCDIC refused: %p\n", (void *)xmlSaveToBuffer(xmlBufferCreate(), "EBCDIC", 0));
    xmlChar *mem;
    int size;
    /* UTF-16 text is full of zero bytes, so only size tells where it ends; it is also what the
       read back relies on. */
    xmlDocDumpMemoryEnc(wide, &mem, &size, "UTF-16");
    printf("dump utf-16: %d bytes, starts %02x %02x %02x %02x", size, mem[0], mem[1], mem[2], mem[3]);
    xmlDocPtr back = xmlReadMemory((const char *)mem, size, NULL, NULL, 0);
    printf(", read back: %s, encoding %s\n", (const char *)xmlNodeGetContent(xmlDocGetRootElement(back)),
           (const char *)back->encoding);
    /* The pointer is reused for the next dump, so the first block has to go now. */
    xmlFree(mem);
    /* ASCII can hold neither é nor €, so both come out as character references. */
    xmlDocDumpMemoryEnc(wide, &mem, &size, "ASCII");
    show("dump ascii", (const char *)mem);
    xmlFree(mem);
    xmlFreeDoc(back);
    xmlFreeDoc(wide);
  }
  {
    xmlBufferPtr buf = xmlBufferCreate();
    xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(buf, NULL, XML_SAVE_FORMAT);
    /* Two steps along from b, past e, is c, so only that subtree is written. */
    xmlSaveTree(ctxt, xmlDocGetRootElement(doc)->children->next->next);
    /* Flushing moves the text into buf while the context stays open, so it can be read before the
       close. */
    printf("tree flush %d: ", xmlSaveFlush(ctxt));
    show("", (const char *)xmlBufferContent(buf));
    xmlSaveClose(ctxt);
    xmlBufferFree(buf);
  }
  {
    xmlSaveCtxtPtr ctxt = xmlSaveToIO(io_write, io_close, NULL, NULL, XML_SAVE_NO_DECL);
    xmlSaveDoc(ctxt, doc);
    /* The save context gathers output before calling io_write, so a document this small may not
       show up until the close below. */
    printf("io before close: '%s'; ", io_seen);
    xmlSaveClose(ctxt);
    printf("closed %d, ", io_closed);
    show("got", io_seen);
  }

  printf("-- output buffers\n");
  {
    xmlBufferPtr target = xmlBufferCreate();
    /* The output buffer collects text and passes it to target when closed. Closing frees the
       output buffer but leaves target to the caller. */
    xmlOutputBufferPtr out = xmlOutputBufferCreateBuffer(target, NULL);
    printf("write %d, string %d, ", xmlOutputBufferWrite(out, 3, "abcdef"), xmlOutputBufferWriteString(out, "<x>"));
    /* A NULL function selects the library's own escaping; the next call passes bracket_a in its
       place. */
    printf("escape %d, ", xmlOutputBufferWriteEscape(out, S("a<b&c>\r"), NULL));
    printf("app escape %d, ", xmlOutputBufferWriteEscape(out, S("banana"), bracket_a));
    printf("pending in target %d, ", xmlBufferLength(target));
    printf("close %d: ", xmlOutputBufferClose(out));
    show("", (const char *)xmlBufferContent(target));
    xmlBufferFree(target);
  }
  {
    /* With no callbacks and no target, the text simply stays in the output buffer, and it has to
       be read before the close frees it. */
    xmlOutputBufferPtr out = xmlAllocOutputBuffer(NULL);
    xmlNodeDumpOutput(out, doc, xmlDocGetRootElement(doc)->children, 0, 0, NULL);
    xmlOutputBufferFlush(out);
    show("own buffer", (const char *)xmlBufferContent((xmlBufferPtr)out->buffer));
    xmlOutputBufferClose(out);
  }
  {
    xmlBufferPtr target = xmlBufferCreate();
    /* This call closes the output buffer it is given, so there is no close here. With no encoder
       in between, the returned byte count should equal what landed in target. */
    int n = xmlSaveFormatFileTo(xmlOutputBufferCreateBuffer(target, NULL), doc, NULL, 1);
    printf("save to buffer: %d bytes, matches length %d\n", n, n == xmlBufferLength(target));
    xmlBufferFree(target);
  }
  {
    char path[256], other[256];
    snprintf(path, sizeof path, "%s/Documents/saved.xml", getenv("HOME"));
    /* Lies in the same directory as the file just saved, so the encoding name is what should make
       that call fail. */
    snprintf(other, sizeof other, "%s/Documents/y.xml", getenv("HOME"));
    int n = xmlSaveFileEnc(path, doc, "UTF-8");
    xmlDocPtr back = xmlReadFile(path, NULL, 0);
    printf("file: %d bytes, read back root %s, encoding %s\n", n, (const char *)xmlDocGetRootElement(back)->name,
           (const char *)back->encoding);
    xmlFreeDoc(back);
    printf("outside the sandbox: %d, bad encoding %d\n", xmlSaveFileEnc("/etc/x.xml", doc, NULL),
           xmlSaveFileEnc(other, doc, "EBCDIC"));
  }
  {
    xmlChar *mem;
    int size;
    xmlDocDumpFormatMemoryEnc(doc, &mem, &size, "utf-8", 0);
    show("dump with encoding", (const char *)mem);
    xmlFree(mem);
  }

  printf("-- entities\n");
  show_free("reentrant", xmlEncodeEntitiesReentrant(NULL, S("<&>\"'")));
  /* With no document there is no known encoding, so the non-ASCII characters become numeric
     references. */
  show_free("reentrant non-ascii", xmlEncodeEntitiesReentrant(NULL, S("caf\xc3\xa9 \xe2\x82\xac\r")));
  /* The document frees its encoding string, so it needs a heap copy. Once set, é passes through
     unescaped, and later dumps declare UTF-8. */
  doc->encoding = xmlStrdup(S("UTF-8"));
  show_free("with a document encoding", xmlEncodeEntitiesReentrant(doc, S("caf\xc3\xa9")));
  /* Also escapes the double quote and the carriage return, while the line feed is kept. */
  show_free("special chars", xmlEncodeSpecialChars(NULL, S("<&>\"'\r\n")));
  /* XML predefines five entities; nbsp comes from HTML, so its lookup returns NULL. The loop bound
     below has to match this list. */
  static const char *predefined[] = {"lt", "gt", "amp", "apos", "quot", "nbsp"};
  for (unsigned i = 0; i < 6; i++) {
    xmlEntityPtr e = xmlGetPredefinedEntity(S(predefined[i]));
    printf("predefined %s: %s", predefined[i], e ? (const char *)e->content : "none");
    if (e) printf(" (type %d, etype %d, length %d)", e->type, e->etype, e->length);
    printf("\n");
  }
  /* Entities live in the internal subset, and the document has none yet, so this returns NULL. It
     has to run before the subset is created. */
  printf("entity without a subset: %p\n", (void *)xmlAddDocEntity(doc, S("me"), 1, NULL, NULL, S("x")));

  printf("-- DTD\n");
  /* A document holds one internal subset, so the second attempt in the print returns NULL and
     leaves this one in place. */
  xmlDtdPtr dtd = xmlCreateIntSubset(doc, S("r"), NULL, S("r.dtd"));
  printf("subset: %s %s, get %d, second %p\n", (const char *)dtd->name, (const char *)dtd->SystemID,
         xmlGetIntSubset(doc) == dtd, (void *)xmlCreateIntSubset(doc, S("r"), NULL, NULL));
  xmlEntityPtr me = xmlAddDocEntity(doc, S("me"), XML_INTERNAL_GENERAL_ENTITY, NULL, NULL, S("Mister \"E\""));
  xmlAddDocEntity(doc, S("logo"), XML_EXTERNAL_GENERAL_PARSED_ENTITY, S("-//X//Logo"), S("logo.xml"), NULL);
  /* Adding a name again returns NULL and keeps the first definition. The lookup of lt works
     although it was never declared, because predefined entities are the fallback. */
  printf("entity: %s = %s, again %p, found %d, predefined through the doc %s\n", (const char *)me->name,
         (const char *)me->content, (void *)xmlAddDocEntity(doc, S("me"), 1, NULL, NULL, S("y")),
         xmlGetDocEntity(doc, S("me")) == me, (const char *)xmlGetDocEntity(doc, S("lt"))->content);
  /* The & and ; are stripped, giving the name me, and the content is taken from the entity, which
     must already be declared. */
  xmlNodePtr ref = xmlNewReference(doc, S("&me;"));
  xmlNodePtr charref = xmlNewCharRef(doc, S("&#65;"));
  printf("reference: type %d name %s content %s; char ref name %s\n", ref->type, (const char *)ref->name,
         (const char *)ref->content, (const char *)charref->name);
  /* The tree now owns both nodes, so they are released with the document. */
  xmlAddChild(xmlDocGetRootElement(doc), ref);
  xmlAddChild(xmlDocGetRootElement(doc), charref);
  {
    xmlChar *mem;
    int size;
    xmlDocDumpMemory(doc, &mem, &size);
    show("with the subset", (const char *)mem);
    xmlFree(mem);
  }
  /* The external subset has its own slot, apart from the internal one, and likewise accepts only
     one DTD. */
  xmlDtdPtr ext = xmlNewDtd(doc, S("r"), S("-//X//R"), S("http://x/r.dtd"));
  printf("external subset: %d, second %p\n", doc->extSubset == ext, (void *)xmlNewDtd(doc, S("r"), NULL, NULL));
  xmlFreeDtd(dtd);
  printf("freed: subset %p, get %p\n", (void *)doc->intSubset, (void *)xmlGetIntSubset(doc));
  dtd = xmlCreateIntSubset(doc, S("r"), NULL, NULL);
  /* Unlinking detaches the subset from the document, which makes the caller responsible for
     freeing it. */
  xmlUnlinkNode((xmlNodePtr)dtd);
  printf("unlinked: subset %p\n", (void *)doc->intSubset);
  xmlFreeDtd(dtd);

  printf("-- encodings\n");
  /* Lengths are stored because several samples contain zero bytes. The last one is too short to
     recognise. */
  static const struct {
    const char *label;
    const char *bytes;
    int len;
  } detect[] = {
      {"utf-8 bom", "\xef\xbb\xbf<", 4},   {"utf-16le bom", "\xff\xfe<\0", 4}, {"utf-16be bom", "\xfe\xff\0<", 4},
      {"utf-16le", "<\0?\0", 4},           {"ucs-4be", "\0\0\0<", 4},          {"declaration", "<?xm", 4},
      {"ebcdic", "\x4c\x6f\xa7\x94", 4},   {"plain", "<r/>", 4},                {"too short", "<", 1},
  };
  for (unsigned i = 0; i < sizeof detect / sizeof *detect; i++)
    printf("detect %s: %d\n", detect[i].label, xmlDetectCharEncoding((const unsigned char *)detect[i].bytes, detect[i].len));
  /* Names are matched without regard to case, and aliases such as utf8 are accepted. An unknown
     name gives an encoding without a name, printed as none. */
  static const char *names[] = {"UTF-8", "utf8", "UTF-16", "iso-8859-1", "ISO-LATIN-1", "Shift_JIS", "klingon"};
  for (unsigned i = 0; i < sizeof names / sizeof *names; i++) {
    xmlCharEncoding e = xmlParseCharEncoding(names[i]);
    printf("name %s: %d (%s)\n", names[i], e, xmlGetCharEncodingName(e) ? xmlGetCharEncodingName(e) : "none");
  }
  xmlCharEncodingHandlerPtr utf8 = xmlFindCharEncodingHandler("utf-8");
  xmlCharEncodingHandlerPtr latin1 = xmlFindCharEncodingHandler("ISO-8859-1");
  printf("handler: %s; latin-1 %s; by number utf-8 %p, latin-1 the same %d, EBCDIC %p\n", utf8 ? utf8->name : "none",
         latin1 ? latin1->name : "none", (void *)xmlGetCharEncodingHandler(XML_CHAR_ENCODING_UTF8),
         xmlGetCharEncodingHandler(XML_CHAR_ENCODING_8859_1) == latin1, (void *)xmlFindCharEncodingHandler("EBCDIC"));
  {
    unsigned char out[4];
    /* With six bytes offered and room for four, the handler copies four and reports four in both
       lengths. The output has no terminator, hence the bounded print. */
    int outlen = 4, inlen = 6;
    int n = utf8->output(out, &outlen, (const unsigned char *)"abcdef", &inlen);
    printf("handler copy: %d (%d of %d) %.4s\n", n, outlen, inlen, out);
    xmlBufferPtr target = xmlBufferCreate();
    xmlOutputBufferPtr o = xmlOutputBufferCreateBuffer(target, utf8);
    xmlOutputBufferWriteString(o, "ok");
    xmlOutputBufferClose(o);
    show("through the utf-8 encoder", (const char *)xmlBufferContent(target));
    xmlBufferFree(target);
  }
  {
    /* The other handlers: a conversion out of UTF-8 and back, stopping (-2) before a character the
       encoding lacks; "UTF-16" opens with its byte-order mark; a buffer writing through one. */
    static const char *hnames[] = {"ISO-8859-1", "UTF-16LE", "UTF-16BE", "ASCII", "UTF-16"};
    for (unsigned i = 0; i < sizeof hnames / sizeof *hnames; i++) {
      xmlCharEncodingHandlerPtr h = xmlFindCharEncodingHandler(hnames[i]);
      unsigned char out[16], back[16];
      /* The input is 1 + 2 + 3 = 6 bytes. ISO-8859-1 stops before €, having read 3 bytes and
         written 2; ASCII stops before é after a single byte. */
      int outlen = sizeof out, inlen = 6;
      int n = h->output(out, &outlen, (const unsigned char *)"a\xc3\xa9\xe2\x82\xac", &inlen);
      printf("%s: %s out %d (%d read):", hnames[i], h->name, n, inlen);
      for (int k = 0; k < outlen; k++) printf(" %02x", out[k]);
      /* Only the bytes just produced are converted back, so a partial conversion returns the part
         that was encoded. */
      int backlen = sizeof back, in2 = outlen;
      int m = h->input(back, &backlen, out, &in2);
      printf("; in %d (%d read) %.*s\n", m, in2, backlen, (const char *)back);
    }
    xmlCharEncodingHandlerPtr u16 = xmlFindCharEncodingHandler("UTF-16");
    unsigned char mark[4];
    int marklen = 4, none = 0;
    /* Called without input, the encoder emits just its opening mark. */
    int n = u16->output(mark, &marklen, NULL, &none);
    printf("UTF-16 opening: %d bytes %02x %02x\n", n, mark[0], mark[1]);
    xmlBufferPtr target = xmlBufferCreate();
    /* Unlike the bare handler, an output buffer does not stop at € but writes a character
       reference for it. In the print below, byte 3 is é, shown as hex. */
    xmlOutputBufferPtr o = xmlOutputBufferCreateBuffer(target, latin1);
    xmlOutputBufferWriteString(o, "caf\xc3\xa9 \xe2\x82\xac");
    xmlOutputBufferClose(o);
    const char *t = (const char *)xmlBufferContent(target);
    printf("through the latin-1 encoder: %.3s\\x%02x%s\n", t, (unsigned char)t[3], t + 4);
    xmlBufferFree(target);
  }

  /* Also releases the external subset and the reference nodes added above. */
  xmlFreeDoc(doc);
  printf("done\n");
  return 0;
}

// gzip headers of the app's own (deflateSetHeader, inflateGetHeader) and inflateBack with the
// app's input and output functions, as zlib 1.2.5 documents them; one line per case.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

// Checks two parts of zlib against one generated text, which fill_text has to build before
// anything else runs. The gzip part compresses the text with a header filled in by the caller,
// then inflates it and prints the header fields that come back. The inflateBack part keeps one raw
// deflate stream at a time in raw; back_case decodes it, with feed supplying the input and take
// collecting the output in back for comparison with the text.
static unsigned char text[70000];

static void fill_text(void) {
  // The phrase has 20 characters and its letters move up by one every 4000 bytes: byte 0 is 't',
  // byte 4000 is 'u'.
  for (size_t i = 0; i < sizeof text; i++) text[i] = (unsigned char)("the quick brown fox "[i % 20] + (i / 4000));
}

// Compresses n bytes of text in one finishing call (out_step 0) or with out_step bytes of room
// per call; the stream's length.
static size_t deflate_with(z_stream *s, unsigned char *out, size_t room, size_t n, size_t out_step) {
  s->next_in = text;
  s->avail_in = (uInt)n;
  s->next_out = out;
  int z;
  do {
    // Only the room is renewed between calls; next_in, avail_in and next_out carry on where
    // deflate left them. With out_step 1 the loop's total_out test stops at the end of out.
    s->avail_out = (uInt)(out_step ? out_step : room - s->total_out);
    z = deflate(s, Z_FINISH);
  } while (z == Z_OK && s->total_out < room);
  return z == Z_STREAM_END ? s->total_out : 0;
}

static void gzip_headers(void) {
  static unsigned char out[8000], back[8000];
  unsigned char extra_in[4] = {'X', 'Y', 1, 2};
  // The second pass gives deflate one byte of room per call, so it has to resume in the middle of
  // the header fields.
  for (int step = 0; step < 2; step++) {
    z_stream s;
    memset(&s, 0, sizeof s);
    deflateInit2(&s, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    gz_header h;
    memset(&h, 0, sizeof h);
    h.text = 1;
    h.time = 1234567890;
    h.os = 3;
    h.extra = extra_in;
    h.extra_len = 4;
    h.name = (Bytef *)"hello.txt";
    h.comment = (Bytef *)"a comment";
    h.hcrc = 1;
    // The stream keeps a pointer to h, so h and the strings it points to must stay alive until the
    // header has been written.
    int set = deflateSetHeader(&s, &h);
    size_t n = deflate_with(&s, out, sizeof out, 3000, step ? 1 : 0);
    deflateEnd(&s);
    // The flag byte has one bit per field: text 1, hcrc 2, extra 4, name 8, comment 16, so all
    // five give 1f.
    printf("deflateSetHeader %d %s output %s flags %02x xfl %d os %d\n", set, step ? "byte by byte" : "at once",
           n ? "ends" : "fails", out[3], out[8], out[9]);
    // Read back into buffers: a comment longer than its buffer is cut (without terminator).
    unsigned char extra[16], name[32], comment[8];
    // Eight bytes hold only "a commen", so the buffer ends up full and the later %.8s keeps printf
    // inside it.
    memset(comment, '#', sizeof comment);
    gz_header r;
    memset(&r, 0, sizeof r);
    r.extra = extra;
    r.extra_max = sizeof extra;
    r.name = name;
    r.name_max = sizeof name;
    r.comment = comment;
    r.comm_max = sizeof comment;
    r.done = 7;
    memset(&s, 0, sizeof s);
    inflateInit2(&s, 31);
    int get = inflateGetHeader(&s, &r);
    printf("inflateGetHeader %d done before %d\n", get, r.done);
    s.next_in = out;
    // Fewer than the ten fixed header bytes, so done must still be 0; the 7 set above shows that
    // inflateGetHeader cleared it.
    s.avail_in = 5;
    s.next_out = back;
    s.avail_out = sizeof back;
    inflate(&s, Z_NO_FLUSH);
    printf("after 5 bytes done %d\n", r.done);
    s.avail_in = (uInt)(n - 5);
    int z = inflate(&s, Z_FINISH);
    printf("inflate %d same %d done %d text %d time %lu xflags %d os %d hcrc %d\n", z,
           s.total_out == 3000 && memcmp(back, text, 3000) == 0, r.done, r.text, r.time, r.xflags, r.os, r.hcrc);
    printf("extra_len %u extra %c%c%d%d name \"%s\" comment \"%.8s\"\n", r.extra_len, extra[0], extra[1], extra[2],
           extra[3], name, comment);
    inflateEnd(&s);
  }

  // A plain gzip stream: the fields it lacks clear their pointers.
  z_stream s;
  memset(&s, 0, sizeof s);
  deflateInit2(&s, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  size_t n = deflate_with(&s, out, sizeof out, 100, 0);
  deflateEnd(&s);
  unsigned char name[8];
  gz_header r;
  memset(&r, 0, sizeof r);
  r.name = name;
  r.name_max = sizeof name;
  r.extra = name;
  memset(&s, 0, sizeof s);
  // 47 is 15 plus 32: inflate detects zlib or gzip by itself.
  inflateInit2(&s, 47);
  inflateGetHeader(&s, &r);
  s.next_in = out;
  s.avail_in = (uInt)n;
  s.next_out = back;
  s.avail_out = sizeof back;
  int z = inflate(&s, Z_FINISH);
  printf("plain gzip %d done %d name %s extra %s hcrc %d\n", z, r.done, r.name ? "kept" : "cleared",
         r.extra ? "kept" : "cleared", r.hcrc);
  inflateEnd(&s);

  // zlib data under automatic detection: done -1; the calls refuse streams without gzip.
  memset(&s, 0, sizeof s);
  deflateInit(&s, 6);
  printf("deflateSetHeader on zlib %d\n", deflateSetHeader(&s, &r));
  n = deflate_with(&s, out, sizeof out, 100, 0);
  deflateEnd(&s);
  memset(&r, 0, sizeof r);
  memset(&s, 0, sizeof s);
  inflateInit2(&s, 47);
  inflateGetHeader(&s, &r);
  s.next_in = out;
  s.avail_in = (uInt)n;
  s.next_out = back;
  s.avail_out = sizeof back;
  z = inflate(&s, Z_FINISH);
  printf("zlib data automatic %d done %d\n", z, r.done);
  inflateEnd(&s);
  memset(&s, 0, sizeof s);
  inflateInit(&s);
  printf("inflateGetHeader on zlib %d\n", inflateGetHeader(&s, &r));
  inflateEnd(&s);
}

// ---- inflateBack ----

struct Source {
  const unsigned char *data;
  size_t size, at, chunk;
  int calls;
};
static unsigned feed(void *desc, unsigned char **buf) {
  struct Source *src = desc;
  src->calls++;
  // The smaller of what is left and chunk. At the end it is 0, which inflateBack takes as the end
  // of input: Z_BUF_ERROR with next_in null.
  size_t n = src->size - src->at < src->chunk ? src->size - src->at : src->chunk;
  *buf = (unsigned char *)src->data + src->at;
  src->at += n;
  return (unsigned)n;
}
struct Sink {
  unsigned char *data;
  size_t size, limit;
  int calls;
  unsigned first, last;
};
static int take(void *desc, unsigned char *buf, unsigned len) {
  struct Sink *sink = desc;
  if (sink->calls == 0) sink->first = len;
  sink->last = len;
  sink->calls++;
  // Refuses the whole piece, and the nonzero return stops inflateBack. With limit 1000 and a
  // 512-byte window the first 512 bytes are kept; the next 512 would make 1024.
  if (sink->size + len > sink->limit) return 1;
  memcpy(sink->data + sink->size, buf, len);
  sink->size += len;
  return 0;
}

static unsigned char raw[80000], back[80000];

static size_t raw_deflate(int level, int window_bits, int strategy, size_t n) {
  z_stream s;
  memset(&s, 0, sizeof s);
  // Negative bits leave out header and trailer, since inflateBack decodes only raw deflate data.
  deflateInit2(&s, level, Z_DEFLATED, -window_bits, 8, strategy);
  size_t made = deflate_with(&s, raw, sizeof raw, n, 0);
  deflateEnd(&s);
  return made;
}

static void back_case(const char *name, size_t stream_len, size_t n, int window_bits, size_t chunk,
                      size_t first_bytes, size_t limit) {
  static unsigned char window[1 << 15];
  z_stream s;
  memset(&s, 0, sizeof s);
  int init = inflateBackInit(&s, window_bits, window);
  // The first first_bytes bytes go in through next_in, so feed starts after them; otherwise they
  // would be decoded twice.
  struct Source src = {raw, stream_len, first_bytes, chunk, 0};
  struct Sink sink = {back, 0, limit, 0, 0, 0};
  s.next_in = first_bytes ? raw : Z_NULL;
  s.avail_in = (uInt)first_bytes;
  int z = inflateBack(&s, feed, &src, take, &sink);
  // Where the decoder stops in the input when the output is refused is its own affair.
  char left[16];
  // Z_BUF_ERROR has two causes: next_in is null when feed ran dry and set when take refused.
  if (z == Z_BUF_ERROR && s.next_in) snprintf(left, sizeof left, "%s", s.avail_in ? "some" : "none");
  else snprintf(left, sizeof left, "%u", s.avail_in);
  printf("inflateBack %s init %d -> %d in calls %d out calls %d first %u last %u bytes %zu same %d next_in %s "
         "avail_in %s\n",
         name, init, z, src.calls, sink.calls, sink.first, sink.last, sink.size,
         sink.size == n && memcmp(back, text, n) == 0, s.next_in ? "set" : "null", left);
  printf("inflateBackEnd %d\n", inflateBackEnd(&s));
}

static void inflate_back(void) {
  size_t stored = raw_deflate(0, 15, Z_DEFAULT_STRATEGY, 70000);
  // Bit 0 marks the last block and bits 1 and 2 hold the type: a first byte of 0x07 gives 7 >> 1 &
  // 3 = 3.
  printf("stored stream %zu bytes block type %d\n", stored, raw[0] >> 1 & 3);
  back_case("stored", stored, 70000, 15, 20000, 0, sizeof back);
  size_t fixed = raw_deflate(6, 9, Z_FIXED, 3000);
  printf("fixed stream block type %d\n", raw[0] >> 1 & 3);
  back_case("fixed window 512", fixed, 3000, 9, 7, 10, sizeof back);
  back_case("fixed one call", fixed, 3000, 15, 100000, 0, sizeof back);
  back_case("input ends early", fixed - 20, 3000, 15, 100, 0, sizeof back);
  back_case("output refused", fixed, 3000, 9, 100000, 0, 1000);
  // A stream with trailing bytes leaves them in the z_stream.
  raw[fixed] = 0xAA;
  raw[fixed + 1] = 0xBB;
  back_case("trailing bytes", fixed + 2, 3000, 15, 100000, 0, sizeof back);
  // Spoils the stream in raw, so this case has to follow the others that use it.
  raw[0] = 0x07;  // block type 3: invalid
  back_case("bad block type", fixed, 3000, 15, 100000, 0, sizeof back);
  z_stream s;
  static unsigned char window[1 << 15];
  memset(&s, 0, sizeof s);
  printf("inflateBackInit bits 7 %d no window %d\n", inflateBackInit(&s, 7, window), inflateBackInit(&s, 15, NULL));
  // s was zeroed and the failed inits gave it no state, so the call is refused before feed or take
  // could touch their null desc.
  printf("inflateBack without init %d\n", inflateBack(&s, feed, NULL, take, NULL));
}

int main(void) {
  fill_text();
  gzip_headers();
  inflate_back();
  return 0;
}

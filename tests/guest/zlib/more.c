// The rest of the zlib interface from guest code: the checksum combinations, the texts and flags,
// the bounds, changing parameters mid-stream, dictionaries, copies of streams, the resets with a
// new window, priming, syncing, and the gzip files' buffer, parameters, pushed-back characters,
// offsets and formatted writes. Results as zlib 1.2.5 documents them; one line per case.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

// Goes through zlib calls beyond plain compressing and inflating, one function per topic, and
// prints return codes and comparisons. The topics are independent and set up their own streams,
// but several compress the shared text, so fill_text has to run first. Most make a stream, change
// it part way (new level, dictionary, copy, reset, sync), then inflate it and compare with the
// text. gzip_files does the same through a file under HOME, written first and then reopened for
// reading.
static unsigned char text[4000];

static void fill_text(void) {
  for (size_t i = 0; i < sizeof text; i++) text[i] = (unsigned char)("the quick brown fox "[i % 20] + (i / 400));
}

// Inflates all of in (format by windowBits) into out; the code of the last call and the length.
static int inflate_all(int window_bits, const unsigned char *in, size_t n, unsigned char *out, size_t room,
                       size_t *made) {
  z_stream s;
  memset(&s, 0, sizeof s);
  inflateInit2(&s, window_bits);
  s.next_in = in;
  s.avail_in = (uInt)n;
  s.next_out = out;
  s.avail_out = (uInt)room;
  // A single Z_FINISH call, so room must hold the whole output; otherwise the code is not
  // Z_STREAM_END and made is only the part that fit.
  int z = inflate(&s, Z_FINISH);
  *made = s.total_out;
  inflateEnd(&s);
  return z;
}

static void checksums(void) {
  const unsigned char *a = (const unsigned char *)"hello ", *b = (const unsigned char *)"world";
  uLong crc_ab = crc32(crc32(0, a, 6), b, 5);
  uLong adler_ab = adler32(adler32(1, a, 6), b, 5);
  // Checksums of two parts, each computed from its own start value (0 for crc32, 1 for adler32),
  // join into that of the whole; only the second part's length, 5, is needed.
  printf("crc32 hello world %08lx combine %08lx combine64 %08lx\n", crc_ab,
         crc32_combine(crc32(0, a, 6), crc32(0, b, 5), 5), crc32_combine64(crc32(0, a, 6), crc32(0, b, 5), 5));
  printf("adler32 hello world %08lx combine %08lx combine64 %08lx\n", adler_ab,
         adler32_combine(adler32(1, a, 6), adler32(1, b, 5), 5),
         adler32_combine64(adler32(1, a, 6), adler32(1, b, 5), 5));
  printf("crc32 combine with nothing %08lx\n", crc32_combine(crc_ab, 0, 0));
  for (int code = 2; code >= -6; code--) printf("zError %d \"%s\"\n", code, zError(code));
  printf("zError 7 \"%s\"\n", zError(7));
  printf("compile flags type sizes %02lx\n", zlibCompileFlags() & 0xff);
}

static void bounds(void) {
  z_stream s;
  const int bits[] = {15, -15, 31};
  const char *names[] = {"zlib", "raw", "gzip"};
  for (int i = 0; i < 3; i++) {
    memset(&s, 0, sizeof s);
    deflateInit2(&s, 6, Z_DEFLATED, bits[i], 8, Z_DEFAULT_STRATEGY);
    printf("deflateBound %s 1000 %lu 0 %lu\n", names[i], deflateBound(&s, 1000), deflateBound(&s, 0));
    deflateEnd(&s);
  }
  printf("deflateBound no stream 1000 %lu\n", deflateBound(NULL, 1000));
  // A stream's bound holds for incompressible input.
  static unsigned char noise[3000], out[4000];
  unsigned x = 12345;
  for (size_t i = 0; i < sizeof noise; i++) noise[i] = (unsigned char)((x = x * 1103515245 + 12345) >> 16);
  memset(&s, 0, sizeof s);
  deflateInit2(&s, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  uLong bound = deflateBound(&s, sizeof noise);
  s.next_in = noise;
  s.avail_in = sizeof noise;
  s.next_out = out;
  // The room is exactly the bound, not the buffer's size, so a bound too small would show as a
  // code other than Z_STREAM_END.
  s.avail_out = (uInt)bound;
  int z = deflate(&s, Z_FINISH);
  printf("gzip of noise within its bound %d (%d)\n", z == Z_STREAM_END && s.total_out <= bound, z);
  deflateEnd(&s);
}

static void params_and_tune(void) {
  static unsigned char out[8000], back[8000];
  z_stream s;
  memset(&s, 0, sizeof s);
  deflateInit(&s, 0);
  printf("deflateTune %d\n", deflateTune(&s, 8, 16, 128, 256));
  s.next_in = text;
  s.avail_in = 2000;
  s.next_out = out;
  s.avail_out = sizeof out;
  deflate(&s, Z_NO_FLUSH);
  uLong stored_part = s.total_out;
  // deflateParams first compresses the input taken so far at the old level, so it needs output
  // room. Level 10 and strategy 5 are out of range and refused before anything changes, so the
  // order in which the three arguments are evaluated makes no difference.
  printf("deflateParams to 9 %d, level 10 %d, strategy 5 %d\n", deflateParams(&s, 9, Z_DEFAULT_STRATEGY),
         deflateParams(&s, 10, 0), deflateParams(&s, 9, 5));
  s.next_in = text + 2000;
  s.avail_in = 2000;
  int z = deflate(&s, Z_FINISH);
  printf("level 0 then 9: end %d, first half stored %d, smaller than stored %d\n", z == Z_STREAM_END,
         stored_part >= 2000 || s.total_in >= 2000, s.total_out < 4000);
  size_t made;
  z = inflate_all(15, out, s.total_out, back, sizeof back, &made);
  printf("inflates back %d %d\n", z == Z_STREAM_END && made == 4000, memcmp(back, text, 4000) == 0);
  deflateEnd(&s);
}

static void dictionaries(void) {
  const unsigned char dict[] = "the quick brown fox jumps over the lazy dog";
  static unsigned char out[8000], back[8000];
  z_stream s;
  memset(&s, 0, sizeof s);
  deflateInit(&s, 9);
  // Has to come before the first deflate call. sizeof dict - 1 leaves out the string's terminator;
  // the inflating side must use the same length or the adler values differ.
  int set = deflateSetDictionary(&s, dict, sizeof dict - 1);
  printf("deflateSetDictionary %d adler %08lx dictionary adler %08lx\n", set, s.adler, adler32(1, dict, sizeof dict - 1));
  s.next_in = text;
  s.avail_in = 400;
  s.next_out = out;
  s.avail_out = sizeof out;
  deflate(&s, Z_FINISH);
  uLong n = s.total_out;
  deflateEnd(&s);
  memset(&s, 0, sizeof s);
  inflateInit(&s);
  s.next_in = out;
  s.avail_in = (uInt)n;
  s.next_out = back;
  s.avail_out = sizeof back;
  // The zlib header names the dictionary by its adler value, and inflate stops there with
  // Z_NEED_DICT before any output.
  int z = inflate(&s, Z_NO_FLUSH);
  printf("inflate asks for the dictionary %d with adler %08lx\n", z, s.adler);
  // A dictionary whose adler differs is refused with Z_DATA_ERROR and the stream goes on waiting,
  // so the right one is still accepted.
  printf("inflateSetDictionary wrong %d\n", inflateSetDictionary(&s, (const unsigned char *)"nope", 4));
  printf("inflateSetDictionary %d\n", inflateSetDictionary(&s, dict, sizeof dict - 1));
  z = inflate(&s, Z_NO_FLUSH);
  printf("then inflates %d %lu same %d\n", z, s.total_out, memcmp(back, text, 400) == 0);
  inflateEnd(&s);
  // gzip streams take no dictionary.
  memset(&s, 0, sizeof s);
  deflateInit2(&s, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  printf("gzip deflateSetDictionary %d\n", deflateSetDictionary(&s, dict, 4));
  deflateEnd(&s);
}

static void copies(void) {
  static unsigned char out1[8000], out2[8000], back1[8000], back2[8000];
  z_stream a, b;
  memset(&a, 0, sizeof a);
  deflateInit(&a, 6);
  a.next_in = text;
  a.avail_in = 1500;
  a.next_out = out1;
  a.avail_out = sizeof out1;
  // Without a flush much of the input may still sit inside the stream, so the copy has to carry
  // that as well as the visible fields.
  deflate(&a, Z_NO_FLUSH);
  printf("deflateCopy %d\n", deflateCopy(&b, &a));
  size_t done = a.total_out;
  // The copy's next_out still points into out1. What is there so far goes to out2 and b continues
  // at the same offset, or both streams would write over each other.
  memcpy(out2, out1, done);
  b.next_out = out2 + done;
  a.next_in = b.next_in = text + 1500;
  a.avail_in = b.avail_in = 2500;
  int za = deflate(&a, Z_FINISH), zb = deflate(&b, Z_FINISH);
  printf("both finish %d %d same bytes %d\n", za, zb, a.total_out == b.total_out && !memcmp(out1, out2, a.total_out));
  deflateEnd(&a);
  printf("the copy lives on after the original ends %d\n", deflateEnd(&b));
  // inflateCopy part way through: both halves decode the rest alike.
  memset(&a, 0, sizeof a);
  inflateInit(&a);
  a.next_in = out1;
  a.avail_in = 100;
  a.next_out = back1;
  a.avail_out = sizeof back1;
  inflate(&a, Z_NO_FLUSH);
  printf("inflateCopy %d\n", inflateCopy(&b, &a));
  memcpy(back2, back1, a.total_out);
  b.next_out = back2 + a.total_out;
  a.next_in = b.next_in = out1 + 100;
  // Counts the rest of the buffer, not of the stream: inflate stops by itself at the end of the
  // stream, so its exact length is not needed.
  a.avail_in = b.avail_in = (uInt)(sizeof out1 - 100);
  za = inflate(&a, Z_NO_FLUSH);
  zb = inflate(&b, Z_NO_FLUSH);
  printf("both inflate %d %d %lu %lu same %d\n", za, zb, a.total_out, b.total_out,
         !memcmp(back1, text, 4000) && !memcmp(back2, text, 4000));
  inflateEnd(&a);
  inflateEnd(&b);
  // inflateEnd cleared a's state, so there is nothing to copy from and the call fails.
  printf("copy of an unknown stream %d\n", deflateCopy(&b, &a));
}

static void resets_and_primes(void) {
  static unsigned char out[8000], back[8000];
  z_stream s;
  // A raw stream whose first byte the app put there itself.
  memset(&s, 0, sizeof s);
  deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // Eight bits put in before any output make up the first whole byte, so the deflate data begins
  // at out[1].
  printf("deflatePrime %d\n", deflatePrime(&s, 8, 0xab));
  s.next_in = (const Bytef *)"hello, hello, hello";
  s.avail_in = 19;
  s.next_out = out;
  s.avail_out = sizeof out;
  deflate(&s, Z_FINISH);
  uLong n = s.total_out;
  deflateEnd(&s);
  printf("primed first byte %02x\n", out[0]);
  // A zlib inflater switched to raw by inflateReset2 decodes what follows the primed byte.
  memset(&s, 0, sizeof s);
  inflateInit(&s);
  printf("inflateMark fresh %ld inflateSyncPoint %d inflateUndermine %d\n", inflateMark(&s), inflateSyncPoint(&s),
         inflateUndermine(&s, 1));
  // Window 7 is refused without changing the stream, so it ends up raw whichever call runs first.
  printf("inflateReset2 7 %d raw %d\n", inflateReset2(&s, 7), inflateReset2(&s, -15));
  printf("inflatePrime 0 bits %d\n", inflatePrime(&s, 0, 0));
  s.next_in = out + 1;
  s.avail_in = (uInt)(n - 1);
  s.next_out = back;
  s.avail_out = sizeof back;
  int z = inflate(&s, Z_FINISH);
  // Printed by length, 19 bytes for this text, because inflate writes no terminator.
  printf("raw after reset %d \"%.*s\"\n", z, (int)s.total_out, back);
  inflateEnd(&s);
}

static void syncing(void) {
  static unsigned char out[8000], back[8000];
  z_stream s;
  memset(&s, 0, sizeof s);
  deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  s.next_in = text;
  s.avail_in = 1000;
  s.next_out = out;
  s.avail_out = sizeof out;
  // A full flush ends on a byte boundary with the marker 00 00 ff ff and forgets the history, so
  // what follows can be decoded without the first part.
  deflate(&s, Z_FULL_FLUSH);
  uLong first = s.total_out;
  s.next_in = text + 1000;
  s.avail_in = 1000;
  deflate(&s, Z_FINISH);
  uLong n = s.total_out;
  deflateEnd(&s);
  // Start reading inside the first part: inflateSync skips to the full-flush point.
  memset(&s, 0, sizeof s);
  inflateInit2(&s, -15);
  s.next_in = out + 5;
  s.avail_in = (uInt)(n - 5);
  int z = inflateSync(&s);
  // inflateSync looks for that marker and leaves next_in just after it, which is offset first.
  printf("inflateSync %d skipped to the flush point %d\n", z, s.next_in == out + first);
  s.next_out = back;
  s.avail_out = sizeof back;
  z = inflate(&s, Z_FINISH);
  printf("then the second part %d %lu same %d\n", z, s.total_out, memcmp(back, text + 1000, 1000) == 0);
  s.avail_in = 0;
  printf("inflateSync without input %d\n", inflateSync(&s));
  inflateEnd(&s);
}

static void gzip_files(void) {
  char path[512];
  snprintf(path, sizeof path, "%s/Documents/more.gz", getenv("HOME"));
  gzFile f = gzopen64(path, "wb");
  // gzbuffer must come before the first write, when the buffers are allocated. The small size
  // matters to gzprintf below.
  printf("gzbuffer %d gzsetparams %d\n", gzbuffer(f, 64), gzsetparams(f, 9, Z_DEFAULT_STRATEGY));
  // The result "42 fox  3.14|" has 13 characters, as %5.2f pads 3.14 to five.
  printf("gzprintf %d\n", gzprintf(f, "%d %s %5.2f|", 42, "fox", 3.14159));
  char wide[100];
  memset(wide, 'x', sizeof wide - 1);
  wide[sizeof wide - 1] = 0;
  // 99 characters do not fit the 64-byte buffer, so gzprintf returns 0 and writes nothing; "second
  // line" then follows directly on the first text.
  printf("gzprintf beyond the buffer %d\n", gzprintf(f, "%s", wide));
  gzputs(f, "second line\n");
  printf("gzclose_w %d\n", gzclose_w(f));
  f = gzopen(path, "rb");
  int c = gzgetc(f);
  printf("gzgetc %c gzungetc %d gzgetc again %c\n", c, gzungetc('Z', f), gzgetc(f));
  char line[64];
  gzgets(f, line, sizeof line);
  printf("rest \"%s\"\n", line);
  // gzoffset counts compressed bytes in the file, where gztell counts uncompressed ones; the gzip
  // header alone takes at least 10.
  printf("gzoffset past the header %d %d\n", gzoffset(f) > 10, gzoffset64(f) == gzoffset(f));
  printf("gztell64 %lld gzseek64 %lld gztell %ld\n", gztell64(f), gzseek64(f, 3, SEEK_SET), gztell(f));
  printf("gzclose_r %d\n", gzclose_r(f));
}

int main(void) {
  fill_text();
  checksums();
  bounds();
  params_and_tune();
  dictionaries();
  copies();
  resets_and_primes();
  syncing();
  gzip_files();
  return 0;
}

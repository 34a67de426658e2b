/* The zlib interface from guest code: one line per case. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>
#include <fcntl.h>
#include <unistd.h>
#include <errno.h>

#define N 5000
static unsigned char g_plain[N];
static unsigned char g_packed[N * 2];
static unsigned char g_out[N * 2];

static void make_plain(void) {
    unsigned x = 7;
    for (int i = 0; i < N; i++) {
        x = x * 1103515245u + 12345u;
        g_plain[i] = (unsigned char)("abcdefgh  \n"[(x >> 16) % 11]);
    }
}

static void fresh(z_stream *s) { memset(s, 0, sizeof *s); }

/* Compresses all of g_plain with windowBits wb at the level, handing out `chunk` bytes of
   output per call; the stream's length, or -1. */
static int deflate_all(int wb, int level, unsigned chunk, unsigned char *dst, unsigned room) {
    z_stream s;
    fresh(&s);
    if (deflateInit2(&s, level, Z_DEFLATED, wb, 8, Z_DEFAULT_STRATEGY) != Z_OK) return -1;
    s.next_in = g_plain;
    s.avail_in = N;
    int rc;
    do {
        s.next_out = dst + s.total_out;
        s.avail_out = chunk < room - s.total_out ? chunk : room - s.total_out;
        rc = deflate(&s, Z_FINISH);
    } while (rc == Z_OK);
    int len = rc == Z_STREAM_END ? (int)s.total_out : -1;
    deflateEnd(&s);
    return len;
}

/* Decompresses src with windowBits wb, `in_chunk` input and `out_chunk` output bytes per call;
   the last code, with the decoded length in *len. */
static int inflate_all(int wb, const unsigned char *src, unsigned n, unsigned in_chunk, unsigned out_chunk,
                       unsigned *len, unsigned long *adler) {
    z_stream s;
    fresh(&s);
    inflateInit2(&s, wb);
    unsigned given = 0;
    int rc;
    for (int guard = 0; guard < 100000; guard++) {
        if (s.avail_in == 0 && given < n) {
            s.next_in = src + given;
            s.avail_in = in_chunk < n - given ? in_chunk : n - given;
            given += s.avail_in;
        }
        s.next_out = g_out + s.total_out;
        s.avail_out = out_chunk;
        rc = inflate(&s, Z_NO_FLUSH);
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && given < n)) break;
    }
    *len = (unsigned)s.total_out;
    if (adler) *adler = s.adler;
    inflateEnd(&s);
    return rc;
}

static void checksums(void) {
    const unsigned char *digits = (const unsigned char *)"123456789";
    printf("compressBound 0 %lu, 4096 %lu\n", compressBound(0), compressBound(4096));
    printf("crc32 %08lx, continued %08lx, null buffer %lu\n", crc32(0, digits, 9),
           crc32(crc32(0, digits, 4), digits + 4, 5), crc32(77, 0, 9));
    printf("adler32 %08lx, null buffer %lu, length 0 %lx\n", adler32(1, digits, 9), adler32(0x1234, 0, 5),
           adler32(0x1234, digits, 0));
    const unsigned long *t = get_crc_table();
    int table_ok = 1;
    for (unsigned i = 0; i < 256; i++) {
        unsigned c = i;
        for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        if (t[i] != c) table_ok = 0;
    }
    printf("crc table same address %d, entry 0 %lu, entry 1 %08lx, all entries right %d\n", t == get_crc_table(),
           t[0], t[1], table_ok);
    printf("zlibVersion %s\n", zlibVersion());
}

static void deflate_cases(void) {
    z_stream s;
    unsigned char buf[64];
    fresh(&s);
    printf("windowBits 32: %d\n", deflateInit2(&s, 6, Z_DEFLATED, 32, 8, 0));
    printf("deflate on an unknown stream %d\n", deflate(&s, Z_FINISH));

    fresh(&s);
    deflateInit2(&s, 6, Z_DEFLATED, 31, 8, 0);
    s.next_in = (const Bytef *)"hello";
    s.avail_in = 5;
    s.next_out = buf;
    s.avail_out = 9;
    int rc = deflate(&s, Z_FINISH);
    printf("gzip into 9 bytes %d: avail_in %u avail_out %u total %lu/%lu adler %lu\n", rc, s.avail_in, s.avail_out,
           s.total_in, s.total_out, s.adler);
    s.avail_out = sizeof buf;
    rc = deflate(&s, Z_FINISH);
    unsigned n = (unsigned)s.total_out;
    printf("gzip %d: header", rc);
    for (int i = 0; i < 10; i++) printf(" %02x", buf[i]);
    unsigned long crc = crc32(0, (const Bytef *)"hello", 5);
    unsigned long tail_crc = buf[n - 8] | buf[n - 7] << 8 | buf[n - 6] << 16 | (unsigned long)buf[n - 5] << 24;
    unsigned long tail_size = buf[n - 4] | buf[n - 3] << 8 | buf[n - 2] << 16 | (unsigned long)buf[n - 1] << 24;
    printf(", trailer crc ok %d size %lu, adler is the crc %d\n", tail_crc == crc, tail_size, s.adler == crc);
    s.next_in = (const Bytef *)"more";
    s.avail_in = 4;
    printf("after the end: %d, avail_in %u\n", deflate(&s, Z_FINISH), s.avail_in);
    /* the trailer handed out over two calls */
    deflateReset(&s);
    unsigned char again[64];
    s.next_in = (const Bytef *)"hello";
    s.avail_in = 5;
    s.next_out = again;
    s.avail_out = n - 3;
    int part1 = deflate(&s, Z_FINISH);
    unsigned first_out = (unsigned)s.total_out;
    s.avail_out = 16;
    int part2 = deflate(&s, Z_FINISH);
    printf("trailer split: %d after %u bytes, then %d after %lu, same stream %d\n", part1, first_out, part2,
           s.total_out - first_out, s.total_out == n && memcmp(again, buf, n) == 0);
    deflateEnd(&s);

    fresh(&s);
    deflateInit2(&s, 6, Z_DEFLATED, -15, 8, 0);
    s.next_in = (const Bytef *)"hello";
    s.avail_in = 5;
    s.next_out = buf;
    s.avail_out = sizeof buf;
    rc = deflate(&s, Z_FINISH);
    printf("raw %d, adler is the adler-32 %d\n", rc, s.adler == adler32(1, (const Bytef *)"hello", 5));
    unsigned raw_len = (unsigned)s.total_out;
    z_stream r;
    fresh(&r);
    inflateInit2(&r, -15);
    r.next_in = buf;
    r.avail_in = raw_len;
    r.next_out = g_out;
    r.avail_out = 64;
    rc = inflate(&r, Z_NO_FLUSH);
    printf("raw has no header: inflates to %.*s (%d)\n", (int)r.total_out, g_out, rc);
    inflateEnd(&r);

    printf("deflateReset %d, totals %lu %lu adler %lu\n", deflateReset(&s), s.total_in, s.total_out, s.adler);
    s.next_in = (const Bytef *)"hello";
    s.avail_in = 5;
    s.next_out = buf + 32;
    s.avail_out = 32;
    rc = deflate(&s, Z_FINISH);
    printf("after reset %d, same bytes %d\n", rc, s.total_out == raw_len && memcmp(buf, buf + 32, raw_len) == 0);
    deflateEnd(&s);

    /* flush words: 2 is a sync flush, 7 finishes */
    fresh(&s);
    deflateInit(&s, 6);
    s.next_in = (const Bytef *)"abc";
    s.avail_in = 3;
    s.next_out = buf;
    s.avail_out = sizeof buf;
    rc = deflate(&s, 2);
    n = (unsigned)s.total_out;
    printf("sync flush %d ends 00 00 ff ff: %d\n", rc, memcmp(buf + n - 4, "\0\0\xff\xff", 4) == 0);
    printf("flush 7 finishes: %d\n", deflate(&s, 7));
    deflateEnd(&s);

    /* levels: out-of-range values clamp */
    int l9 = deflate_all(15, 9, N, g_packed, sizeof g_packed);
    unsigned char *other = malloc(N * 2);
    int l42 = deflate_all(15, 42, N, other, N * 2);
    int same_high = l9 == l42 && memcmp(g_packed, other, (size_t)l9) == 0;
    int l6 = deflate_all(15, 6, N, g_packed, sizeof g_packed);
    int lneg = deflate_all(15, -7, N, other, N * 2);
    printf("level 42 is 9: %d, level -7 is 6: %d\n", same_high, l6 == lneg && memcmp(g_packed, other, (size_t)l6) == 0);
    free(other);
}

static void inflate_cases(void) {
    z_stream s;
    int packed = deflate_all(15, 6, N, g_packed, sizeof g_packed);
    fresh(&s);
    inflateInit(&s);
    s.next_in = g_packed;
    s.avail_in = (unsigned)packed;
    s.next_out = g_out;
    s.avail_out = sizeof g_out;
    int rc = inflate(&s, Z_FINISH);
    printf("whole zlib stream %d: avail_in %u total_out %lu same %d adler ok %d\n", rc, s.avail_in, s.total_out,
           memcmp(g_out, g_plain, N) == 0, s.adler == adler32(1, g_plain, N));
    inflateEnd(&s);

    unsigned char raw[32];
    fresh(&s);
    deflateInit2(&s, 6, Z_DEFLATED, -15, 8, 0);
    s.next_in = (const Bytef *)"xyz";
    s.avail_in = 3;
    s.next_out = raw;
    s.avail_out = sizeof raw;
    deflate(&s, Z_FINISH);
    unsigned raw_len = (unsigned)s.total_out;
    deflateEnd(&s);

    for (int wb = -15; wb <= 15; wb += 30) {
        fresh(&s);
        inflateInit2(&s, wb);
        s.next_out = g_out;
        s.avail_out = 16;
        printf("no input on a %s stream %d\n", wb < 0 ? "raw" : "zlib", inflate(&s, Z_NO_FLUSH));
        inflateEnd(&s);
    }

    /* a gzip header, then the body of "xyz" and its trailer */
    unsigned char gz[64] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3};
    memcpy(gz + 10, raw, raw_len);
    unsigned long crc = crc32(0, (const Bytef *)"xyz", 3);
    unsigned gz_len = 10 + raw_len;
    for (int i = 0; i < 4; i++) gz[gz_len + i] = (unsigned char)(crc >> (8 * i));
    gz[gz_len + 4] = 3;
    gz[gz_len + 5] = gz[gz_len + 6] = gz[gz_len + 7] = 0;
    gz_len += 8;

    fresh(&s);
    inflateInit2(&s, 31);
    s.next_out = g_out;
    s.avail_out = 16;
    printf("no input on a gzip stream %d\n", inflate(&s, Z_NO_FLUSH));
    int codes[10];
    int consumed_each = 1;
    for (int i = 0; i < 10; i++) {
        s.next_in = gz + i;
        s.avail_in = 1;
        codes[i] = inflate(&s, Z_NO_FLUSH);
        if (s.avail_in != 0) consumed_each = 0;
    }
    printf("header byte per call: codes");
    for (int i = 0; i < 10; i++) printf(" %d", codes[i]);
    printf(", each consumed %d, total_in %lu\n", consumed_each, s.total_in);
    s.next_in = gz + 10;
    s.avail_in = gz_len - 10;
    rc = inflate(&s, Z_NO_FLUSH);
    printf("rest %d: %.*s, adler is the crc %d\n", rc, (int)s.total_out, g_out, s.adler == crc);
    printf("inflateReset %d totals %lu %lu\n", inflateReset(&s), s.total_in, s.total_out);
    s.next_in = gz;
    s.avail_in = gz_len;
    s.next_out = g_out;
    s.avail_out = 16;
    printf("again after reset %d\n", inflate(&s, Z_NO_FLUSH));
    inflateEnd(&s);

    unsigned len;
    unsigned long adler;
    rc = inflate_all(47, gz, gz_len, gz_len, 64, &len, &adler);
    printf("windowBits 47 on gzip %d: %u bytes, adler is the crc %d\n", rc, len, adler == crc);
    rc = inflate_all(47, g_packed, (unsigned)packed, (unsigned)packed, sizeof g_out, &len, &adler);
    printf("windowBits 47 on zlib %d: %u bytes, adler is the adler-32 %d\n", rc, len, adler == adler32(1, g_plain, N));
    fresh(&s);
    inflateInit2(&s, 47);
    s.next_out = g_out;
    s.avail_out = 16;
    printf("windowBits 47 without input %d\n", inflate(&s, Z_NO_FLUSH));
    inflateEnd(&s);

    unsigned char bad[64];
    memcpy(bad, gz, gz_len);
    bad[gz_len - 8] ^= 1;
    rc = inflate_all(31, bad, gz_len, gz_len, 64, &len, 0);
    fresh(&s);
    inflateInit2(&s, 31);
    s.next_in = bad;
    s.avail_in = gz_len;
    s.next_out = g_out;
    s.avail_out = 64;
    int first = inflate(&s, Z_NO_FLUSH);
    int second = inflate(&s, Z_NO_FLUSH);
    printf("crc mismatch %d once, then %d\n", first, second);
    inflateEnd(&s);
    memcpy(bad, gz, gz_len);
    bad[1] = 0x8c;
    rc = inflate_all(31, bad, gz_len, gz_len, 64, &len, 0);
    printf("bad gzip magic %d\n", rc);

    unsigned char corrupt[] = {0x78, 0x9c, 0xff, 0xff, 0xff, 0xff};
    fresh(&s);
    inflateInit(&s);
    s.next_in = corrupt;
    s.avail_in = sizeof corrupt;
    s.next_out = g_out;
    s.avail_out = 64;
    rc = inflate(&s, Z_NO_FLUSH);
    printf("corrupt data %d msg \"%s\"\n", rc, s.msg ? s.msg : "(null)");
    inflateEnd(&s);
    rc = inflate_all(15, g_packed, (unsigned)packed - 6, 100, 100, &len, 0);
    printf("truncated zlib stream %d after %u bytes\n", rc, len);

    fresh(&s);
    s.state = (struct internal_state *)1;
    printf("inflateEnd of a stream never made %d, state %p\n", inflateEnd(&s), (void *)s.state);
    fresh(&s);
    inflateInit(&s);
    printf("deflateEnd of an inflate stream %d, state %p\n", deflateEnd(&s), (void *)s.state);
    printf("ended stream inflates: %d\n", inflate(&s, Z_NO_FLUSH));
}

static void one_shot(void) {
    uLongf room = sizeof g_packed;
    int rc = compress(g_packed, &room, g_plain, N);
    unsigned long packed = room;
    unsigned char *dest = malloc(N);
    memset(dest, 0xAA, N);
    uLongf dest_len = N - 1;
    int small = uncompress(dest, &dest_len, g_packed, packed);
    int untouched = 1;
    for (int i = 0; i < N; i++) untouched &= dest[i] == 0xAA;
    printf("compress %d; uncompress one byte short %d, dest untouched %d, destLen %lu\n", rc, small, untouched,
           dest_len);
    dest_len = N;
    rc = uncompress(dest, &dest_len, g_packed, packed);
    printf("uncompress %d %lu bytes same %d\n", rc, dest_len, memcmp(dest, g_plain, N) == 0);
    dest_len = N;
    printf("uncompress truncated %d, destLen %lu\n", uncompress(dest, &dest_len, g_packed, packed - 5), dest_len);
    g_packed[5] ^= 0xFF;
    printf("uncompress corrupt %d\n", uncompress(dest, &dest_len, g_packed, packed));
    room = 8;
    printf("compress into 8 bytes %d, destLen %lu\n", compress2(g_packed, &room, g_plain, N, 9), room);
    free(dest);
}

static void round_trips(void) {
    static const int levels[] = {-1, 0, 1, 9};
    static const int formats[] = {15, -15, 31};
    static const char *names[] = {"zlib", "raw", "gzip"};
    for (int f = 0; f < 3; f++) {
        printf("round trip %s:", names[f]);
        for (int l = 0; l < 4; l++) {
            int packed = deflate_all(formats[f], levels[l], 100, g_packed, sizeof g_packed);
            unsigned len = 0;
            int rc = inflate_all(formats[f], g_packed, (unsigned)packed, 333, 77, &len, 0);
            int ok = rc == Z_STREAM_END && len == N && memcmp(g_out, g_plain, N) == 0;
            printf(" level %d %s", levels[l], ok ? "ok" : "bad");
        }
        printf("\n");
    }
    printf("one-shot levels:");
    for (int l = 0; l < 4; l++) {
        uLongf room = sizeof g_packed, back = N;
        int rc = compress2(g_packed, &room, g_plain, N, levels[l]);
        int rc2 = uncompress(g_out, &back, g_packed, room);
        int ok = rc == Z_OK && rc2 == Z_OK && back == N && memcmp(g_out, g_plain, N) == 0;
        printf(" %d %s", levels[l], ok ? "ok" : "bad");
    }
    printf("\n");
}

/* gzip headers with optional fields, built here, fed three bytes a call */
static void gzip_headers(void) {
    unsigned char raw[64];
    z_stream s;
    fresh(&s);
    deflateInit2(&s, 6, Z_DEFLATED, -15, 8, 0);
    s.next_in = (const Bytef *)"payload";
    s.avail_in = 7;
    s.next_out = raw;
    s.avail_out = sizeof raw;
    deflate(&s, Z_FINISH);
    unsigned raw_len = (unsigned)s.total_out;
    deflateEnd(&s);
    unsigned long crc = crc32(0, (const Bytef *)"payload", 7);
    static const int flag_sets[] = {0x04, 0x08, 0x10, 0x02, 0x1e};
    for (int k = 0; k < 5; k++) {
        int flags = flag_sets[k];
        unsigned char gz[200];
        unsigned n = 0;
        const unsigned char fixed[10] = {0x1f, 0x8b, 8, (unsigned char)flags, 1, 2, 3, 4, 0, 3};
        memcpy(gz, fixed, 10);
        n = 10;
        if (flags & 0x04) {
            gz[n++] = 5;
            gz[n++] = 0;
            memcpy(gz + n, "\0\1\2\3\4", 5);
            n += 5;
        }
        if (flags & 0x08) {
            memcpy(gz + n, "name.txt", 9);
            n += 9;
        }
        if (flags & 0x10) {
            memcpy(gz + n, "a comment", 10);
            n += 10;
        }
        if (flags & 0x02) {
            gz[n++] = 0x12;
            gz[n++] = 0x34;
        }
        memcpy(gz + n, raw, raw_len);
        n += raw_len;
        for (int i = 0; i < 4; i++) gz[n++] = (unsigned char)(crc >> (8 * i));
        gz[n++] = 7;
        gz[n++] = 0;
        gz[n++] = 0;
        gz[n++] = 0;
        unsigned len;
        int rc = inflate_all(31, gz, n, 3, 64, &len, 0);
        printf("gzip flags %02x: %d %.*s\n", flags, rc, (int)len, g_out);
    }
}

static const char *home_file(const char *name) {
    static char path[4][512];
    static int next;
    char *p = path[next++ % 4];
    snprintf(p, 512, "%s/Documents/%s", getenv("HOME"), name);
    return p;
}

/* gzip files: written, read back line by line and in blocks, positioned, and their errors. */
static void gzip_files(void) {
    const char *path = home_file("notes.gz");
    gzFile w = gzopen(path, "wb9");
    printf("gzopen wb9 %d\n", w != NULL);
    int puts_n = gzputs(w, "first line\nsecond line\n");
    int write_n = gzwrite(w, g_plain, N);
    printf("gzputs %d, gzwrite %d, gzputc %d\n", puts_n, write_n, gzputc(w, '!'));
    printf("gzclose after writing %d\n", gzclose(w));
    FILE *raw = fopen(path, "rb");
    unsigned char magic[2] = {0};
    fread(magic, 1, 2, raw);
    fseek(raw, 0, SEEK_END);
    long packed = ftell(raw);
    fclose(raw);
    printf("on disk: magic %02x %02x, smaller than the text %d\n", magic[0], magic[1], packed < N);

    gzFile r = gzopen(path, "rb");
    char line[64];
    printf("gzgets %s", gzgets(r, line, sizeof line));
    const char *part = gzgets(r, line, 5);
    printf("gzgets into 5 bytes '%s', then '%s'\n", part, gzgets(r, line + 8, 56));
    static unsigned char back[N + 10];
    int got = gzread(r, back, sizeof back);
    int at_end = gzeof(r);
    printf("gzread %d bytes, same as written %d, last '%c', gzeof %d, gztell %ld\n", got,
           got == N + 1 && memcmp(back, g_plain, N) == 0, back[N], at_end, (long)gztell(r));
    printf("gzread at the end %d\n", gzread(r, back, 10));
    long to6 = (long)gzseek(r, 6, SEEK_SET);
    int c6 = gzgetc(r);
    long on7 = (long)gzseek(r, 7, SEEK_CUR);
    printf("gzseek to 6: %ld, gzgetc '%c', gzseek +7 from there: %ld, gzgets %s", to6, c6, on7,
           gzgets(r, line, sizeof line));
    int err = 99;
    int rewound = gzrewind(r);
    long told = (long)gztell(r);
    printf("gzrewind %d, gztell %ld, gzgets %s", rewound, told, gzgets(r, line, sizeof line));
    printf("gzerror of a sound file '%s' %d, gzdirect %d\n", gzerror(r, &err), err, gzdirect(r));
    printf("gzgets with length 0: %p\n", (void *)gzgets(r, line, 0));
    printf("gzclose after reading %d\n", gzclose(r));

    /* A descriptor the app opened: the file takes it over and closes it. */
    const char *dpath = home_file("fd.gz");
    int fd = open(dpath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    gzFile d = gzdopen(fd, "wb");
    int dputs = gzputs(d, "over a descriptor\n");
    printf("gzdopen %d, gzputs %d, gzclose %d\n", d != NULL, dputs, gzclose(d));
    errno = 0;
    printf("the descriptor is closed: write %ld errno EBADF %d\n", (long)write(fd, "x", 1), errno == EBADF);
    gzFile dr = gzopen(dpath, "rb");
    printf("read back %s", gzgets(dr, line, sizeof line));
    gzclose(dr);
    printf("gzdopen of an unknown descriptor %p\n", (void *)gzdopen(77, "rb"));

    /* A file that is not gzip reads as it is; a damaged one reports its error. */
    const char *plain = home_file("plain.txt");
    FILE *pf = fopen(plain, "wb");
    fputs("not packed\n", pf);
    fclose(pf);
    gzFile p = gzopen(plain, "rb");
    const char *plain_line = gzgets(p, line, sizeof line);
    printf("plain file: gzdirect %d, gzgets %s", gzdirect(p), plain_line);
    gzclose(p);
    const char *bad = home_file("bad.gz");
    FILE *bf = fopen(bad, "wb");
    fwrite("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03garbage-garbage", 1, 25, bf);
    fclose(bf);
    gzFile b = gzopen(bad, "rb");
    int n = gzread(b, back, 100);
    const char *text = gzerror(b, &err);
    printf("damaged file: gzread %d, gzerror code %d, text given %d\n", n, err, text != NULL && text[0] != 0);
    gzclose(b);

    /* Only the app's own places: a missing file, the app folder for writing, outside the sandbox. */
    char in_app[600];
    snprintf(in_app, sizeof in_app, "%s/ZlibCases.app/new.gz", getenv("HOME"));
    printf("missing %p, into the app folder %p, outside %p, outside for reading %p\n",
           (void *)gzopen(home_file("none.gz"), "rb"), (void *)gzopen(in_app, "wb"), (void *)gzopen("/tmp/x.gz", "wb"),
           (void *)gzopen("/etc/passwd", "rb"));
    const char *no_text = gzerror(NULL, &err);
    printf("unknown file: gzread %d, gzclose %d, gzerror %p code %d\n", gzread(NULL, back, 1), gzclose(NULL),
           (void *)no_text, err);
}

int main(void) {
    make_plain();
    gzip_files();
    checksums();
    deflate_cases();
    inflate_cases();
    one_shot();
    round_trips();
    gzip_headers();
    return 0;
}

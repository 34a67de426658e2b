/* Guest SDK: the zlib C interface (32-bit z_stream, 56 bytes). */
#ifndef _VH_ZLIB_H
#define _VH_ZLIB_H
#include <sys/cdefs.h>
/* Declares streaming and one-call compression, checksums, gzip file access and callback-driven
   inflation. A stream goes through an init macro, repeated deflate or inflate calls that move its
   pointers and counts, and the matching end call. The init macros pass the caller's version and
   structure size so that the library can detect a mismatch. */
__BEGIN_DECLS

#define ZLIB_VERSION "1.2.5"

typedef unsigned char Bytef;
typedef unsigned int uInt;
typedef unsigned long uLong;
typedef unsigned long uLongf;
typedef void *voidpf;
/* Receives a count and an item size, and returns null on failure; opaque is handed through from
   the stream. */
typedef voidpf (*alloc_func)(voidpf opaque, uInt items, uInt size);
typedef void (*free_func)(voidpf opaque, voidpf address);
struct internal_state;

typedef struct z_stream_s {
    /* The caller refills the input and output pairs between calls; the library advances the
       pointers and lowers the counts. */
    const Bytef *next_in;
    uInt avail_in;
    uLong total_in;
    Bytef *next_out;
    uInt avail_out;
    uLong total_out;
    /* Null when there is no error text. */
    const char *msg;
    struct internal_state *state;
    /* Set both hooks to Z_NULL before init to use the library's default allocator. */
    alloc_func zalloc;
    free_func zfree;
    voidpf opaque;
    int data_type;
    uLong adler;
    /* Keeps the size at 14 fields of 4 bytes, the 56 that the init functions compare. */
    uLong reserved;
} z_stream;
typedef z_stream *z_streamp;

#define Z_NO_FLUSH 0
#define Z_PARTIAL_FLUSH 1
#define Z_SYNC_FLUSH 2
#define Z_FULL_FLUSH 3
#define Z_FINISH 4
#define Z_BLOCK 5

#define Z_OK 0
#define Z_STREAM_END 1
#define Z_NEED_DICT 2
#define Z_ERRNO (-1)
#define Z_STREAM_ERROR (-2)
#define Z_DATA_ERROR (-3)
#define Z_MEM_ERROR (-4)
/* No progress was possible. This is not fatal: more input or output space lets the stream
   continue. */
#define Z_BUF_ERROR (-5)
#define Z_VERSION_ERROR (-6)

#define Z_NO_COMPRESSION 0
#define Z_BEST_SPEED 1
#define Z_BEST_COMPRESSION 9
#define Z_DEFAULT_COMPRESSION (-1)
#define Z_FILTERED 1
#define Z_HUFFMAN_ONLY 2
#define Z_RLE 3
#define Z_FIXED 4
#define Z_DEFAULT_STRATEGY 0
#define Z_DEFLATED 8
#define Z_NULL 0

const char *zlibVersion(void);
int deflateInit_(z_streamp strm, int level, const char *version, int stream_size);
/* windowBits of 8 to 15 selects a zlib wrapper, a negative value raw data and an added 16 a gzip
   wrapper, so 31 is gzip with a 32 KB window. */
int deflateInit2_(z_streamp strm, int level, int method, int windowBits, int memLevel, int strategy,
                  const char *version, int stream_size);
/* With Z_FINISH, repeat with fresh output space until Z_STREAM_END; Z_OK means output is still
   pending. */
int deflate(z_streamp strm, int flush);
int deflateReset(z_streamp strm);
int deflateEnd(z_streamp strm);
int inflateInit_(z_streamp strm, const char *version, int stream_size);
/* Adding 32 to windowBits detects a zlib or gzip header, so 47 accepts either with the largest
   window. */
int inflateInit2_(z_streamp strm, int windowBits, const char *version, int stream_size);
int inflate(z_streamp strm, int flush);
/* Starts a new stream with the same settings and keeps the allocated state. */
int inflateReset(z_streamp strm);
int inflateEnd(z_streamp strm);
/* destLen is the buffer's size on entry and the compressed length on return. A buffer of
   compressBound(sourceLen) bytes suffices. */
int compress(Bytef *dest, uLongf *destLen, const Bytef *source, uLong sourceLen);
int compress2(Bytef *dest, uLongf *destLen, const Bytef *source, uLong sourceLen, int level);
uLong compressBound(uLong sourceLen);
/* The original size is not stored for the caller, so it must be known by other means; too small a
   buffer gives Z_BUF_ERROR. */
int uncompress(Bytef *dest, uLongf *destLen, const Bytef *source, uLong sourceLen);
/* Start from 0 and feed each result into the next call to sum data in pieces. adler32 works alike
   but starts from 1. */
uLong crc32(uLong crc, const Bytef *buf, uInt len);
uLong adler32(uLong adler, const Bytef *buf, uInt len);
const unsigned long *get_crc_table(void);
int deflateParams(z_streamp strm, int level, int strategy);
int deflateTune(z_streamp strm, int good_length, int max_lazy, int nice_length, int max_chain);
uLong deflateBound(z_streamp strm, uLong sourceLen);
int deflatePrime(z_streamp strm, int bits, int value);
int deflateSetDictionary(z_streamp strm, const Bytef *dictionary, uInt dictLength);
int deflateCopy(z_streamp dest, z_streamp source);
/* For zlib data, call this after inflate returns Z_NEED_DICT; the dictionary must match the
   checksum in adler. */
int inflateSetDictionary(z_streamp strm, const Bytef *dictionary, uInt dictLength);
int inflateSync(z_streamp strm);
int inflateSyncPoint(z_streamp strm);
int inflateCopy(z_streamp dest, z_streamp source);
int inflateReset2(z_streamp strm, int windowBits);
int inflatePrime(z_streamp strm, int bits, int value);
long inflateMark(z_streamp strm);
int inflateUndermine(z_streamp strm, int subvert);
uLong zlibCompileFlags(void);
const char *zError(int err);

/* gzip files */
typedef void *gzFile;
typedef long z_off_t;
gzFile gzopen(const char *path, const char *mode);
gzFile gzdopen(int fd, const char *mode);
/* Returns the number of uncompressed bytes, 0 at the end and -1 on error. */
int gzread(gzFile file, void *buf, unsigned len);
int gzwrite(gzFile file, const void *buf, unsigned len);
char *gzgets(gzFile file, char *buf, int len);
int gzputs(gzFile file, const char *s);
int gzgetc(gzFile file);
int gzputc(gzFile file, int c);
/* Becomes true only after a read has tried to go past the end. */
int gzeof(gzFile file);
/* Offsets count uncompressed bytes, and SEEK_END is not supported. Seeking backwards while reading
   restarts decompression from the beginning. */
z_off_t gzseek(gzFile file, z_off_t offset, int whence);
int gzrewind(gzFile file);
z_off_t gztell(gzFile file);
int gzflush(gzFile file, int flush);
void gzclearerr(gzFile file);
int gzdirect(gzFile file);
const char *gzerror(gzFile file, int *errnum);
/* Flushes pending output and frees the handle, so its result is the last chance to see a write
   error. */
int gzclose(gzFile file);
int gzclose_r(gzFile file);
int gzclose_w(gzFile file);
/* Takes effect only before the first read or write. */
int gzbuffer(gzFile file, unsigned size);
int gzsetparams(gzFile file, int level, int strategy);
int gzungetc(int c, gzFile file);
z_off_t gzoffset(gzFile file);
int gzprintf(gzFile file, const char *format, ...);
/* Derives the checksum of two joined blocks from their separate sums; len2 is the second block's
   length. */
uLong adler32_combine(uLong adler1, uLong adler2, z_off_t len2);
uLong crc32_combine(uLong crc1, uLong crc2, z_off_t len2);
gzFile gzopen64(const char *path, const char *mode);
long long gzseek64(gzFile file, long long offset, int whence);
long long gztell64(gzFile file);
long long gzoffset64(gzFile file);
uLong adler32_combine64(uLong adler1, uLong adler2, long long len2);
uLong crc32_combine64(uLong crc1, uLong crc2, long long len2);

/* gzip headers */
typedef struct gz_header_s {
    int text;
    uLong time;
    int xflags;
    int os;
    Bytef *extra;
    uInt extra_len;
    /* The _max fields give the space the caller provides when reading a header; extra_len is the
       actual length, which may be larger. */
    uInt extra_max;
    Bytef *name;
    uInt name_max;
    Bytef *comment;
    uInt comm_max;
    int hcrc;
    /* Becomes 1 once a header has been read, and -1 if the stream turns out not to be gzip. */
    int done;
} gz_header;
typedef gz_header *gz_headerp;
int deflateSetHeader(z_streamp strm, gz_headerp head);
int inflateGetHeader(z_streamp strm, gz_headerp head);

/* inflate driven by the caller's input and output functions */
typedef unsigned (*in_func)(void *, unsigned char **);
/* A nonzero result stops inflateBack with Z_BUF_ERROR. */
typedef int (*out_func)(void *, unsigned char *, unsigned);
/* The caller owns the window, which must hold 1 << windowBits bytes and last until inflateBackEnd. */
int inflateBackInit_(z_streamp strm, int windowBits, unsigned char *window, const char *version, int stream_size);
int inflateBack(z_streamp strm, in_func in, void *in_desc, out_func out, void *out_desc);
int inflateBackEnd(z_streamp strm);

/* The size is taken where the macro expands, so it reflects the caller's z_stream, not the
   library's. */
#define inflateBackInit(strm, windowBits, window) \
    inflateBackInit_((strm), (windowBits), (window), ZLIB_VERSION, (int)sizeof(z_stream))
#define deflateInit(strm, level) deflateInit_((strm), (level), ZLIB_VERSION, (int)sizeof(z_stream))
#define deflateInit2(strm, level, method, windowBits, memLevel, strategy) \
    deflateInit2_((strm), (level), (method), (windowBits), (memLevel), (strategy), ZLIB_VERSION, \
                  (int)sizeof(z_stream))
#define inflateInit(strm) inflateInit_((strm), ZLIB_VERSION, (int)sizeof(z_stream))
#define inflateInit2(strm, windowBits) inflateInit2_((strm), (windowBits), ZLIB_VERSION, (int)sizeof(z_stream))

__END_DECLS
#endif

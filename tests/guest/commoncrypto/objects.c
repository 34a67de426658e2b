// CommonCrypto from guest code, the families beyond the first: every digest in one call and piece
// by piece, HMAC piece by piece, the cryptor objects in each mode, PBKDF2 and the AES key wrap,
// against published vectors (RFC 1319, 1320, FIPS 180-4, RFC 4231, NIST SP 800-38A, FIPS 46-3's
// example, RFC 6070, RFC 7914, RFC 3394). One line per case.
#include <CommonCrypto/CommonCrypto.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "hex.h"

// One digest family: its one call and its three incremental functions over a context of its own.
typedef struct {
  const char *name;
  unsigned size;
  unsigned char *(*once)(const void *, CC_LONG, unsigned char *);
  int (*init)(void *);
  int (*update)(void *, const void *, CC_LONG);
  int (*final)(unsigned char *, void *);
} Family;

#define FAMILY(n, N, ctx)                                                                              \
  {#n, CC_##N##_DIGEST_LENGTH, CC_##N, (int (*)(void *))CC_##N##_Init,                                 \
   (int (*)(void *, const void *, CC_LONG))CC_##N##_Update, (int (*)(unsigned char *, void *))CC_##N##_Final}

static const Family families[] = {
    FAMILY(md2, MD2, CC_MD2_CTX),       FAMILY(md4, MD4, CC_MD4_CTX),       FAMILY(sha224, SHA224, CC_SHA256_CTX),
    FAMILY(sha384, SHA384, CC_SHA512_CTX), FAMILY(sha512, SHA512, CC_SHA512_CTX),
};

static void digests(void) {
  static const char *msgs[] = {"", "abc", "message digest", "abcdefghijklmnopqrstuvwxyz"};
  unsigned char md[64], inc[64];
  static unsigned char a1000[1000];
  memset(a1000, 'a', sizeof a1000);
  union { CC_MD2_CTX md2; CC_MD4_CTX md4; CC_SHA256_CTX s256; CC_SHA512_CTX s512; } ctx;
  for (unsigned f = 0; f < sizeof families / sizeof families[0]; f++) {
    const Family *F = &families[f];
    for (int i = 0; i < 4; i++) {
      char label[64];
      snprintf(label, sizeof label, "%s \"%s\"", F->name, msgs[i]);
      hex(label, F->once(msgs[i], (CC_LONG)strlen(msgs[i]), md), F->size);
    }
    // A thousand 'a' in pieces that cross every block boundary equal the one call.
    static const unsigned pieces[] = {1, 15, 16, 17, 63, 64, 65, 127, 129, 3};
    F->init(&ctx);
    for (unsigned at = 0, k = 0; at < 1000; k++) {
      unsigned n = pieces[k % 10];
      if (n > 1000 - at) n = 1000 - at;
      F->update(&ctx, a1000 + at, n);
      at += n;
    }
    F->final(inc, &ctx);
    F->once(a1000, 1000, md);
    printf("%s pieces equal one call %d\n", F->name, memcmp(md, inc, F->size) == 0);
  }
}

static void hmacs(void) {
  static const char *names[] = {"sha1", "md5", "sha256", "sha384", "sha512", "sha224"};
  static const unsigned sizes[] = {20, 16, 32, 48, 64, 28};
  const char *key = "Jefe", *data = "what do ya want for nothing?";
  unsigned char once[64], inc[64], longkey[200];
  for (int i = 0; i < 200; i++) longkey[i] = (unsigned char)i;
  for (int alg = 0; alg < 6; alg++) {
    CCHmacContext c;
    CCHmacInit(&c, alg, key, 4);
    for (const char *p = data; *p; p++) CCHmacUpdate(&c, p, 1);
    CCHmacFinal(&c, inc);
    char label[48];
    snprintf(label, sizeof label, "hmac %s jefe bytewise", names[alg]);
    hex(label, inc, sizes[alg]);
    CCHmac(alg, key, 4, data, strlen(data), once);
    printf("hmac %s bytewise equals one call %d\n", names[alg], memcmp(once, inc, sizes[alg]) == 0);
    // A key longer than every block (200 bytes), in two pieces of data.
    CCHmacInit(&c, alg, longkey, sizeof longkey);
    CCHmacUpdate(&c, data, 10);
    CCHmacUpdate(&c, data + 10, strlen(data) - 10);
    CCHmacFinal(&c, inc);
    CCHmac(alg, longkey, sizeof longkey, data, strlen(data), once);
    printf("hmac %s long key equals one call %d\n", names[alg], memcmp(once, inc, sizes[alg]) == 0);
  }
}

// NIST SP 800-38A's AES-128 key, IV and first two plaintext blocks.
static unsigned char key128[16], iv[16], plain[32];

// Runs a cryptor over the input in pieces of `step` bytes and finishes it; the bytes made, or -status.
static long run(CCCryptorRef c, const unsigned char *in, size_t n, size_t step, unsigned char *out) {
  size_t total = 0, moved = 0;
  for (size_t at = 0; at < n; at += step) {
    size_t k = n - at < step ? n - at : step;
    CCCryptorStatus s = CCCryptorUpdate(c, in + at, k, out + total, 256 - total, &moved);
    if (s) return s;
    total += moved;
  }
  CCCryptorStatus s = CCCryptorFinal(c, out + total, 256 - total, &moved);
  if (s) return s;
  return (long)(total + moved);
}

static void with_mode(const char *label, CCMode mode, CCModeOptions opts, const unsigned char *ivp, size_t n) {
  CCCryptorRef enc, dec;
  unsigned char out[256], back[256];
  CCCryptorStatus s1 = CCCryptorCreateWithMode(kCCEncrypt, mode, kCCAlgorithmAES128, ccNoPadding, ivp, key128, 16,
                                               NULL, 0, 0, opts, &enc);
  CCCryptorStatus s2 = CCCryptorCreateWithMode(kCCDecrypt, mode, kCCAlgorithmAES128, ccNoPadding, ivp, key128, 16,
                                               NULL, 0, 0, opts, &dec);
  long m = run(enc, plain, n, 7, out);
  char l[64];
  snprintf(l, sizeof l, "%s status %d %d bytes %ld", label, s1, s2, m);
  hex(l, out, m > 0 ? (size_t)m : 0);
  long b = run(dec, out, (size_t)m, 3, back);
  printf("%s round trip %d\n", label, b == (long)n && memcmp(back, plain, n) == 0);
  CCCryptorRelease(enc);
  CCCryptorRelease(dec);
}

static void cryptors(void) {
  unhex("2b7e151628aed2a6abf7158809cf4f3c", key128);
  unhex("000102030405060708090a0b0c0d0e0f", iv);
  unhex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51", plain);
  unsigned char out[256], out2[256];
  CCCryptorRef c;
  size_t moved;

  // CBC without padding, in pieces of 5: the published two blocks.
  CCCryptorStatus s = CCCryptorCreate(kCCEncrypt, kCCAlgorithmAES128, 0, key128, 16, iv, &c);
  long n = run(c, plain, 32, 5, out);
  unsigned char cbc[32];
  memcpy(cbc, out, 32);
  char l[64];
  snprintf(l, sizeof l, "cbc create %d bytes %ld", s, n);
  hex(l, out, (size_t)n);
  // Reset with the same IV encrypts the same again; with a NULL IV the zero block.
  CCCryptorReset(c, iv);
  printf("cbc reset repeats %d\n", run(c, plain, 32, 32, out2) == 32 && memcmp(out, out2, 32) == 0);
  CCCryptorRelease(c);

  // CBC with padding equals CCCrypt; decrypting a byte at a time gives the plaintext back.
  CCCryptorCreate(kCCEncrypt, kCCAlgorithmAES128, kCCOptionPKCS7Padding, key128, 16, iv, &c);
  printf("output length pad 20 final %zu not final %zu\n", CCCryptorGetOutputLength(c, 20, 1),
         CCCryptorGetOutputLength(c, 20, 0));
  n = run(c, plain, 20, 20, out);
  CCCryptorRelease(c);
  CCCrypt(kCCEncrypt, kCCAlgorithmAES128, kCCOptionPKCS7Padding, key128, 16, iv, plain, 20, out2, sizeof out2, &moved);
  printf("cbc pad 20 bytes %ld equals CCCrypt %d\n", n, (size_t)n == moved && memcmp(out, out2, moved) == 0);
  CCCryptorCreate(kCCDecrypt, kCCAlgorithmAES128, kCCOptionPKCS7Padding, key128, 16, iv, &c);
  size_t total = 0, held = 0;
  for (int i = 0; i < 32; i++) {
    CCCryptorUpdate(c, out + i, 1, out2 + total, sizeof out2 - total, &moved);
    total += moved;
    if (i == 15) held = total;
  }
  printf("cbc pad decrypt keeps the last block back: after one block %zu after two %zu\n", held, total);
  CCCryptorFinal(c, out2 + total, sizeof out2 - total, &moved);
  printf("cbc pad decrypt final %zu plaintext %d\n", total + moved, total + moved == 20 && !memcmp(out2, plain, 20));
  CCCryptorRelease(c);

  // The wrong key: the padding check fails (-4304) at final.
  unsigned char wrong[16] = {1};
  CCCryptorCreate(kCCDecrypt, kCCAlgorithmAES128, kCCOptionPKCS7Padding, wrong, 16, iv, &c);
  printf("cbc pad wrong key %ld\n", run(c, out, 32, 32, out2));
  CCCryptorRelease(c);

  // ECB: the published blocks; the IV is never read.
  CCCryptorCreate(kCCEncrypt, kCCAlgorithmAES128, kCCOptionECBMode, key128, 16, (void *)4, &c);
  n = run(c, plain, 32, 9, out);
  hex("ecb", out, (size_t)n);
  CCCryptorRelease(c);

  // The stream modes of CCCryptorCreateWithMode.
  unsigned char ctr[16];
  unhex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff", ctr);
  with_mode("cfb", kCCModeCFB, 0, iv, 32);
  with_mode("ofb", kCCModeOFB, 0, iv, 32);
  with_mode("ctr", kCCModeCTR, kCCModeOptionCTR_BE, ctr, 32);
  with_mode("cfb8", kCCModeCFB8, 0, iv, 18);
  with_mode("cbc mode", kCCModeCBC, 0, iv, 32);

  // DES in ECB: the worked example's block; triple DES with three equal keys is DES.
  unsigned char dkey[24], dplain[8];
  unhex("133457799bbcdff1133457799bbcdff1133457799bbcdff1", dkey);
  unhex("0123456789abcdef", dplain);
  CCCryptorCreate(kCCEncrypt, kCCAlgorithmDES, kCCOptionECBMode, dkey, 8, NULL, &c);
  n = run(c, dplain, 8, 8, out);
  hex("des ecb", out, (size_t)n);
  CCCryptorRelease(c);
  CCCryptorCreate(kCCEncrypt, kCCAlgorithm3DES, kCCOptionECBMode, dkey, 24, NULL, &c);
  n = run(c, dplain, 8, 8, out2);
  printf("3des equal keys is des %d\n", n == 8 && memcmp(out, out2, 8) == 0);
  CCCryptorRelease(c);

  // RC4 through a cryptor equals CCCrypt's; reset starts the keystream over.
  CCCryptorCreate(kCCEncrypt, kCCAlgorithmRC4, 0, "Key", 3, NULL, &c);
  n = run(c, (const unsigned char *)"Plaintext", 9, 2, out);
  hex("rc4 Key Plaintext", out, (size_t)n);
  CCCryptorReset(c, NULL);
  n = run(c, (const unsigned char *)"Plaintext", 9, 9, out2);
  printf("rc4 reset repeats %d\n", n == 9 && memcmp(out, out2, 9) == 0);
  CCCryptorRelease(c);

  // Buffers and statuses.
  CCCryptorCreate(kCCEncrypt, kCCAlgorithmAES128, 0, key128, 16, iv, &c);
  moved = 99;
  s = CCCryptorUpdate(c, plain, 32, out, 16, &moved);
  printf("update short buffer %d moved %zu\n", s, moved);
  s = CCCryptorUpdate(c, plain, 5, out, sizeof out, &moved);
  printf("update partial block %d moved %zu\n", s, moved);
  s = CCCryptorFinal(c, out, sizeof out, &moved);
  printf("final without padding over 5 bytes %d\n", s);
  CCCryptorRelease(c);
  printf("bad key length %d\n", CCCryptorCreate(kCCEncrypt, kCCAlgorithmAES128, 0, key128, 20, iv, &c));
  printf("xts %d\n", CCCryptorCreateWithMode(kCCEncrypt, kCCModeXTS, kCCAlgorithmAES128, ccNoPadding, iv, key128, 16,
                                             NULL, 0, 0, 0, &c));
  printf("rc4 mode with aes %d\n", CCCryptorCreateWithMode(kCCEncrypt, kCCModeRC4, kCCAlgorithmAES128, ccNoPadding,
                                                           NULL, key128, 16, NULL, 0, 0, 0, &c));
  static unsigned char room[1024];
  size_t used = 0;
  s = CCCryptorCreateFromData(kCCEncrypt, kCCAlgorithmAES128, 0, key128, 16, iv, room, 100, &c, &used);
  printf("from data short %d used %zu\n", s, used);
  s = CCCryptorCreateFromData(kCCEncrypt, kCCAlgorithmAES128, 0, key128, 16, iv, room, sizeof room, &c, &used);
  n = run(c, plain, 32, 32, out);
  printf("from data %d in the app's memory %d same blocks %d\n", s, (void *)c == (void *)room,
         n == 32 && memcmp(out, cbc, 32) == 0);
  CCCryptorRelease(c);
}

static void pbkdf(void) {
  unsigned char dk[64];
  static const unsigned rounds[] = {1, 2, 4096};
  for (int i = 0; i < 3; i++) {
    int s = CCKeyDerivationPBKDF(kCCPBKDF2, "password", 8, (const uint8_t *)"salt", 4, kCCPRFHmacAlgSHA1, rounds[i],
                                 dk, 20);
    char l[48];
    snprintf(l, sizeof l, "pbkdf2 sha1 c=%u status %d", rounds[i], s);
    hex(l, dk, 20);
  }
  int s = CCKeyDerivationPBKDF(kCCPBKDF2, "passwd", 6, (const uint8_t *)"salt", 4, kCCPRFHmacAlgSHA256, 1, dk, 64);
  printf("pbkdf2 sha256 status %d ", s);
  hex("passwd", dk, 64);
  printf("pbkdf2 bad algorithm %d\n", CCKeyDerivationPBKDF(1, "p", 1, (const uint8_t *)"s", 1, 1, 1, dk, 8));
  printf("pbkdf2 zero rounds %d\n", CCKeyDerivationPBKDF(kCCPBKDF2, "p", 1, (const uint8_t *)"s", 1, 1, 0, dk, 8));
  uint32_t r1 = CCCalibratePBKDF(kCCPBKDF2, 8, 4, kCCPRFHmacAlgSHA1, 20, 100);
  uint32_t r2 = CCCalibratePBKDF(kCCPBKDF2, 8, 4, kCCPRFHmacAlgSHA1, 20, 200);
  printf("calibrate 100 ms %u, twice the time twice the rounds %d\n", r1, r2 == 2 * r1);
}

static void keywrap(void) {
  unsigned char kek[32], raw[32], wrapped[40], back[32];
  size_t wlen = sizeof wrapped, blen = sizeof back;
  printf("rfc3394 iv length %zu first byte %02x\n", CCrfc3394_ivLen, CCrfc3394_iv[0]);
  unhex("000102030405060708090a0b0c0d0e0f", kek);
  unhex("00112233445566778899aabbccddeeff", raw);
  int s = CCSymmetricKeyWrap(kCCWRAPAES, CCrfc3394_iv, CCrfc3394_ivLen, kek, 16, raw, 16, wrapped, &wlen);
  char l[48];
  snprintf(l, sizeof l, "wrap 128 with 128 status %d length %zu", s, wlen);
  hex(l, wrapped, wlen);
  s = CCSymmetricKeyUnwrap(kCCWRAPAES, CCrfc3394_iv, CCrfc3394_ivLen, kek, 16, wrapped, wlen, back, &blen);
  printf("unwrap status %d length %zu same %d\n", s, blen, memcmp(back, raw, 16) == 0);
  wrapped[3] ^= 1;
  blen = sizeof back;
  printf("unwrap tampered %d\n", CCSymmetricKeyUnwrap(kCCWRAPAES, CCrfc3394_iv, 8, kek, 16, wrapped, 24, back, &blen));
  unhex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", kek);
  unhex("00112233445566778899aabbccddeeff000102030405060708090a0b0c0d0e0f", raw);
  wlen = sizeof wrapped;
  s = CCSymmetricKeyWrap(kCCWRAPAES, CCrfc3394_iv, 8, kek, 32, raw, 32, wrapped, &wlen);
  snprintf(l, sizeof l, "wrap 256 with 256 status %d length %zu", s, wlen);
  hex(l, wrapped, wlen);
  wlen = 20;
  printf("wrap short output %d\n", CCSymmetricKeyWrap(kCCWRAPAES, CCrfc3394_iv, 8, kek, 32, raw, 16, wrapped, &wlen));
  printf("wrap 12-byte key %d\n", CCSymmetricKeyWrap(kCCWRAPAES, CCrfc3394_iv, 8, kek, 32, raw, 12, wrapped, &wlen));
  printf("sizes wrapped %zu unwrapped %zu\n", CCSymmetricWrappedSize(kCCWRAPAES, 16),
         CCSymmetricUnwrappedSize(kCCWRAPAES, 24));
}

int main(void) {
  digests();
  hmacs();
  cryptors();
  pbkdf();
  keywrap();
  return 0;
}

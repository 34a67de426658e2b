// CommonCrypto from guest code: digests, HMAC and CCCrypt against published vectors, and the
// edge cases of the parameter rules. One line per case.
#include <CommonCrypto/CommonCrypto.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "hex.h"

// A million 'a' fed in uneven pieces through the incremental interface.
#define MILLION 1000000
static unsigned char *million;

static void digests(void) {
  unsigned char md[32];
  const char *msgs[] = {"", "abc"};
  for (int i = 0; i < 2; i++) {
    const char *m = msgs[i];
    char label[32];
    snprintf(label, sizeof label, "md5 \"%s\"", m);
    hex(label, CC_MD5(m, (CC_LONG)strlen(m), md), 16);
    snprintf(label, sizeof label, "sha1 \"%s\"", m);
    hex(label, CC_SHA1(m, (CC_LONG)strlen(m), md), 20);
    snprintf(label, sizeof label, "sha256 \"%s\"", m);
    hex(label, CC_SHA256(m, (CC_LONG)strlen(m), md), 32);
  }
  static const unsigned pieces[] = {1, 63, 64, 65, 127, 4096, 3, 100000};
  CC_MD5_CTX m5;
  CC_SHA1_CTX s1;
  CC_SHA256_CTX s2;
  CC_MD5_Init(&m5);
  CC_SHA1_Init(&s1);
  CC_SHA256_Init(&s2);
  size_t at = 0;
  for (int k = 0; at < MILLION; k++) {
    size_t n = pieces[k % 8];
    if (n > MILLION - at) n = MILLION - at;
    CC_MD5_Update(&m5, million + at, (CC_LONG)n);
    CC_SHA1_Update(&s1, million + at, (CC_LONG)n);
    CC_SHA256_Update(&s2, million + at, (CC_LONG)n);
    at += n;
  }
  CC_MD5_Final(md, &m5);
  hex("md5 million a", md, 16);
  CC_SHA1_Final(md, &s1);
  hex("sha1 million a", md, 20);
  CC_SHA256_Final(md, &s2);
  hex("sha256 million a", md, 32);

  // Init, Update "abc", Final equals the one call; every split of "abcdef" gives one digest.
  unsigned char one[32], inc[32];
  CC_SHA256("abc", 3, one);
  CC_SHA256_Init(&s2);
  CC_SHA256_Update(&s2, "abc", 3);
  CC_SHA256_Final(inc, &s2);
  printf("sha256 incremental abc equals one call %d\n", memcmp(one, inc, 32) == 0);
  CC_SHA1("abcdef", 6, one);
  int same = 1;
  for (int split = 0; split <= 6; split++) {
    CC_SHA1_Init(&s1);
    CC_SHA1_Update(&s1, "abcdef", split);
    CC_SHA1_Update(&s1, &"abcdef"[split], 6 - split);
    CC_SHA1_Final(inc, &s1);
    same &= memcmp(one, inc, 20) == 0;
  }
  printf("sha1 every split of abcdef equal %d\n", same);
  // A second Init after some Updates starts over.
  CC_MD5_Init(&m5);
  CC_MD5_Update(&m5, "garbage", 7);
  CC_MD5_Init(&m5);
  CC_MD5_Update(&m5, "abc", 3);
  CC_MD5_Final(md, &m5);
  hex("md5 after re-Init abc", md, 16);
  // MD5 and SHA-1 states at one address do not disturb each other.
  union { CC_MD5_CTX a; CC_SHA1_CTX b; } shared;
  CC_MD5_Init((CC_MD5_CTX *)&shared);
  CC_SHA1_Init((CC_SHA1_CTX *)&shared);
  CC_MD5_Update((CC_MD5_CTX *)&shared, "ab", 2);
  CC_SHA1_Update((CC_SHA1_CTX *)&shared, "abc", 3);
  CC_MD5_Update((CC_MD5_CTX *)&shared, "c", 1);
  CC_MD5_Final(md, (CC_MD5_CTX *)&shared);
  hex("shared address md5 abc", md, 16);
  CC_SHA1_Final(md, (CC_SHA1_CTX *)&shared);
  hex("shared address sha1 abc", md, 20);
  // The guest structure is never written.
  CC_SHA256_CTX untouched;
  memset(&untouched, 0x5a, sizeof untouched);
  CC_SHA256_Init(&untouched);
  CC_SHA256_Update(&untouched, "x", 1);
  unsigned char *raw = (unsigned char *)&untouched;
  int clean = 1;
  for (size_t i = 0; i < sizeof untouched; i++) clean &= raw[i] == 0x5a;
  CC_SHA256_Final(md, &untouched);
  printf("context structure untouched %d\n", clean);
  hex("sha256 NULL length 0", CC_SHA256(NULL, 0, md), 32);
  printf("one call returns md %d\n", CC_MD5("", 0, md) == md);
}

static void hmac_case(const char *label, CCHmacAlgorithm alg, size_t maclen, const void *key, size_t keylen,
                      const char *data) {
  unsigned char mac[64];
  CCHmac(alg, key, keylen, data, strlen(data), mac);
  hex(label, mac, maclen);
}

static void hmacs(void) {
  unsigned char k0b[20], kaa[131], k[32];
  memset(k0b, 0x0b, sizeof k0b);
  memset(kaa, 0xaa, sizeof kaa);
  hmac_case("hmac md5 rfc2202 1", kCCHmacAlgMD5, 16, k0b, 16, "Hi There");
  hmac_case("hmac md5 rfc2202 2", kCCHmacAlgMD5, 16, "Jefe", 4, "what do ya want for nothing?");
  hmac_case("hmac md5 rfc2202 6", kCCHmacAlgMD5, 16, kaa, 80, "Test Using Larger Than Block-Size Key - Hash Key First");
  hmac_case("hmac sha1 rfc2202 1", kCCHmacAlgSHA1, 20, k0b, 20, "Hi There");
  hmac_case("hmac sha1 rfc2202 2", kCCHmacAlgSHA1, 20, "Jefe", 4, "what do ya want for nothing?");
  hmac_case("hmac sha1 rfc2202 6", kCCHmacAlgSHA1, 20, kaa, 80, "Test Using Larger Than Block-Size Key - Hash Key First");
  static const char big[] = "This is a test using a larger than block-size key and a larger than block-size data. "
                            "The key needs to be hashed before being used by the HMAC algorithm.";
  struct { const char *name; CCHmacAlgorithm alg; size_t len; } algs[] = {
      {"sha224", kCCHmacAlgSHA224, 28}, {"sha256", kCCHmacAlgSHA256, 32},
      {"sha384", kCCHmacAlgSHA384, 48}, {"sha512", kCCHmacAlgSHA512, 64}};
  for (int i = 0; i < 4; i++) {
    char label[48];
    snprintf(label, sizeof label, "hmac %s rfc4231 1", algs[i].name);
    hmac_case(label, algs[i].alg, algs[i].len, k0b, 20, "Hi There");
    snprintf(label, sizeof label, "hmac %s rfc4231 6", algs[i].name);
    hmac_case(label, algs[i].alg, algs[i].len, kaa, 131, "Test Using Larger Than Block-Size Key - Hash Key First");
    snprintf(label, sizeof label, "hmac %s rfc4231 7", algs[i].name);
    hmac_case(label, algs[i].alg, algs[i].len, kaa, 131, big);
  }
  // A 65-byte key is replaced by its SHA-256 digest; a 129-byte key by its SHA-512 digest.
  unsigned char a[64], b[64], d[64];
  CCHmac(kCCHmacAlgSHA256, kaa, 65, "msg", 3, a);
  CC_SHA256(kaa, 65, k);
  CCHmac(kCCHmacAlgSHA256, k, 32, "msg", 3, b);
  printf("hmac sha256 65-byte key equals digest key %d\n", memcmp(a, b, 32) == 0);
  CCHmac(kCCHmacAlgSHA512, kaa, 129, "msg", 3, a);
  CCHmac(kCCHmacAlgSHA512, kaa, 128, "msg", 3, d);
  printf("hmac sha512 129-byte key differs from 128 %d\n", memcmp(a, d, 64) != 0);
  CCHmac(kCCHmacAlgSHA1, NULL, 0, NULL, 0, a);
  hex("hmac sha1 empty key empty data", a, 20);
}

static void crypt_case(const char *label, CCOperation op, CCAlgorithm alg, CCOptions opt, const char *key_hex,
                       const char *iv_hex, const char *in_hex) {
  unsigned char key[64], iv[16], in[256], out[300];
  size_t kl = unhex(key_hex, key), il = unhex(in_hex, in), moved = 12345;
  if (iv_hex) unhex(iv_hex, iv);
  CCCryptorStatus s = CCCrypt(op, alg, opt, key, kl, iv_hex ? iv : NULL, in, il, out, sizeof out, &moved);
  printf("%s status %d moved %zu ", label, (int)s, moved);
  hex("out", out, s == 0 ? moved : 0);
}

static void ciphers(void) {
  const char *k128 = "000102030405060708090a0b0c0d0e0f", *p197 = "00112233445566778899aabbccddeeff";
  crypt_case("aes-128 fips197", 0, 0, 2, k128, NULL, p197);
  crypt_case("aes-192 fips197", 0, 0, 2, "000102030405060708090a0b0c0d0e0f1011121314151617", NULL, p197);
  crypt_case("aes-256 fips197", 0, 0, 2, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", NULL,
             p197);
  crypt_case("aes-128 fips197 decrypt", 1, 0, 2, k128, NULL, "69c4e0d86a7b0430d8cdb78070b4c55a");
  const char *k38a = "2b7e151628aed2a6abf7158809cf4f3c";
  const char *p38a = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                     "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
  crypt_case("aes-128 ecb sp800-38a", 0, 0, 2, k38a, NULL, p38a);
  crypt_case("aes-128 cbc sp800-38a", 0, 0, 0, k38a, "000102030405060708090a0b0c0d0e0f", p38a);
  crypt_case("aes-128 cbc sp800-38a decrypt", 1, 0, 0, k38a, "000102030405060708090a0b0c0d0e0f",
             "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
             "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
  crypt_case("des zero key", 0, 1, 2, "0000000000000000", NULL, "0000000000000000");
  crypt_case("des known answer", 0, 1, 2, "133457799bbcdff1", NULL, "0123456789abcdef");
  crypt_case("des parity bits ignored", 0, 1, 2, "123456789abcdef0", NULL, "0123456789abcdef");
  crypt_case("3des one key thrice", 0, 2, 2, "133457799bbcdff1133457799bbcdff1133457799bbcdff1", NULL,
             "0123456789abcdef");
  crypt_case("3des sp800-67", 0, 2, 2, "0123456789abcdef23456789abcdef01456789abcdef0123", NULL,
             "54686520717566636b2062726f776e20666f78206a756d70");
  crypt_case("rc4 rfc6229 40-bit", 0, 4, 0, "0102030405", NULL,
             "0000000000000000000000000000000000000000000000000000000000000000");
  crypt_case("rc4 rfc6229 128-bit", 0, 4, 0, "0102030405060708090a0b0c0d0e0f10", NULL,
             "0000000000000000000000000000000000000000000000000000000000000000");

  // AES-128-CBC with padding over 16 bytes: 32 bytes, the second block E(C1 xor 16 x 0x10).
  unsigned char key[16], in[16], out[64], check[16], block[16];
  memset(key, 7, 16);
  memset(in, 'a', 16);
  size_t moved = 0;
  CCCryptorStatus s = CCCrypt(0, 0, 1, key, 16, NULL, in, 16, out, 64, &moved);
  for (int i = 0; i < 16; i++) block[i] = out[i] ^ 16;
  size_t m2 = 0;
  CCCrypt(0, 0, 2, key, 16, NULL, block, 16, check, 16, &m2);
  printf("cbc padded 16 bytes status %d moved %zu second block %d\n", (int)s, moved, memcmp(out + 16, check, 16) == 0);
  unsigned char first[32];
  memcpy(first, out, 32);
  memset(out, 0xee, sizeof out);
  s = CCCrypt(0, 0, 1, key, 16, NULL, in, 16, out, 16, &moved);
  printf("too small status %d moved %zu untouched %d\n", (int)s, moved, out[0] == 0xee && out[15] == 0xee);
  // dataOut over dataIn: the input was copied first.
  unsigned char buf[32];
  memset(buf, 'a', 16);
  s = CCCrypt(0, 0, 1, key, 16, NULL, buf, 16, buf, 32, &moved);
  printf("in place status %d equal %d\n", (int)s, memcmp(buf, first, 32) == 0);
  s = CCCrypt(0, 0, 1, key, 16, NULL, NULL, 0, out, 64, &moved);
  printf("aes empty padded status %d moved %zu\n", (int)s, moved);
  s = CCCrypt(0, 1, 1, key, 8, NULL, NULL, 0, out, 64, &moved);
  printf("des empty padded status %d moved %zu\n", (int)s, moved);
  s = CCCrypt(0, 0, 0, key, 16, NULL, NULL, 0, out, 64, &moved);
  printf("aes empty unpadded status %d moved %zu\n", (int)s, moved);
  moved = 99;
  s = CCCrypt(0, 0, 0, key, 16, NULL, in, 15, out, 64, &moved);
  printf("aes 15 bytes unpadded status %d moved %zu\n", (int)s, moved);
  moved = 99;
  s = CCCrypt(1, 0, 0, key, 16, NULL, in, 15, out, 64, &moved);
  printf("aes decrypt 15 bytes status %d moved %zu\n", (int)s, moved);
  moved = 99;
  s = CCCrypt(0, 1, 0, key, 16, NULL, in, 8, out, 64, &moved);
  printf("des 16-byte key status %d moved %zu\n", (int)s, moved);
  moved = 99;
  s = CCCrypt(0, 0, 0, key, 20, NULL, in, 16, out, 64, &moved);
  printf("aes 20-byte key status %d moved %zu\n", (int)s, moved);
  s = CCCrypt(0, 4, 0, NULL, 0, NULL, in, 16, out, 64, &moved);
  printf("rc4 empty key status %d moved %zu\n", (int)s, moved);
  s = CCCrypt(0, 0, 0, key, 16, NULL, in, 16, out, 64, NULL);
  printf("no dataOutMoved status %d\n", (int)s);

  // Padding checks on decrypt: a wrong key, empty input, and hand-made final blocks.
  unsigned char secret[40], enc[64], dec[64];
  memset(secret, 's', sizeof secret);
  CCCrypt(0, 0, 1, key, 16, NULL, secret, 40, enc, 64, &moved);
  unsigned char wrong[16];
  memset(wrong, 8, 16);
  s = CCCrypt(1, 0, 1, wrong, 16, NULL, enc, 48, dec, 64, &m2);
  printf("wrong key padded status %d moved %zu\n", (int)s, m2);
  s = CCCrypt(1, 0, 0, wrong, 16, NULL, enc, 48, dec, 64, &m2);
  printf("wrong key unpadded status %d moved %zu\n", (int)s, m2);
  s = CCCrypt(1, 0, 1, key, 16, NULL, enc, 48, dec, 64, &m2);
  printf("right key padded status %d moved %zu equal %d\n", (int)s, m2, memcmp(dec, secret, 40) == 0);
  s = CCCrypt(1, 0, 1, key, 16, NULL, NULL, 0, dec, 64, &m2);
  printf("decrypt empty padded status %d moved %zu\n", (int)s, m2);
  static const char *finals[] = {"00", "11", "02", "0303", "10"};  // last bytes of a plain block
  for (int i = 0; i < 5; i++) {
    unsigned char plain[16], ct[16];
    memset(plain, 0x03, 16);
    size_t n = unhex(finals[i], plain + 16 - strlen(finals[i]) / 2);
    (void)n;
    if (i == 4) memset(plain, 0x10, 16);
    CCCrypt(0, 0, 2, key, 16, NULL, plain, 16, ct, 16, &m2);
    s = CCCrypt(1, 0, 3, key, 16, NULL, ct, 16, dec, 64, &m2);
    printf("padding ending %s status %d moved %zu\n", finals[i], (int)s, m2);
  }
  // ECB never reads iv, even an invalid one.
  s = CCCrypt(0, 0, 2, key, 16, (const void *)0x10, in, 16, out, 64, &moved);
  printf("ecb with invalid iv status %d\n", (int)s);
  // Operation 2 decrypts, like 1.
  CCCrypt(0, 0, 0, key, 16, NULL, in, 16, enc, 16, &moved);
  s = CCCrypt(2, 0, 0, key, 16, NULL, enc, 16, dec, 16, &moved);
  printf("operation 2 status %d decrypts %d\n", (int)s, memcmp(dec, in, 16) == 0);
  // RC4 twice gives the input back; options and iv play no part.
  const char text[] = "stream cipher text";
  CCCrypt(0, 4, 3, "k3y", 3, (const void *)0x10, text, sizeof text, enc, 64, &moved);
  s = CCCrypt(1, 4, 0, "k3y", 3, NULL, enc, sizeof text, dec, 64, &moved);
  printf("rc4 twice status %d moved %zu round trip %d\n", (int)s, moved, memcmp(dec, text, sizeof text) == 0);
}

int main(void) {
  million = malloc(MILLION);
  memset(million, 'a', MILLION);
  digests();
  hmacs();
  ciphers();
  return 0;
}

// CommonCrypto calls that stop the emulation; one app per case (FATAL_<name>).
#include <CommonCrypto/CommonCrypto.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  unsigned char md[64];
  (void)md;  // not every case writes it
  printf("before\n");
  fflush(stdout);
#if defined(FATAL_hmac6)
  CCHmac(6, "k", 1, "d", 1, md);
#elif defined(FATAL_crypt3)
  size_t moved;
  CCCrypt(0, 3, 0, "0123456789abcdef", 16, NULL, "x", 1, md, sizeof md, &moved);
#elif defined(FATAL_second_final)
  CC_SHA1_CTX c;
  CC_SHA1_Init(&c);
  CC_SHA1_Final(md, &c);
  CC_SHA1_Final(md, &c);
#elif defined(FATAL_copied_context)
  CC_MD5_CTX a, b;
  CC_MD5_Init(&a);
  memcpy(&b, &a, sizeof a);
  CC_MD5_Update(&b, "x", 0);
#elif defined(FATAL_hmac_final_twice)
  CCHmacContext h;
  CCHmacInit(&h, kCCHmacAlgSHA256, "k", 1);
  CCHmacFinal(&h, md);
  CCHmacFinal(&h, md);
#elif defined(FATAL_released_cryptor)
  CCCryptorRef c;
  size_t moved;
  CCCryptorCreate(kCCEncrypt, kCCAlgorithmAES128, 0, "0123456789abcdef", 16, NULL, &c);
  CCCryptorRelease(c);
  CCCryptorUpdate(c, "x", 1, md, sizeof md, &moved);
#elif defined(FATAL_cryptor_cast)
  CCCryptorRef c;
  CCCryptorCreate(kCCEncrypt, kCCAlgorithmCAST, 0, "0123456789abcdef", 16, NULL, &c);
#endif
  printf("after\n");
  return 0;
}

/* Loops the CommonCrypto benchmarks time from the host, over 16 MiB made the same way as the host
   driver makes its copy. */
#include <CommonCrypto/CommonCrypto.h>
#include <stdlib.h>

enum { kBytes = 16 << 20 };

volatile unsigned g_sink;
static unsigned char *g_data, *g_out;
static const unsigned char kKey[16] = "0123456789abcdef", kIv[16] = "fedcba9876543210";

unsigned bench_setup(void) {
    g_data = malloc(kBytes);
    g_out = malloc(kBytes + 16);
    for (unsigned i = 0; i < kBytes; i++) g_data[i] = (unsigned char)(i * 7 + (i >> 11));
    return 0;
}

unsigned bench_sha256(void) {
    unsigned char md[32];
    CC_SHA256(g_data, kBytes, md);
    g_sink = md[0];
    return 0;
}

unsigned bench_aes_cbc(void) {
    size_t moved = 0;
    CCCrypt(kCCEncrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, kKey, 16, kIv, g_data, kBytes, g_out, kBytes + 16,
            &moved);
    g_sink = (unsigned)moved;
    return 0;
}
int main(void) { return 0; }

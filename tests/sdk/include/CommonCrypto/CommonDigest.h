// CommonCrypto's message digests.
#pragma once
#include <stdint.h>

// Declares message digests in two forms: a single call for data held in memory, and a context
// passed through Init, any number of Updates and Final for data that arrives in pieces. Both write
// the raw digest to a buffer supplied by the caller.
typedef uint32_t CC_LONG;

#define CC_MD2_DIGEST_LENGTH 16
#define CC_MD4_DIGEST_LENGTH 16
#define CC_MD5_DIGEST_LENGTH 16
// Lengths are in bytes of raw digest; hexadecimal text takes twice as many characters, here 40.
#define CC_SHA1_DIGEST_LENGTH 20
#define CC_SHA224_DIGEST_LENGTH 28
#define CC_SHA256_DIGEST_LENGTH 32
#define CC_SHA384_DIGEST_LENGTH 48
#define CC_SHA512_DIGEST_LENGTH 64

typedef struct CC_MD2state_st { int num; unsigned char data[16]; uint32_t cksm[16]; uint32_t state[16]; } CC_MD2_CTX;
typedef struct CC_MD4state_st { uint32_t A, B, C, D, Nl, Nh, data[16]; uint32_t num; } CC_MD4_CTX;
typedef struct CC_MD5state_st { uint32_t A, B, C, D, Nl, Nh, data[16]; int num; } CC_MD5_CTX;
typedef struct CC_SHA1state_st { uint32_t h0, h1, h2, h3, h4, Nl, Nh, data[16]; int num; } CC_SHA1_CTX;
// wbuf holds one input block: 16 words of 4 bytes make 64 bytes.
typedef struct CC_SHA256state_st { uint32_t count[2], hash[8], wbuf[16]; } CC_SHA256_CTX;
// The words are 64 bits wide, so one block is 128 bytes.
typedef struct CC_SHA512state_st { uint64_t count[2], hash[8], wbuf[16]; } CC_SHA512_CTX;

int CC_MD2_Init(CC_MD2_CTX *c);
// len is 32 bits, so input above 4294967295 bytes has to be split over several calls.
int CC_MD2_Update(CC_MD2_CTX *c, const void *data, CC_LONG len);
// The output buffer comes first, unlike in Init and Update, where the context leads.
int CC_MD2_Final(unsigned char *md, CC_MD2_CTX *c);
unsigned char *CC_MD2(const void *data, CC_LONG len, unsigned char *md);

int CC_MD4_Init(CC_MD4_CTX *c);
int CC_MD4_Update(CC_MD4_CTX *c, const void *data, CC_LONG len);
int CC_MD4_Final(unsigned char *md, CC_MD4_CTX *c);
unsigned char *CC_MD4(const void *data, CC_LONG len, unsigned char *md);

int CC_MD5_Init(CC_MD5_CTX *c);
int CC_MD5_Update(CC_MD5_CTX *c, const void *data, CC_LONG len);
int CC_MD5_Final(unsigned char *md, CC_MD5_CTX *c);
unsigned char *CC_MD5(const void *data, CC_LONG len, unsigned char *md);

int CC_SHA1_Init(CC_SHA1_CTX *c);
int CC_SHA1_Update(CC_SHA1_CTX *c, const void *data, CC_LONG len);
int CC_SHA1_Final(unsigned char *md, CC_SHA1_CTX *c);
unsigned char *CC_SHA1(const void *data, CC_LONG len, unsigned char *md);

int CC_SHA256_Init(CC_SHA256_CTX *c);
int CC_SHA256_Update(CC_SHA256_CTX *c, const void *data, CC_LONG len);
int CC_SHA256_Final(unsigned char *md, CC_SHA256_CTX *c);
unsigned char *CC_SHA256(const void *data, CC_LONG len, unsigned char *md);

// Uses the SHA-256 context but its own starting values, so do not mix the two families on one
// context.
int CC_SHA224_Init(CC_SHA256_CTX *c);
int CC_SHA224_Update(CC_SHA256_CTX *c, const void *data, CC_LONG len);
// Writes 28 bytes, not 32.
int CC_SHA224_Final(unsigned char *md, CC_SHA256_CTX *c);
unsigned char *CC_SHA224(const void *data, CC_LONG len, unsigned char *md);

// Shares the SHA-512 context in the same way.
int CC_SHA384_Init(CC_SHA512_CTX *c);
int CC_SHA384_Update(CC_SHA512_CTX *c, const void *data, CC_LONG len);
int CC_SHA384_Final(unsigned char *md, CC_SHA512_CTX *c);
unsigned char *CC_SHA384(const void *data, CC_LONG len, unsigned char *md);

int CC_SHA512_Init(CC_SHA512_CTX *c);
int CC_SHA512_Update(CC_SHA512_CTX *c, const void *data, CC_LONG len);
int CC_SHA512_Final(unsigned char *md, CC_SHA512_CTX *c);
// Needs 64 writable bytes at md and returns that pointer.
unsigned char *CC_SHA512(const void *data, CC_LONG len, unsigned char *md);

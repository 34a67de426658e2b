// The host-only core of CCCrypt and the digest library behind CommonCrypto: no guest memory is
// touched here, so the fuzz target and the unit tests use it without the emulator.
//
// Single DES and RC4-era ciphers live only in OpenSSL 3's "legacy" provider, so the library loads
// "legacy" and "default" into a private library context and fetches every cipher and digest
// from it. The block functions run through EVP in ECB with padding off; the CBC and ECB modes,
// PKCS#7 padding and RC4 are our own.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;
typedef struct ossl_provider_st OSSL_PROVIDER;
typedef struct evp_cipher_st EVP_CIPHER;
typedef struct evp_md_st EVP_MD;
typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace vh {

enum class CcDigest { Md5, Sha1, Sha224, Sha256, Sha384, Sha512 };

class CcCryptoLibrary {
 public:
  CcCryptoLibrary();
  ~CcCryptoLibrary();
  CcCryptoLibrary(const CcCryptoLibrary&) = delete;
  CcCryptoLibrary& operator=(const CcCryptoLibrary&) = delete;

  const EVP_MD* digest(CcDigest d) const { return digests_[static_cast<int>(d)]; }
  const EVP_CIPHER* aes_ecb(size_t key_bytes) const;  // 16, 24 or 32
  const EVP_CIPHER* des_ecb() const { return des_ecb_; }
  const EVP_CIPHER* des_ede3_ecb() const { return des_ede3_ecb_; }

 private:
  OSSL_LIB_CTX* ctx_ = nullptr;
  OSSL_PROVIDER* legacy_ = nullptr;
  OSSL_PROVIDER* default_ = nullptr;
  const EVP_MD* digests_[6] = {};
  const EVP_CIPHER* aes_[3] = {};
  const EVP_CIPHER* des_ecb_ = nullptr;
  const EVP_CIPHER* des_ede3_ecb_ = nullptr;
};

// The digest of bytes in one call; out must hold EVP's size of the digest.
void cc_digest_once(const CcCryptoLibrary& lib, CcDigest d, std::span<const uint8_t> data, uint8_t* out);
// HMAC (RFC 2104) over the digest; returns the MAC's length (at most 64).
size_t cc_hmac(const CcCryptoLibrary& lib, CcDigest d, std::span<const uint8_t> key, std::span<const uint8_t> data,
               uint8_t* out);

// CCCrypt's statuses.
inline constexpr int32_t kCcSuccess = 0;
inline constexpr int32_t kCcParamError = -4300;
inline constexpr int32_t kCcBufferTooSmall = -4301;
inline constexpr int32_t kCcAlignmentError = -4303;
inline constexpr int32_t kCcDecodeError = -4304;

inline constexpr uint32_t kCcOptionPkcs7 = 1;
inline constexpr uint32_t kCcOptionEcb = 2;

// A block cipher with its key schedule, for cc_block_mode_apply.
class CcBlockCipher {
 public:
  // Fails (ok() false) only when the host library refuses the key.
  CcBlockCipher(const EVP_CIPHER* cipher, std::span<const uint8_t> key);
  ~CcBlockCipher();
  CcBlockCipher(const CcBlockCipher&) = delete;
  CcBlockCipher& operator=(const CcBlockCipher&) = delete;
  bool ok() const { return enc_ && dec_; }
  size_t block() const { return block_; }
  // ECB over whole blocks, in place.
  void run(bool encrypt, uint8_t* data, size_t len) const;

 private:
  EVP_CIPHER_CTX* enc_ = nullptr;
  EVP_CIPHER_CTX* dec_ = nullptr;
  size_t block_ = 0;
};

// CBC or ECB over `blocks` whole blocks of data, in place; iv is one block (unused in ECB).
void cc_block_mode_apply(const CcBlockCipher& cipher, uint8_t* data, size_t blocks, const uint8_t* iv, bool encrypt,
                         bool ecb);

// RC4 keystream XORed into data, from the generator's first byte; key is 1 byte or more.
void cc_rc4_apply(std::span<const uint8_t> key, std::span<uint8_t> data);

// Supplies the IV of a CBC call: fills the block and returns true, or returns false for a NULL iv
// (the zero block). Called only when CBC needs it, after the key check.
using CcIvReader = std::function<bool(std::span<uint8_t> iv)>;

struct CcCryptOutcome {
  bool known_algorithm = true;  // false: an algorithm outside 0, 1, 2 and 4 (nothing else is set)
  int32_t status = kCcSuccess;
  std::vector<uint8_t> output;  // on success only
};

// Steps 2-4 of CCCrypt over host copies of the key and input.
CcCryptOutcome cc_crypt(const CcCryptoLibrary& lib, uint32_t operation, uint32_t algorithm, uint32_t options,
                        std::span<const uint8_t> key, const CcIvReader& read_iv, std::vector<uint8_t> data);

}  // namespace vh

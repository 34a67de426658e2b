// The host-only core of CommonCrypto: the digests (MD2 our own, the others the host library's),
// HMAC over them, CCCrypt, the cryptor objects with their modes, PBKDF2 and the RFC 3394 key wrap.
// No guest memory is touched here, so the fuzz target and the unit tests use it without the
// emulator.
//
// Single DES and RC4-era ciphers live only in OpenSSL 3's "legacy" provider, so the library loads
// "legacy" and "default" into a private library context and fetches every cipher and digest
// from it. The block functions run through EVP in ECB with padding off; the CBC and ECB modes,
// PKCS#7 padding and RC4 are our own.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;
typedef struct ossl_provider_st OSSL_PROVIDER;
typedef struct evp_cipher_st EVP_CIPHER;
typedef struct evp_md_st EVP_MD;
typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;
typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace vh {

enum class CcDigest { Md5, Sha1, Sha224, Sha256, Sha384, Sha512, Md4, Md2 };
inline constexpr size_t kCcDigestCount = 8;

class CcCryptoLibrary {
 public:
  CcCryptoLibrary();
  ~CcCryptoLibrary();
  CcCryptoLibrary(const CcCryptoLibrary&) = delete;
  CcCryptoLibrary& operator=(const CcCryptoLibrary&) = delete;

  // The host's digest; none for MD2, which is our own (CcHash).
  const EVP_MD* digest(CcDigest d) const { return digests_[static_cast<int>(d)]; }
  const EVP_CIPHER* aes_ecb(size_t key_bytes) const;  // 16, 24 or 32
  const EVP_CIPHER* des_ecb() const { return des_ecb_; }
  const EVP_CIPHER* des_ede3_ecb() const { return des_ede3_ecb_; }

 private:
  OSSL_LIB_CTX* ctx_ = nullptr;
  OSSL_PROVIDER* legacy_ = nullptr;
  OSSL_PROVIDER* default_ = nullptr;
  const EVP_MD* digests_[kCcDigestCount] = {};
  const EVP_CIPHER* aes_[3] = {};
  const EVP_CIPHER* des_ecb_ = nullptr;
  const EVP_CIPHER* des_ede3_ecb_ = nullptr;
};

inline constexpr size_t kCcMaxDigest = 64;

// One running digest: fed with update, finished once with final.
class CcHash {
 public:
  CcHash(const CcCryptoLibrary& lib, CcDigest d);
  ~CcHash();
  CcHash(CcHash&& other) noexcept;
  CcHash& operator=(CcHash&& other) noexcept;
  CcHash(const CcHash&) = delete;
  CcHash& operator=(const CcHash&) = delete;
  void update(std::span<const uint8_t> data);
  // Writes the digest (at most kCcMaxDigest bytes) and returns its length.
  size_t final(uint8_t* out);
  size_t block_size() const;

 private:
  struct Md2;
  EVP_MD_CTX* ctx_ = nullptr;
  std::unique_ptr<Md2> md2_;
};

// HMAC (RFC 2104) over one digest, fed piece by piece.
class CcHmac {
 public:
  CcHmac(const CcCryptoLibrary& lib, CcDigest d, std::span<const uint8_t> key);
  void update(std::span<const uint8_t> data) { inner_.update(data); }
  size_t final(uint8_t* out);  // the MAC, at most kCcMaxDigest bytes

 private:
  CcHash inner_, outer_;
};

// The digest of bytes in one call; out must hold kCcMaxDigest bytes.
size_t cc_digest_once(const CcCryptoLibrary& lib, CcDigest d, std::span<const uint8_t> data, uint8_t* out);
// HMAC (RFC 2104) over the digest; returns the MAC's length (at most 64).
size_t cc_hmac(const CcCryptoLibrary& lib, CcDigest d, std::span<const uint8_t> key, std::span<const uint8_t> data,
               uint8_t* out);

// CCCrypt's statuses.
inline constexpr int32_t kCcSuccess = 0;
inline constexpr int32_t kCcParamError = -4300;
inline constexpr int32_t kCcBufferTooSmall = -4301;
inline constexpr int32_t kCcAlignmentError = -4303;
inline constexpr int32_t kCcDecodeError = -4304;
inline constexpr int32_t kCcUnimplemented = -4305;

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

// The RC4 generator, run on across calls.
class CcRc4 {
 public:
  explicit CcRc4(std::span<const uint8_t> key);  // key is 1 byte or more
  void apply(std::span<uint8_t> data);

 private:
  uint8_t s_[256];
  uint8_t x_ = 0, y_ = 0;
};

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

// The cryptor object's modes (CCMode) and the algorithms a cryptor runs.
enum class CcMode : uint32_t { ecb = 1, cbc = 2, cfb = 3, ctr = 4, f8 = 5, lrw = 6, ofb = 7, xts = 8, rc4 = 9, cfb8 = 10 };
inline constexpr uint32_t kCcModeOptionCtrLe = 1;  // the counter counts in little-endian order

// A cryptor: one cipher in one mode and direction, fed piece by piece. Block modes (ECB, CBC) keep
// the partial block between calls, and with PKCS#7 padding a decryptor keeps back the last whole
// block until final, whose padding it checks; the stream modes (CFB, CFB8, OFB, CTR, RC4) give as
// many bytes as they take.
class CcCryptor {
 public:
  struct Params {
    bool encrypt = true;
    CcMode mode = CcMode::cbc;
    uint32_t algorithm = 0;
    bool pad = false;
    uint32_t mode_options = 0;
  };
  // The status (kCcSuccess, kCcParamError or kCcUnimplemented) and, on success, the cryptor; an
  // algorithm outside 0, 1, 2 and 4 gives known_algorithm false. iv is one block or none (zeros).
  struct Made {
    bool known_algorithm = true;
    int32_t status = kCcSuccess;
    std::unique_ptr<CcCryptor> cryptor;
  };
  static Made make(const CcCryptoLibrary& lib, const Params& p, std::span<const uint8_t> key,
                   std::optional<std::span<const uint8_t>> iv);
  ~CcCryptor();

  // The bytes update or final would give for `input` more bytes (an upper bound when decrypting
  // with padding).
  size_t output_length(size_t input, bool final) const;
  // Runs the input; kCcSuccess with the output, or the status with nothing changed.
  int32_t update(std::span<const uint8_t> input, std::vector<uint8_t>& out);
  int32_t final(std::vector<uint8_t>& out);
  // A new IV (none: zeros) and no partial block; the key stays.
  void reset(std::optional<std::span<const uint8_t>> iv);
  size_t block() const { return block_; }

 private:
  CcCryptor() = default;
  void set_iv(std::optional<std::span<const uint8_t>> iv);
  void stream(uint8_t* data, size_t n);
  Params p_;
  std::unique_ptr<CcBlockCipher> cipher_;
  std::unique_ptr<CcRc4> rc4_;
  std::unique_ptr<CcRc4> rc4_start_;  // the generator as made, for reset
  size_t block_ = 1;
  uint8_t iv_[16] = {};        // CBC's previous block, the feedback or counter register
  uint8_t keystream_[16] = {};
  size_t used_ = 16;           // keystream bytes used (stream modes)
  std::vector<uint8_t> pending_;
};

// PBKDF2 (RFC 2898) with HMAC over the digest; false when the host library refuses.
bool cc_pbkdf2(const CcCryptoLibrary& lib, CcDigest prf, std::span<const uint8_t> password,
               std::span<const uint8_t> salt, uint32_t rounds, std::span<uint8_t> out);

// The AES key wrap of RFC 3394 with the 8-byte initial value; raw is whole 8-byte blocks, two or
// more. Wrapping gives raw.size() + 8 bytes; unwrapping gives nothing when the check value fails.
std::vector<uint8_t> cc_aes_key_wrap(const CcCryptoLibrary& lib, std::span<const uint8_t> kek,
                                     std::span<const uint8_t, 8> iv, std::span<const uint8_t> raw);
std::optional<std::vector<uint8_t>> cc_aes_key_unwrap(const CcCryptoLibrary& lib, std::span<const uint8_t> kek,
                                                      std::span<const uint8_t, 8> iv,
                                                      std::span<const uint8_t> wrapped);

}  // namespace vh

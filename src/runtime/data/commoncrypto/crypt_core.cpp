#include "runtime/data/commoncrypto/crypt_core.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "common/panic.h"

namespace vh {

CcCryptoLibrary::CcCryptoLibrary() {
  ctx_ = OSSL_LIB_CTX_new();
  if (!ctx_) panic("commoncrypto: the host crypto library gives no library context");
  legacy_ = OSSL_PROVIDER_load(ctx_, "legacy");
  default_ = OSSL_PROVIDER_load(ctx_, "default");
  if (!legacy_ || !default_) panic("commoncrypto: the host crypto library's legacy and default providers do not load");
  static constexpr const char* kDigests[] = {"MD5", "SHA1", "SHA224", "SHA256", "SHA384", "SHA512"};
  for (int i = 0; i < 6; i++) digests_[i] = EVP_MD_fetch(ctx_, kDigests[i], nullptr);
  aes_[0] = EVP_CIPHER_fetch(ctx_, "AES-128-ECB", nullptr);
  aes_[1] = EVP_CIPHER_fetch(ctx_, "AES-192-ECB", nullptr);
  aes_[2] = EVP_CIPHER_fetch(ctx_, "AES-256-ECB", nullptr);
  des_ecb_ = EVP_CIPHER_fetch(ctx_, "DES-ECB", nullptr);
  des_ede3_ecb_ = EVP_CIPHER_fetch(ctx_, "DES-EDE3-ECB", nullptr);
  bool all = des_ecb_ && des_ede3_ecb_ && aes_[0] && aes_[1] && aes_[2];
  for (auto* d : digests_) all = all && d;
  if (!all) panic("commoncrypto: a digest or cipher is missing from the host crypto library");
}

CcCryptoLibrary::~CcCryptoLibrary() {
  for (auto* d : digests_) EVP_MD_free(const_cast<EVP_MD*>(d));
  for (auto* c : aes_) EVP_CIPHER_free(const_cast<EVP_CIPHER*>(c));
  EVP_CIPHER_free(const_cast<EVP_CIPHER*>(des_ecb_));
  EVP_CIPHER_free(const_cast<EVP_CIPHER*>(des_ede3_ecb_));
  if (legacy_) OSSL_PROVIDER_unload(legacy_);
  if (default_) OSSL_PROVIDER_unload(default_);
  OSSL_LIB_CTX_free(ctx_);
}

const EVP_CIPHER* CcCryptoLibrary::aes_ecb(size_t key_bytes) const {
  switch (key_bytes) {
    case 16: return aes_[0];
    case 24: return aes_[1];
    case 32: return aes_[2];
    default: return nullptr;
  }
}

void cc_digest_once(const CcCryptoLibrary& lib, CcDigest d, std::span<const uint8_t> data, uint8_t* out) {
  unsigned int n = 0;
  if (!EVP_Digest(data.data(), data.size(), out, &n, lib.digest(d), nullptr))
    panic("commoncrypto: the host digest failed");
}

size_t cc_hmac(const CcCryptoLibrary& lib, CcDigest d, std::span<const uint8_t> key, std::span<const uint8_t> data,
               uint8_t* out) {
  static const uint8_t kNothing = 0;
  unsigned int n = 0;
  // HMAC() takes a NULL key as "reuse the last key"; an empty key is a pointer with length 0.
  if (!HMAC(lib.digest(d), key.empty() ? &kNothing : key.data(), int(key.size()), data.data(), data.size(), out, &n))
    panic("commoncrypto: the host HMAC failed");
  return n;
}

CcBlockCipher::CcBlockCipher(const EVP_CIPHER* cipher, std::span<const uint8_t> key)
    : block_(size_t(EVP_CIPHER_get_block_size(cipher))) {
  enc_ = EVP_CIPHER_CTX_new();
  dec_ = EVP_CIPHER_CTX_new();
  if (!enc_ || !dec_ || !EVP_CipherInit_ex2(enc_, cipher, key.data(), nullptr, 1, nullptr) ||
      !EVP_CipherInit_ex2(dec_, cipher, key.data(), nullptr, 0, nullptr)) {
    EVP_CIPHER_CTX_free(enc_);
    EVP_CIPHER_CTX_free(dec_);
    enc_ = dec_ = nullptr;
    return;
  }
  EVP_CIPHER_CTX_set_padding(enc_, 0);
  EVP_CIPHER_CTX_set_padding(dec_, 0);
}

CcBlockCipher::~CcBlockCipher() {
  EVP_CIPHER_CTX_free(enc_);
  EVP_CIPHER_CTX_free(dec_);
}

void CcBlockCipher::run(bool encrypt, uint8_t* data, size_t len) const {
  // EVP takes int lengths: whole blocks in slices well below INT_MAX.
  constexpr size_t kSlice = size_t(1) << 30;
  while (len) {
    size_t n = std::min(len, kSlice);
    int out = 0;
    if (!EVP_CipherUpdate(encrypt ? enc_ : dec_, data, &out, data, int(n)) || size_t(out) != n)
      panic("commoncrypto: the host block cipher failed");
    data += n;
    len -= n;
  }
}

namespace {

// dst ^= src over one block of 8 or 16 bytes, a word at a time.
inline void xor_block(uint8_t* dst, const uint8_t* src, size_t b) {
  for (size_t k = 0; k < b; k += 8) {
    uint64_t x, y;
    std::memcpy(&x, dst + k, 8);
    std::memcpy(&y, src + k, 8);
    x ^= y;
    std::memcpy(dst + k, &x, 8);
  }
}

}  // namespace

void cc_block_mode_apply(const CcBlockCipher& cipher, uint8_t* data, size_t blocks, const uint8_t* iv, bool encrypt,
                         bool ecb) {
  const size_t b = cipher.block();
  if (ecb) {
    cipher.run(encrypt, data, blocks * b);
    return;
  }
  if (encrypt) {
    const uint8_t* prev = iv;
    for (size_t i = 0; i < blocks; i++) {
      uint8_t* block = data + i * b;
      xor_block(block, prev, b);
      cipher.run(true, block, b);
      prev = block;
    }
    return;
  }
  // Decrypting: every block is deciphered at once, then XORed with the ciphertext before it.
  std::vector<uint8_t> cipher_text(data, data + blocks * b);
  cipher.run(false, data, blocks * b);
  for (size_t i = 0; i < blocks; i++) {
    const uint8_t* prev = i == 0 ? iv : cipher_text.data() + (i - 1) * b;
    xor_block(data + i * b, prev, b);
  }
}

void cc_rc4_apply(std::span<const uint8_t> key, std::span<uint8_t> data) {
  uint8_t s[256];
  for (int i = 0; i < 256; i++) s[i] = uint8_t(i);
  uint8_t j = 0;
  for (size_t i = 0; i < 256; i++) {
    j = uint8_t(j + s[i] + key[i % key.size()]);
    std::swap(s[i], s[j]);
  }
  uint8_t x = 0, y = 0;
  for (uint8_t& byte : data) {
    x = uint8_t(x + 1);
    y = uint8_t(y + s[x]);
    std::swap(s[x], s[y]);
    byte ^= s[uint8_t(s[x] + s[y])];
  }
}

namespace {

CcCryptOutcome failure(int32_t status) {
  CcCryptOutcome o;
  o.status = status;
  return o;
}

// PKCS#7 check in full: p from 1 to B, p no longer than the result, all p bytes equal to p.
bool strip_padding(std::vector<uint8_t>& data, size_t block) {
  if (data.empty()) return false;
  size_t p = data.back();
  if (p < 1 || p > block || p > data.size()) return false;
  for (size_t i = data.size() - p; i < data.size(); i++)
    if (data[i] != p) return false;
  data.resize(data.size() - p);
  return true;
}

}  // namespace

CcCryptOutcome cc_crypt(const CcCryptoLibrary& lib, uint32_t operation, uint32_t algorithm, uint32_t options,
                        std::span<const uint8_t> key, const CcIvReader& read_iv, std::vector<uint8_t> data) {
  const EVP_CIPHER* cipher = nullptr;
  switch (algorithm) {
    case 0: cipher = lib.aes_ecb(key.size()); break;
    case 1: cipher = key.size() == 8 ? lib.des_ecb() : nullptr; break;
    case 2: cipher = key.size() == 24 ? lib.des_ede3_ecb() : nullptr; break;
    case 4:
      if (key.empty()) return failure(kCcParamError);
      cc_rc4_apply(key, data);
      return CcCryptOutcome{true, kCcSuccess, std::move(data)};
    default: {
      CcCryptOutcome o;
      o.known_algorithm = false;
      return o;
    }
  }
  if (!cipher) return failure(kCcParamError);
  CcBlockCipher block_cipher(cipher, key);
  if (!block_cipher.ok()) return failure(kCcParamError);
  const size_t b = block_cipher.block();
  const bool ecb = options & kCcOptionEcb;
  const bool pad = options & kCcOptionPkcs7;
  const bool encrypt = operation == 0;
  uint8_t iv[16] = {};
  if (!ecb && (!read_iv || !read_iv(std::span(iv, b)))) std::memset(iv, 0, sizeof iv);
  if (encrypt && pad) {
    size_t p = b - data.size() % b;
    data.insert(data.end(), p, uint8_t(p));
  }
  if (data.size() % b) return failure(kCcAlignmentError);
  cc_block_mode_apply(block_cipher, data.data(), data.size() / b, iv, encrypt, ecb);
  if (!encrypt && pad && !strip_padding(data, b)) return failure(kCcDecodeError);
  return CcCryptOutcome{true, kCcSuccess, std::move(data)};
}

}  // namespace vh

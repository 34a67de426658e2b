#include "runtime/data/commoncrypto/crypt_core.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "common/panic.h"

namespace vh {

CcCryptoLibrary::CcCryptoLibrary() {
  ctx_ = OSSL_LIB_CTX_new();
  if (!ctx_) panic("commoncrypto: the host crypto library gives no library context");
  legacy_ = OSSL_PROVIDER_load(ctx_, "legacy");
  default_ = OSSL_PROVIDER_load(ctx_, "default");
  if (!legacy_ || !default_) panic("commoncrypto: the host crypto library's legacy and default providers do not load");
  // MD2 (the last) is not in the host library: CcHash runs our own.
  static constexpr const char* kDigests[] = {"MD5", "SHA1", "SHA224", "SHA256", "SHA384", "SHA512", "MD4"};
  for (size_t i = 0; i < std::size(kDigests); i++) digests_[i] = EVP_MD_fetch(ctx_, kDigests[i], nullptr);
  aes_[0] = EVP_CIPHER_fetch(ctx_, "AES-128-ECB", nullptr);
  aes_[1] = EVP_CIPHER_fetch(ctx_, "AES-192-ECB", nullptr);
  aes_[2] = EVP_CIPHER_fetch(ctx_, "AES-256-ECB", nullptr);
  des_ecb_ = EVP_CIPHER_fetch(ctx_, "DES-ECB", nullptr);
  des_ede3_ecb_ = EVP_CIPHER_fetch(ctx_, "DES-EDE3-ECB", nullptr);
  bool all = des_ecb_ && des_ede3_ecb_ && aes_[0] && aes_[1] && aes_[2];
  for (size_t i = 0; i + 1 < kCcDigestCount; i++) all = all && digests_[i];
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

// MD2 as RFC 1319 defines it: the 16-byte blocks mixed through the permutation of pi's digits,
// with the running checksum appended as a last block.
struct CcHash::Md2 {
  uint8_t x[48] = {};
  uint8_t checksum[16] = {};
  uint8_t partial[16] = {};
  size_t used = 0;

  static constexpr uint8_t kPi[256] = {
      41,  46,  67,  201, 162, 216, 124, 1,   61,  54,  84,  161, 236, 240, 6,   19,  98,  167, 5,   243, 192, 199,
      115, 140, 152, 147, 43,  217, 188, 76,  130, 202, 30,  155, 87,  60,  253, 212, 224, 22,  103, 66,  111, 24,
      138, 23,  229, 18,  190, 78,  196, 214, 218, 158, 222, 73,  160, 251, 245, 142, 187, 47,  238, 122, 169, 104,
      121, 145, 21,  178, 7,   63,  148, 194, 16,  137, 11,  34,  95,  33,  128, 127, 93,  154, 90,  144, 50,  39,
      53,  62,  204, 231, 191, 247, 151, 3,   255, 25,  48,  179, 72,  165, 181, 209, 215, 94,  146, 42,  172, 86,
      170, 198, 79,  184, 56,  210, 150, 164, 125, 182, 118, 252, 107, 226, 156, 116, 4,   241, 69,  157, 112, 89,
      100, 113, 135, 32,  134, 91,  207, 101, 230, 45,  168, 2,   27,  96,  37,  173, 174, 176, 185, 246, 28,  70,
      97,  105, 52,  64,  126, 15,  85,  71,  163, 35,  221, 81,  175, 58,  195, 92,  249, 206, 186, 197, 234, 38,
      44,  83,  13,  110, 133, 40,  132, 9,   211, 223, 205, 244, 65,  129, 77,  82,  106, 220, 55,  200, 108, 193,
      171, 250, 36,  225, 123, 8,   12,  189, 177, 74,  120, 136, 149, 139, 227, 99,  232, 109, 233, 203, 213, 254,
      59,  0,   29,  57,  242, 239, 183, 14,  102, 88,  208, 228, 166, 119, 114, 248, 235, 117, 75,  10,  49,  68,
      80,  180, 143, 237, 31,  26,  219, 153, 141, 51,  159, 17,  131, 20};

  void mix(const uint8_t* block) {
    for (int j = 0; j < 16; j++) {
      x[16 + j] = block[j];
      x[32 + j] = uint8_t(x[16 + j] ^ x[j]);
    }
    uint8_t t = 0;
    for (int round = 0; round < 18; round++) {
      for (uint8_t& b : x) t = b ^= kPi[t];
      t = uint8_t(t + round);
    }
  }
  void block(const uint8_t* b) {
    uint8_t last = checksum[15];
    for (int j = 0; j < 16; j++) last = checksum[j] ^= kPi[b[j] ^ last];
    mix(b);
  }
  void update(std::span<const uint8_t> data) {
    for (uint8_t byte : data) {
      partial[used++] = byte;
      if (used == 16) {
        block(partial);
        used = 0;
      }
    }
  }
  void final(uint8_t* out) {
    const uint8_t pad = uint8_t(16 - used);
    std::memset(partial + used, pad, pad);
    block(partial);
    uint8_t sum[16];
    std::memcpy(sum, checksum, 16);
    mix(sum);
    std::memcpy(out, x, 16);
  }
};

CcHash::CcHash(const CcCryptoLibrary& lib, CcDigest d) {
  if (d == CcDigest::Md2) {
    md2_ = std::make_unique<Md2>();
    return;
  }
  ctx_ = EVP_MD_CTX_new();
  if (!ctx_ || !EVP_DigestInit_ex2(ctx_, lib.digest(d), nullptr)) panic("commoncrypto: the host digest failed");
}

CcHash::~CcHash() { EVP_MD_CTX_free(ctx_); }

CcHash::CcHash(CcHash&& other) noexcept : ctx_(std::exchange(other.ctx_, nullptr)), md2_(std::move(other.md2_)) {}

CcHash& CcHash::operator=(CcHash&& other) noexcept {
  std::swap(ctx_, other.ctx_);
  std::swap(md2_, other.md2_);
  return *this;
}

void CcHash::update(std::span<const uint8_t> data) {
  if (md2_) return md2_->update(data);
  if (!data.empty() && !EVP_DigestUpdate(ctx_, data.data(), data.size())) panic("commoncrypto: the host digest failed");
}

size_t CcHash::final(uint8_t* out) {
  if (md2_) {
    md2_->final(out);
    return 16;
  }
  unsigned int n = 0;
  if (!EVP_DigestFinal_ex(ctx_, out, &n)) panic("commoncrypto: the host digest failed");
  return n;
}

size_t CcHash::block_size() const { return md2_ ? 16 : size_t(EVP_MD_CTX_get_block_size(ctx_)); }

CcHmac::CcHmac(const CcCryptoLibrary& lib, CcDigest d, std::span<const uint8_t> key) : inner_(lib, d), outer_(lib, d) {
  // A key longer than the block is replaced by its digest; the key is then zero-padded to the block.
  const size_t b = inner_.block_size();
  uint8_t k[128] = {};
  if (key.size() > b)
    cc_digest_once(lib, d, key, k);
  else
    std::copy(key.begin(), key.end(), k);
  uint8_t pad[128];
  for (size_t i = 0; i < b; i++) pad[i] = k[i] ^ 0x36;
  inner_.update(std::span(pad, b));
  for (size_t i = 0; i < b; i++) pad[i] = k[i] ^ 0x5c;
  outer_.update(std::span(pad, b));
  OPENSSL_cleanse(k, sizeof k);
  OPENSSL_cleanse(pad, sizeof pad);
}

size_t CcHmac::final(uint8_t* out) {
  uint8_t inner[kCcMaxDigest];
  size_t n = inner_.final(inner);
  outer_.update(std::span(inner, n));
  return outer_.final(out);
}

size_t cc_digest_once(const CcCryptoLibrary& lib, CcDigest d, std::span<const uint8_t> data, uint8_t* out) {
  CcHash h(lib, d);
  h.update(data);
  return h.final(out);
}

size_t cc_hmac(const CcCryptoLibrary& lib, CcDigest d, std::span<const uint8_t> key, std::span<const uint8_t> data,
               uint8_t* out) {
  CcHmac h(lib, d, key);
  h.update(data);
  return h.final(out);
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

CcRc4::CcRc4(std::span<const uint8_t> key) {
  for (int i = 0; i < 256; i++) s_[i] = uint8_t(i);
  uint8_t j = 0;
  for (size_t i = 0; i < 256; i++) {
    j = uint8_t(j + s_[i] + key[i % key.size()]);
    std::swap(s_[i], s_[j]);
  }
}

void CcRc4::apply(std::span<uint8_t> data) {
  for (uint8_t& byte : data) {
    x_ = uint8_t(x_ + 1);
    y_ = uint8_t(y_ + s_[x_]);
    std::swap(s_[x_], s_[y_]);
    byte ^= s_[uint8_t(s_[x_] + s_[y_])];
  }
}

void cc_rc4_apply(std::span<const uint8_t> key, std::span<uint8_t> data) { CcRc4(key).apply(data); }

namespace {

CcCryptOutcome failure(int32_t status) {
  CcCryptOutcome o;
  o.status = status;
  return o;
}

// The block cipher of an algorithm for the key, or none when the key's length does not suit it
// (AES, DES and triple DES; the caller handles RC4 and the others).
const EVP_CIPHER* block_cipher_for(const CcCryptoLibrary& lib, uint32_t algorithm, size_t key_bytes) {
  switch (algorithm) {
    case 0: return lib.aes_ecb(key_bytes);
    case 1: return key_bytes == 8 ? lib.des_ecb() : nullptr;
    case 2: return key_bytes == 24 ? lib.des_ede3_ecb() : nullptr;
    default: return nullptr;
  }
}

bool known_algorithm(uint32_t algorithm) { return algorithm <= 2 || algorithm == 4; }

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
  if (!known_algorithm(algorithm)) {
    CcCryptOutcome o;
    o.known_algorithm = false;
    return o;
  }
  if (algorithm == 4) {
    if (key.empty()) return failure(kCcParamError);
    cc_rc4_apply(key, data);
    return CcCryptOutcome{true, kCcSuccess, std::move(data)};
  }
  const EVP_CIPHER* cipher = block_cipher_for(lib, algorithm, key.size());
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

CcCryptor::Made CcCryptor::make(const CcCryptoLibrary& lib, const Params& p, std::span<const uint8_t> key,
                                std::optional<std::span<const uint8_t>> iv) {
  Made made;
  if (!known_algorithm(p.algorithm)) {
    made.known_algorithm = false;
    return made;
  }
  const uint32_t mode = static_cast<uint32_t>(p.mode);
  if (mode < 1 || mode > 10 || (p.mode == CcMode::rc4) != (p.algorithm == 4)) {
    made.status = kCcParamError;
    return made;
  }
  if (p.mode == CcMode::f8 || p.mode == CcMode::lrw || p.mode == CcMode::xts) {
    made.status = kCcUnimplemented;
    return made;
  }
  std::unique_ptr<CcCryptor> c(new CcCryptor);
  c->p_ = p;
  if (p.mode == CcMode::rc4) {
    // RC4 keys run from 1 to 512 bytes.
    if (key.empty() || key.size() > 512) {
      made.status = kCcParamError;
      return made;
    }
    c->rc4_ = std::make_unique<CcRc4>(key);
    c->rc4_start_ = std::make_unique<CcRc4>(*c->rc4_);
  } else {
    const EVP_CIPHER* cipher = block_cipher_for(lib, p.algorithm, key.size());
    if (cipher) c->cipher_ = std::make_unique<CcBlockCipher>(cipher, key);
    if (!c->cipher_ || !c->cipher_->ok()) {
      made.status = kCcParamError;
      return made;
    }
    c->block_ = c->cipher_->block();
    c->set_iv(iv);
  }
  made.cryptor = std::move(c);
  return made;
}

CcCryptor::~CcCryptor() = default;

void CcCryptor::set_iv(std::optional<std::span<const uint8_t>> iv) {
  std::memset(iv_, 0, sizeof iv_);
  if (iv && p_.mode != CcMode::ecb) std::copy_n(iv->begin(), std::min(iv->size(), block_), iv_);
  used_ = block_;
}

void CcCryptor::reset(std::optional<std::span<const uint8_t>> iv) {
  pending_.clear();
  if (rc4_) {
    *rc4_ = *rc4_start_;
    return;
  }
  set_iv(iv);
}

// The stream modes over n bytes in place: CFB feeds the ciphertext back a block (CFB) or a byte
// (CFB8) at a time, OFB feeds the cipher's output back, CTR enciphers a counter; all run the
// cipher forwards in both directions.
void CcCryptor::stream(uint8_t* data, size_t n) {
  if (rc4_) return rc4_->apply(std::span(data, n));
  const size_t b = block_;
  for (size_t i = 0; i < n; i++) {
    if (p_.mode == CcMode::cfb8) {
      std::memcpy(keystream_, iv_, b);
      cipher_->run(true, keystream_, b);
      const uint8_t in = data[i];
      data[i] ^= keystream_[0];
      std::memmove(iv_, iv_ + 1, b - 1);
      iv_[b - 1] = p_.encrypt ? data[i] : in;
      continue;
    }
    if (used_ == b) {
      std::memcpy(keystream_, iv_, b);
      cipher_->run(true, keystream_, b);
      if (p_.mode == CcMode::ofb) std::memcpy(iv_, keystream_, b);
      if (p_.mode == CcMode::ctr) {
        const bool little = p_.mode_options & kCcModeOptionCtrLe;
        for (size_t k = 0; k < b; k++) {
          uint8_t& digit = iv_[little ? k : b - 1 - k];
          if (++digit) break;
        }
      }
      used_ = 0;
    }
    const uint8_t in = data[i];
    data[i] ^= keystream_[used_];
    if (p_.mode == CcMode::cfb) iv_[used_] = p_.encrypt ? data[i] : in;
    used_++;
  }
}

size_t CcCryptor::output_length(size_t input, bool final) const {
  if (p_.mode != CcMode::ecb && p_.mode != CcMode::cbc) return input;
  const size_t total = pending_.size() + input;
  if (final && p_.encrypt && p_.pad) return (total / block_ + 1) * block_;
  return total / block_ * block_;
}

int32_t CcCryptor::update(std::span<const uint8_t> input, std::vector<uint8_t>& out) {
  out.clear();
  if (p_.mode != CcMode::ecb && p_.mode != CcMode::cbc) {
    out.assign(input.begin(), input.end());
    stream(out.data(), out.size());
    return kCcSuccess;
  }
  const size_t b = block_;
  const size_t total = pending_.size() + input.size();
  size_t blocks = total / b;
  // A decryptor with padding keeps the last whole block back: final checks its padding.
  if (!p_.encrypt && p_.pad && blocks && total % b == 0) blocks--;
  out.reserve(blocks * b);
  out.assign(pending_.begin(), pending_.end());
  out.insert(out.end(), input.begin(), input.end());
  pending_.assign(out.begin() + ptrdiff_t(blocks * b), out.end());
  out.resize(blocks * b);
  if (!blocks) return kCcSuccess;
  if (p_.mode == CcMode::ecb) {
    cipher_->run(p_.encrypt, out.data(), out.size());
    return kCcSuccess;
  }
  uint8_t next_iv[16];
  if (!p_.encrypt) std::memcpy(next_iv, out.data() + out.size() - b, b);
  cc_block_mode_apply(*cipher_, out.data(), blocks, iv_, p_.encrypt, false);
  std::memcpy(iv_, p_.encrypt ? out.data() + out.size() - b : next_iv, b);
  return kCcSuccess;
}

int32_t CcCryptor::final(std::vector<uint8_t>& out) {
  out.clear();
  if (p_.mode != CcMode::ecb && p_.mode != CcMode::cbc) return kCcSuccess;
  const size_t b = block_;
  if (!p_.pad) {
    if (!pending_.empty()) return kCcAlignmentError;
    return kCcSuccess;
  }
  std::vector<uint8_t> last = pending_;
  if (p_.encrypt) {
    const size_t p = b - last.size();
    last.insert(last.end(), p, uint8_t(p));
  } else if (last.size() != b) {
    return last.empty() ? kCcDecodeError : kCcAlignmentError;
  }
  uint8_t next_iv[16];
  if (!p_.encrypt) std::memcpy(next_iv, last.data(), b);
  if (p_.mode == CcMode::ecb)
    cipher_->run(p_.encrypt, last.data(), b);
  else
    cc_block_mode_apply(*cipher_, last.data(), 1, iv_, p_.encrypt, false);
  if (!p_.encrypt && !strip_padding(last, b)) return kCcDecodeError;
  if (p_.mode == CcMode::cbc) std::memcpy(iv_, p_.encrypt ? last.data() + last.size() - b : next_iv, b);
  pending_.clear();
  out = std::move(last);
  return kCcSuccess;
}

bool cc_pbkdf2(const CcCryptoLibrary& lib, CcDigest prf, std::span<const uint8_t> password,
               std::span<const uint8_t> salt, uint32_t rounds, std::span<uint8_t> out) {
  static const char kNothing = 0;
  // The host's PBKDF2 takes int lengths and counts; guest lengths stay below 2^30.
  if (password.size() > INT32_MAX || salt.size() > INT32_MAX || out.size() > INT32_MAX || rounds > INT32_MAX)
    return false;
  const char* pass = password.empty() ? &kNothing : reinterpret_cast<const char*>(password.data());
  return PKCS5_PBKDF2_HMAC(pass, int(password.size()), salt.empty() ? nullptr : salt.data(), int(salt.size()),
                           int(rounds), lib.digest(prf), int(out.size()), out.data()) == 1;
}

namespace {

// The 64-bit step number t of RFC 3394, big-endian, XORed into the check value.
void xor_step(uint8_t* a, uint64_t t) {
  for (int k = 7; k >= 0; k--, t >>= 8) a[k] ^= uint8_t(t);
}

}  // namespace

std::vector<uint8_t> cc_aes_key_wrap(const CcCryptoLibrary& lib, std::span<const uint8_t> kek,
                                     std::span<const uint8_t, 8> iv, std::span<const uint8_t> raw) {
  CcBlockCipher aes(lib.aes_ecb(kek.size()), kek);
  const size_t n = raw.size() / 8;
  std::vector<uint8_t> out(8 + raw.size());
  std::copy(iv.begin(), iv.end(), out.begin());
  std::copy(raw.begin(), raw.end(), out.begin() + 8);
  uint8_t b[16];
  for (uint64_t j = 0; j < 6; j++)
    for (size_t i = 1; i <= n; i++) {
      std::memcpy(b, out.data(), 8);
      std::memcpy(b + 8, out.data() + 8 * i, 8);
      aes.run(true, b, 16);
      xor_step(b, n * j + i);
      std::memcpy(out.data(), b, 8);
      std::memcpy(out.data() + 8 * i, b + 8, 8);
    }
  return out;
}

std::optional<std::vector<uint8_t>> cc_aes_key_unwrap(const CcCryptoLibrary& lib, std::span<const uint8_t> kek,
                                                      std::span<const uint8_t, 8> iv,
                                                      std::span<const uint8_t> wrapped) {
  CcBlockCipher aes(lib.aes_ecb(kek.size()), kek);
  const size_t n = wrapped.size() / 8 - 1;
  uint8_t a[8];
  std::memcpy(a, wrapped.data(), 8);
  std::vector<uint8_t> r(wrapped.begin() + 8, wrapped.end());
  uint8_t b[16];
  for (uint64_t j = 6; j-- > 0;)
    for (size_t i = n; i >= 1; i--) {
      std::memcpy(b, a, 8);
      xor_step(b, n * j + i);
      std::memcpy(b + 8, r.data() + 8 * (i - 1), 8);
      aes.run(false, b, 16);
      std::memcpy(a, b, 8);
      std::memcpy(r.data() + 8 * (i - 1), b + 8, 8);
    }
  if (CRYPTO_memcmp(a, iv.data(), 8) != 0) return std::nullopt;
  return r;
}

}  // namespace vh

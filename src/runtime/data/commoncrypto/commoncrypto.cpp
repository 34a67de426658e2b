#include "runtime/data/commoncrypto/commoncrypto.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/panic.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/data/commoncrypto/state.h"

namespace vh {

namespace {

CcState& cc_state(Environment& env) { return env_state<CcState>(env); }

const CcCryptoLibrary& library(Environment& env) {
  auto& lib = cc_state(env).library;
  if (!lib) lib = std::make_unique<CcCryptoLibrary>();
  return *lib;
}

// One digest family of the incremental interface: its digest, its name and its length.
struct Family {
  CcDigest digest;
  std::string_view name;  // "CC_MD5"
  GuestSize size;
};

constexpr Family kMd2{CcDigest::Md2, "CC_MD2", 16};
constexpr Family kMd4{CcDigest::Md4, "CC_MD4", 16};
constexpr Family kMd5{CcDigest::Md5, "CC_MD5", 16};
constexpr Family kSha1{CcDigest::Sha1, "CC_SHA1", 20};
constexpr Family kSha224{CcDigest::Sha224, "CC_SHA224", 28};
constexpr Family kSha256{CcDigest::Sha256, "CC_SHA256", 32};
constexpr Family kSha384{CcDigest::Sha384, "CC_SHA384", 48};
constexpr Family kSha512{CcDigest::Sha512, "CC_SHA512", 64};

std::unordered_map<GuestAddr, CcHash>& table(Environment& env, const Family& f) {
  return cc_state(env).digests[static_cast<size_t>(f.digest)];
}

[[noreturn]] void not_initialised(Environment& env, const Family& f, std::string_view call) {
  env_guest_crash(env, std::string(f.name) + "_" + std::string(call) + " on a context that was not initialised with " +
                           std::string(f.name) + "_Init");
}

template <const Family& F>
uint32_t digest_init(Environment& env, GuestAddr c) {
  auto& t = table(env, F);
  t.insert_or_assign(c, CcHash(library(env), F.digest));
  return 1;
}

template <const Family& F>
uint32_t digest_update(Environment& env, GuestAddr c, GuestAddr data, GuestSize len) {
  auto bytes = env.mem().bytes(data, len);
  auto& t = table(env, F);
  auto it = t.find(c);
  if (it == t.end()) not_initialised(env, F, "Update");
  it->second.update(bytes);
  return 1;
}

template <const Family& F>
uint32_t digest_final(Environment& env, GuestAddr md, GuestAddr c) {
  auto& t = table(env, F);
  auto it = t.find(c);
  if (it == t.end()) not_initialised(env, F, "Final");
  CcHash h = std::move(it->second);
  t.erase(it);
  uint8_t out[kCcMaxDigest];
  h.final(out);
  env.mem().write_bytes(md, std::span<const uint8_t>(out, F.size));
  return 1;
}

template <const Family& F>
GuestAddr digest_once(Environment& env, GuestAddr data, GuestSize len, GuestAddr md) {
  auto bytes = env.mem().bytes(data, len);
  uint8_t out[kCcMaxDigest];
  cc_digest_once(library(env), F.digest, bytes, out);
  env.mem().write_bytes(md, std::span<const uint8_t>(out, F.size));
  return md;
}

// The HMAC algorithms by number (CCHmacAlgorithm).
CcDigest hmac_digest(Environment& env, std::string_view call, uint32_t algorithm) {
  static constexpr CcDigest kByNumber[] = {CcDigest::Sha1,   CcDigest::Md5,    CcDigest::Sha256,
                                           CcDigest::Sha384, CcDigest::Sha512, CcDigest::Sha224};
  if (algorithm >= std::size(kByNumber))
    env_guest_crash(env, std::string(call) + ": algorithm " + std::to_string(algorithm) + " does not exist");
  return kByNumber[algorithm];
}

void cc_hmac_fn(Environment& env, uint32_t algorithm, GuestAddr key, GuestSize key_len, GuestAddr data,
                GuestSize data_len, GuestAddr mac_out) {
  GuestMemory& mem = env.mem();
  auto key_bytes = mem.bytes(key, key_len);
  auto data_bytes = mem.bytes(data, data_len);
  const CcDigest d = hmac_digest(env, "CCHmac", algorithm);
  uint8_t out[kCcMaxDigest];
  size_t n = cc_hmac(library(env), d, key_bytes, data_bytes, out);
  mem.write_bytes(mac_out, std::span<const uint8_t>(out, n));
}

// The incremental HMAC keeps its state on the host under the CCHmacContext's address, as the
// digests do.
void cc_hmac_init(Environment& env, GuestAddr ctx, uint32_t algorithm, GuestAddr key, GuestSize key_len) {
  auto key_bytes = env.mem().bytes(key, key_len);
  const CcDigest d = hmac_digest(env, "CCHmacInit", algorithm);
  cc_state(env).hmacs.insert_or_assign(ctx, CcHmac(library(env), d, key_bytes));
}

CcHmac& hmac_of(Environment& env, GuestAddr ctx, std::string_view call) {
  auto& hmacs = cc_state(env).hmacs;
  auto it = hmacs.find(ctx);
  if (it == hmacs.end())
    env_guest_crash(env, std::string(call) + " on a context that was not initialised with CCHmacInit");
  return it->second;
}

void cc_hmac_update(Environment& env, GuestAddr ctx, GuestAddr data, GuestSize len) {
  auto bytes = env.mem().bytes(data, len);
  hmac_of(env, ctx, "CCHmacUpdate").update(bytes);
}

void cc_hmac_final(Environment& env, GuestAddr ctx, GuestAddr mac_out) {
  CcHmac h = std::move(hmac_of(env, ctx, "CCHmacFinal"));
  cc_state(env).hmacs.erase(ctx);
  uint8_t out[kCcMaxDigest];
  size_t n = h.final(out);
  env.mem().write_bytes(mac_out, std::span<const uint8_t>(out, n));
}

[[noreturn]] void unknown_algorithm(Environment& env, std::string_view call, uint32_t algorithm) {
  env_guest_crash(env, std::string(call) + " algorithm " + std::to_string(algorithm) +
                           " (CAST/RC2/Blowfish) is not implemented");
}

int32_t cc_crypt_fn(Environment& env, uint32_t operation, uint32_t algorithm, uint32_t options, GuestAddr key,
                    GuestSize key_len, GuestAddr iv, GuestAddr data_in, GuestSize data_in_len, GuestAddr data_out,
                    GuestSize data_out_available, GuestAddr data_out_moved) {
  GuestMemory& mem = env.mem();
  // Step 1: host copies, so dataOut may overlap the key or the input.
  auto key_view = mem.bytes(key, key_len);
  std::vector<uint8_t> key_copy(key_view.begin(), key_view.end());
  auto in_view = mem.bytes(data_in, data_in_len);
  std::vector<uint8_t> input;
  input.reserve(size_t(data_in_len) + 16);  // room for the padding block
  input.assign(in_view.begin(), in_view.end());
  CcIvReader read_iv = [&](std::span<uint8_t> out) {
    if (!iv) return false;
    auto v = mem.bytes(iv, GuestSize(out.size()));
    std::copy(v.begin(), v.end(), out.begin());
    return true;
  };
  CcCryptOutcome r = cc_crypt(library(env), operation, algorithm, options, key_copy, read_iv, std::move(input));
  OPENSSL_cleanse(key_copy.data(), key_copy.size());
  if (!r.known_algorithm) unknown_algorithm(env, "CCCrypt", algorithm);
  if (r.status != kCcSuccess) {
    if (data_out_moved) mem.write_u32(data_out_moved, 0);
    return r.status;
  }
  if (data_out_moved) mem.write_u32(data_out_moved, GuestSize(r.output.size()));
  if (data_out_available < r.output.size()) return kCcBufferTooSmall;
  mem.write_bytes(data_out, r.output);
  return kCcSuccess;
}

// --- The cryptor objects ----------------------------------------------------------------------
//
// A cryptor's state is on the host, under its handle: a small guest heap block for
// CCCryptorCreate and CCCryptorCreateWithMode, the app's own memory for CCCryptorCreateFromData
// (never written). CCCryptorRelease drops it.

// The memory CCCryptorCreateFromData asks of the app for a cryptor of each algorithm.
GuestSize context_size(uint32_t algorithm) {
  switch (algorithm) {
    case 0: return 404;   // AES
    case 1: return 240;   // DES
    case 2: return 496;   // triple DES
    default: return 1072;  // RC4
  }
}

constexpr GuestSize kHandleSize = 16;

// Makes the cryptor (iv: one block read when not NULL, after the key is checked); the status and,
// on success, the cryptor.
CcCryptor::Made make_cryptor(Environment& env, std::string_view call, const CcCryptor::Params& p, GuestAddr key,
                             GuestSize key_len, GuestAddr iv) {
  GuestMemory& mem = env.mem();
  auto key_view = mem.bytes(key, key_len);
  std::vector<uint8_t> key_copy(key_view.begin(), key_view.end());
  const size_t block = p.algorithm == 0 ? 16 : 8;
  std::optional<std::span<const uint8_t>> iv_view;
  const bool needs_iv = p.mode != CcMode::ecb && p.mode != CcMode::rc4;
  if (iv && needs_iv && p.algorithm != 4) iv_view = mem.bytes(iv, GuestSize(block));
  CcCryptor::Made made = CcCryptor::make(library(env), p, key_copy, iv_view);
  OPENSSL_cleanse(key_copy.data(), key_copy.size());
  if (!made.known_algorithm) unknown_algorithm(env, call, p.algorithm);
  return made;
}

int32_t enter_cryptor(Environment& env, CcCryptor::Made made, GuestAddr handle, bool heap_handle,
                      GuestAddr cryptor_ref) {
  cc_state(env).cryptors[handle] = CcCryptorRecord{std::move(made.cryptor), heap_handle};
  env.mem().write_u32(cryptor_ref, handle);
  return kCcSuccess;
}

CcCryptor::Params params_of_options(uint32_t operation, uint32_t algorithm, uint32_t options) {
  CcCryptor::Params p;
  p.encrypt = operation == 0;
  p.algorithm = algorithm;
  p.pad = options & kCcOptionPkcs7;
  p.mode = algorithm == 4 ? CcMode::rc4 : (options & kCcOptionEcb) ? CcMode::ecb : CcMode::cbc;
  return p;
}

int32_t cc_cryptor_create(Environment& env, uint32_t operation, uint32_t algorithm, uint32_t options, GuestAddr key,
                          GuestSize key_len, GuestAddr iv, GuestAddr cryptor_ref) {
  if (!cryptor_ref) return kCcParamError;
  CcCryptor::Made made =
      make_cryptor(env, "CCCryptorCreate", params_of_options(operation, algorithm, options), key, key_len, iv);
  if (made.status != kCcSuccess) return made.status;
  GuestAddr handle = env_heap(env).alloc(kHandleSize);
  env.mem().fill(handle, 0, kHandleSize);
  return enter_cryptor(env, std::move(made), handle, true, cryptor_ref);
}

int32_t cc_cryptor_create_from_data(Environment& env, uint32_t operation, uint32_t algorithm, uint32_t options,
                                    GuestAddr key, GuestSize key_len, GuestAddr iv, GuestAddr data,
                                    GuestSize data_len, GuestAddr cryptor_ref, GuestAddr data_used) {
  if (!cryptor_ref || !data) return kCcParamError;
  const GuestSize needed = context_size(algorithm);
  if (data_used) env.mem().write_u32(data_used, needed);
  if (data_len < needed) return kCcBufferTooSmall;
  CcCryptor::Made made =
      make_cryptor(env, "CCCryptorCreateFromData", params_of_options(operation, algorithm, options), key, key_len, iv);
  if (made.status != kCcSuccess) return made.status;
  env.mem().bytes(data, needed);  // the app's memory must hold the cryptor, though it stays unwritten
  return enter_cryptor(env, std::move(made), data, false, cryptor_ref);
}

int32_t cc_cryptor_create_with_mode(Environment& env, uint32_t operation, uint32_t mode, uint32_t algorithm,
                                    uint32_t padding, GuestAddr iv, GuestAddr key, GuestSize key_len, GuestAddr,
                                    GuestSize, int32_t, uint32_t options, GuestAddr cryptor_ref) {
  if (!cryptor_ref) return kCcParamError;
  CcCryptor::Params p;
  p.encrypt = operation == 0;
  p.mode = static_cast<CcMode>(mode);
  p.algorithm = algorithm;
  p.pad = padding == 1;  // ccPKCS7Padding
  p.mode_options = options;
  CcCryptor::Made made = make_cryptor(env, "CCCryptorCreateWithMode", p, key, key_len, iv);
  if (made.status != kCcSuccess) return made.status;
  GuestAddr handle = env_heap(env).alloc(kHandleSize);
  env.mem().fill(handle, 0, kHandleSize);
  return enter_cryptor(env, std::move(made), handle, true, cryptor_ref);
}

CcCryptor* cryptor_of(Environment& env, GuestAddr ref, std::string_view call) {
  if (!ref) return nullptr;
  auto& cryptors = cc_state(env).cryptors;
  auto it = cryptors.find(ref);
  if (it == cryptors.end()) env_guest_crash(env, std::string(call) + " on a cryptor that was not created or was released");
  return it->second.cryptor.get();
}

int32_t cc_cryptor_release(Environment& env, GuestAddr ref) {
  if (!ref) return kCcParamError;
  cryptor_of(env, ref, "CCCryptorRelease");
  auto& cryptors = cc_state(env).cryptors;
  auto it = cryptors.find(ref);
  if (it->second.heap_handle) env_heap(env).free(ref);
  cryptors.erase(it);
  return kCcSuccess;
}

// Writes the output of update or final (the caller has checked the buffer): the moved count, and
// the bytes on success.
int32_t hand_out(Environment& env, int32_t status, const std::vector<uint8_t>& out, GuestAddr data_out,
                 GuestAddr moved) {
  GuestMemory& mem = env.mem();
  if (status != kCcSuccess) {
    if (moved) mem.write_u32(moved, 0);
    return status;
  }
  if (moved) mem.write_u32(moved, GuestSize(out.size()));
  if (!out.empty()) mem.write_bytes(data_out, out);
  return kCcSuccess;
}

int32_t cc_cryptor_update(Environment& env, GuestAddr ref, GuestAddr data_in, GuestSize data_in_len,
                          GuestAddr data_out, GuestSize available, GuestAddr moved) {
  CcCryptor* c = cryptor_of(env, ref, "CCCryptorUpdate");
  if (!c) return kCcParamError;
  // The buffer is checked against the most the call can give before anything changes.
  const size_t needed = c->output_length(data_in_len, false);
  if (available < needed) {
    if (moved) env.mem().write_u32(moved, GuestSize(needed));
    return kCcBufferTooSmall;
  }
  auto in_view = env.mem().bytes(data_in, data_in_len);
  std::vector<uint8_t> out;
  int32_t status = c->update(in_view, out);
  return hand_out(env, status, out, data_out, moved);
}

int32_t cc_cryptor_final(Environment& env, GuestAddr ref, GuestAddr data_out, GuestSize available, GuestAddr moved) {
  CcCryptor* c = cryptor_of(env, ref, "CCCryptorFinal");
  if (!c) return kCcParamError;
  const size_t needed = c->output_length(0, true);
  if (available < needed) {
    if (moved) env.mem().write_u32(moved, GuestSize(needed));
    return kCcBufferTooSmall;
  }
  std::vector<uint8_t> out;
  int32_t status = c->final(out);
  return hand_out(env, status, out, data_out, moved);
}

GuestSize cc_cryptor_get_output_length(Environment& env, GuestAddr ref, GuestSize input, uint32_t final) {
  CcCryptor* c = cryptor_of(env, ref, "CCCryptorGetOutputLength");
  if (!c) return 0;
  const size_t n = c->output_length(input, (final & 0xff) != 0);
  return n > 0xffffffffu ? 0xffffffffu : GuestSize(n);
}

int32_t cc_cryptor_reset(Environment& env, GuestAddr ref, GuestAddr iv) {
  CcCryptor* c = cryptor_of(env, ref, "CCCryptorReset");
  if (!c) return kCcParamError;
  std::optional<std::span<const uint8_t>> iv_view;
  if (iv) iv_view = env.mem().bytes(iv, GuestSize(c->block()));
  c->reset(iv_view);
  return kCcSuccess;
}

// --- Key derivation ---------------------------------------------------------------------------

constexpr uint32_t kCcPbkdf2 = 2;

// The PBKDF2 pseudo-random functions by number (CCPseudoRandomAlgorithm, 1 to 5).
std::optional<CcDigest> prf_digest(uint32_t prf) {
  switch (prf) {
    case 1: return CcDigest::Sha1;
    case 2: return CcDigest::Sha224;
    case 3: return CcDigest::Sha256;
    case 4: return CcDigest::Sha384;
    case 5: return CcDigest::Sha512;
    default: return std::nullopt;
  }
}

int32_t cc_key_derivation_pbkdf(Environment& env, uint32_t algorithm, GuestAddr password, GuestSize password_len,
                                GuestAddr salt, GuestSize salt_len, uint32_t prf, uint32_t rounds,
                                GuestAddr derived, GuestSize derived_len) {
  std::optional<CcDigest> d = prf_digest(prf);
  if (algorithm != kCcPbkdf2 || !d || rounds == 0 || derived_len == 0) return kCcParamError;
  GuestMemory& mem = env.mem();
  auto pass = mem.bytes(password, password_len);
  auto salt_bytes = mem.bytes(salt, salt_len);
  // The key is derived straight into the app's checked buffer: no host copy of its size.
  auto out = mem.writable(derived, derived_len);
  if (!cc_pbkdf2(library(env), *d, pass, salt_bytes, rounds, out)) return kCcParamError;
  return kCcSuccess;
}

// The rounds that take about msec milliseconds on the phone: the system answers the same count
// on every machine, from a fixed rate of the phone's HMAC-SHA1 per millisecond, scaled by the
// cost of each digest's block and the blocks of output.
uint32_t cc_calibrate_pbkdf(Environment&, uint32_t algorithm, GuestSize, GuestSize, uint32_t prf,
                            GuestSize derived_len, uint32_t msec) {
  std::optional<CcDigest> d = prf_digest(prf);
  if (algorithm != kCcPbkdf2 || !d || derived_len == 0) return uint32_t(-1);
  constexpr uint64_t kSha1RoundsPerMs = 160;
  static constexpr uint64_t kCost[] = {0, 2, 3, 3, 4, 4};  // per prf, in halves of SHA-1's
  static constexpr uint64_t kOutput[] = {0, 20, 28, 32, 48, 64};
  const uint64_t blocks = (uint64_t(derived_len) + kOutput[prf] - 1) / kOutput[prf];
  const uint64_t rounds = uint64_t(msec) * kSha1RoundsPerMs * 2 / (kCost[prf] * blocks);
  return uint32_t(std::clamp<uint64_t>(rounds, 1, 0xffffffffu));
}

// --- The RFC 3394 key wrap ----------------------------------------------------------------------

constexpr uint32_t kCcWrapAes = 1;
constexpr uint8_t kRfc3394Iv[8] = {0xa6, 0xa6, 0xa6, 0xa6, 0xa6, 0xa6, 0xa6, 0xa6};

bool wrap_params_ok(uint32_t algorithm, GuestSize iv_len, GuestSize kek_len) {
  return algorithm == kCcWrapAes && iv_len == 8 && (kek_len == 16 || kek_len == 24 || kek_len == 32);
}

int32_t cc_symmetric_key_wrap(Environment& env, uint32_t algorithm, GuestAddr iv, GuestSize iv_len, GuestAddr kek,
                              GuestSize kek_len, GuestAddr raw, GuestSize raw_len, GuestAddr wrapped,
                              GuestAddr wrapped_len) {
  if (!wrap_params_ok(algorithm, iv_len, kek_len) || raw_len < 16 || raw_len % 8 || !wrapped_len)
    return kCcParamError;
  GuestMemory& mem = env.mem();
  if (mem.read_u32(wrapped_len) < raw_len + 8) return kCcParamError;
  auto iv_view = mem.bytes(iv, 8);
  std::vector<uint8_t> out = cc_aes_key_wrap(library(env), mem.bytes(kek, kek_len), std::span<const uint8_t, 8>(iv_view.data(), 8),
                                             mem.bytes(raw, raw_len));
  mem.write_bytes(wrapped, out);
  mem.write_u32(wrapped_len, GuestSize(out.size()));
  return kCcSuccess;
}

int32_t cc_symmetric_key_unwrap(Environment& env, uint32_t algorithm, GuestAddr iv, GuestSize iv_len, GuestAddr kek,
                                GuestSize kek_len, GuestAddr wrapped, GuestSize wrapped_len, GuestAddr raw,
                                GuestAddr raw_len) {
  if (!wrap_params_ok(algorithm, iv_len, kek_len) || wrapped_len < 24 || wrapped_len % 8 || !raw_len)
    return kCcParamError;
  GuestMemory& mem = env.mem();
  if (mem.read_u32(raw_len) < wrapped_len - 8) return kCcParamError;
  auto iv_view = mem.bytes(iv, 8);
  std::optional<std::vector<uint8_t>> out = cc_aes_key_unwrap(
      library(env), mem.bytes(kek, kek_len), std::span<const uint8_t, 8>(iv_view.data(), 8), mem.bytes(wrapped, wrapped_len));
  if (!out) return kCcDecodeError;
  mem.write_bytes(raw, *out);
  mem.write_u32(raw_len, GuestSize(out->size()));
  return kCcSuccess;
}

GuestSize cc_symmetric_wrapped_size(Environment&, uint32_t algorithm, GuestSize raw_len) {
  return algorithm == kCcWrapAes ? raw_len + 8 : 0;
}

GuestSize cc_symmetric_unwrapped_size(Environment&, uint32_t algorithm, GuestSize wrapped_len) {
  return algorithm == kCcWrapAes && wrapped_len >= 8 ? wrapped_len - 8 : 0;
}

// CCrfc3394_iv is a constant pointer to the eight bytes.
GuestAddr build_rfc3394_iv(Environment& env) {
  GuestAddr bytes = mem_static_alloc_read_only(env, sizeof kRfc3394Iv);
  env_system_memory(env).write_bytes(bytes, std::span<const uint8_t>(kRfc3394Iv, sizeof kRfc3394Iv));
  return mem_static_word(env, bytes);
}

GuestAddr build_rfc3394_iv_len(Environment& env) { return mem_static_word(env, sizeof kRfc3394Iv); }

template <const Family& F>
constexpr std::array<HostFunctionEntry, 4> digest_entries(std::string_view one, std::string_view init,
                                                          std::string_view update, std::string_view final) {
  return {{{one, host_fn<&digest_once<F>>},
           {init, host_fn<&digest_init<F>>},
           {update, host_fn<&digest_update<F>>},
           {final, host_fn<&digest_final<F>>}}};
}

constexpr auto kCommoncryptoTable = [] {
  constexpr std::array<HostFunctionEntry, 4> digests[] = {
      digest_entries<kMd2>("_CC_MD2", "_CC_MD2_Init", "_CC_MD2_Update", "_CC_MD2_Final"),
      digest_entries<kMd4>("_CC_MD4", "_CC_MD4_Init", "_CC_MD4_Update", "_CC_MD4_Final"),
      digest_entries<kMd5>("_CC_MD5", "_CC_MD5_Init", "_CC_MD5_Update", "_CC_MD5_Final"),
      digest_entries<kSha1>("_CC_SHA1", "_CC_SHA1_Init", "_CC_SHA1_Update", "_CC_SHA1_Final"),
      digest_entries<kSha224>("_CC_SHA224", "_CC_SHA224_Init", "_CC_SHA224_Update", "_CC_SHA224_Final"),
      digest_entries<kSha256>("_CC_SHA256", "_CC_SHA256_Init", "_CC_SHA256_Update", "_CC_SHA256_Final"),
      digest_entries<kSha384>("_CC_SHA384", "_CC_SHA384_Init", "_CC_SHA384_Update", "_CC_SHA384_Final"),
      digest_entries<kSha512>("_CC_SHA512", "_CC_SHA512_Init", "_CC_SHA512_Update", "_CC_SHA512_Final"),
  };
  constexpr HostFunctionEntry others[] = {
      {"_CCHmac", host_fn<&cc_hmac_fn>},
      {"_CCHmacInit", host_fn<&cc_hmac_init>},
      {"_CCHmacUpdate", host_fn<&cc_hmac_update>},
      {"_CCHmacFinal", host_fn<&cc_hmac_final>},
      {"_CCCrypt", host_fn<&cc_crypt_fn>},
      {"_CCCryptorCreate", host_fn<&cc_cryptor_create>},
      {"_CCCryptorCreateFromData", host_fn<&cc_cryptor_create_from_data>},
      {"_CCCryptorCreateWithMode", host_fn<&cc_cryptor_create_with_mode>},
      {"_CCCryptorRelease", host_fn<&cc_cryptor_release>},
      {"_CCCryptorUpdate", host_fn<&cc_cryptor_update>},
      {"_CCCryptorFinal", host_fn<&cc_cryptor_final>},
      {"_CCCryptorGetOutputLength", host_fn<&cc_cryptor_get_output_length>},
      {"_CCCryptorReset", host_fn<&cc_cryptor_reset>},
      {"_CCKeyDerivationPBKDF", host_fn<&cc_key_derivation_pbkdf>},
      {"_CCCalibratePBKDF", host_fn<&cc_calibrate_pbkdf>},
      {"_CCSymmetricKeyWrap", host_fn<&cc_symmetric_key_wrap>},
      {"_CCSymmetricKeyUnwrap", host_fn<&cc_symmetric_key_unwrap>},
      {"_CCSymmetricWrappedSize", host_fn<&cc_symmetric_wrapped_size>},
      {"_CCSymmetricUnwrappedSize", host_fn<&cc_symmetric_unwrapped_size>},
  };
  std::array<HostFunctionEntry, std::size(digests) * 4 + std::size(others)> all{};
  size_t n = 0;
  for (const auto& family : digests)
    for (const HostFunctionEntry& e : family) all[n++] = e;
  for (const HostFunctionEntry& e : others) all[n++] = e;
  return all;
}();

constexpr DataSymbolEntry kCommoncryptoData[] = {
    {"_CCrfc3394_iv", &build_rfc3394_iv},
    {"_CCrfc3394_ivLen", &build_rfc3394_iv_len},
};

}  // namespace

std::span<const HostFunctionEntry> commoncrypto_functions() { return kCommoncryptoTable; }
std::span<const DataSymbolEntry> commoncrypto_data_symbols() { return kCommoncryptoData; }

}  // namespace vh

#include "runtime/data/commoncrypto/commoncrypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/panic.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/data/commoncrypto/state.h"

namespace vh {

void CcMdCtxFree::operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }

namespace {

CcDigestContexts& contexts(Environment& env) { return env_state<CcDigestContexts>(env); }

const CcCryptoLibrary& library(Environment& env) {
  auto& lib = contexts(env).library;
  if (!lib) lib = std::make_unique<CcCryptoLibrary>();
  return *lib;
}

// One digest family of the incremental interface: its table, its digest and its name.
struct Family {
  std::unordered_map<GuestAddr, CcMdCtx> CcDigestContexts::*table;
  CcDigest digest;
  std::string_view name;  // "CC_MD5"
  GuestSize size;
};

constexpr Family kMd5{&CcDigestContexts::md5, CcDigest::Md5, "CC_MD5", 16};
constexpr Family kSha1{&CcDigestContexts::sha1, CcDigest::Sha1, "CC_SHA1", 20};
constexpr Family kSha256{&CcDigestContexts::sha256, CcDigest::Sha256, "CC_SHA256", 32};

[[noreturn]] void not_initialised(Environment& env, const Family& f, std::string_view call) {
  env_guest_crash(env, std::string(f.name) + "_" + std::string(call) + " on a context that was not initialised with " +
                           std::string(f.name) + "_Init");
}

template <const Family& F>
uint32_t digest_init(Environment& env, GuestAddr c) {
  CcMdCtx ctx(EVP_MD_CTX_new());
  if (!ctx || !EVP_DigestInit_ex2(ctx.get(), library(env).digest(F.digest), nullptr))
    panic("commoncrypto: the host digest failed");
  (contexts(env).*F.table)[c] = std::move(ctx);
  return 1;
}

template <const Family& F>
uint32_t digest_update(Environment& env, GuestAddr c, GuestAddr data, GuestSize len) {
  auto bytes = env.mem().bytes(data, len);
  auto& table = contexts(env).*F.table;
  auto it = table.find(c);
  if (it == table.end()) not_initialised(env, F, "Update");
  if (!bytes.empty() && !EVP_DigestUpdate(it->second.get(), bytes.data(), bytes.size()))
    panic("commoncrypto: the host digest failed");
  return 1;
}

template <const Family& F>
uint32_t digest_final(Environment& env, GuestAddr md, GuestAddr c) {
  auto& table = contexts(env).*F.table;
  auto it = table.find(c);
  if (it == table.end()) not_initialised(env, F, "Final");
  CcMdCtx ctx = std::move(it->second);
  table.erase(it);
  uint8_t out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (!EVP_DigestFinal_ex(ctx.get(), out, &n)) panic("commoncrypto: the host digest failed");
  env.mem().write_bytes(md, std::span<const uint8_t>(out, F.size));
  return 1;
}

template <const Family& F>
GuestAddr digest_once(Environment& env, GuestAddr data, GuestSize len, GuestAddr md) {
  auto bytes = env.mem().bytes(data, len);
  uint8_t out[EVP_MAX_MD_SIZE];
  cc_digest_once(library(env), F.digest, bytes, out);
  env.mem().write_bytes(md, std::span<const uint8_t>(out, F.size));
  return md;
}

void cc_hmac_fn(Environment& env, uint32_t algorithm, GuestAddr key, GuestSize key_len, GuestAddr data,
                GuestSize data_len, GuestAddr mac_out) {
  static constexpr CcDigest kByNumber[] = {CcDigest::Sha1,   CcDigest::Md5,    CcDigest::Sha256,
                                           CcDigest::Sha384, CcDigest::Sha512, CcDigest::Sha224};
  GuestMemory& mem = env.mem();
  auto key_bytes = mem.bytes(key, key_len);
  auto data_bytes = mem.bytes(data, data_len);
  if (algorithm >= std::size(kByNumber))
    env_guest_crash(env, "CCHmac: algorithm " + std::to_string(algorithm) + " does not exist");
  uint8_t out[EVP_MAX_MD_SIZE];
  size_t n = cc_hmac(library(env), kByNumber[algorithm], key_bytes, data_bytes, out);
  mem.write_bytes(mac_out, std::span<const uint8_t>(out, n));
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
  if (!r.known_algorithm)
    env_guest_crash(env, "CCCrypt algorithm " + std::to_string(algorithm) + " (CAST/RC2/Blowfish) is not implemented");
  if (r.status != kCcSuccess) {
    if (data_out_moved) mem.write_u32(data_out_moved, 0);
    return r.status;
  }
  if (data_out_moved) mem.write_u32(data_out_moved, GuestSize(r.output.size()));
  if (data_out_available < r.output.size()) return kCcBufferTooSmall;
  mem.write_bytes(data_out, r.output);
  return kCcSuccess;
}

constexpr HostFunctionEntry kCommoncryptoTable[] = {
    {"_CCHmac", host_fn<&cc_hmac_fn>},
    {"_CC_MD5", host_fn<&digest_once<kMd5>>},
    {"_CC_MD5_Init", host_fn<&digest_init<kMd5>>},
    {"_CC_MD5_Update", host_fn<&digest_update<kMd5>>},
    {"_CC_MD5_Final", host_fn<&digest_final<kMd5>>},
    {"_CC_SHA1", host_fn<&digest_once<kSha1>>},
    {"_CC_SHA1_Init", host_fn<&digest_init<kSha1>>},
    {"_CC_SHA1_Update", host_fn<&digest_update<kSha1>>},
    {"_CC_SHA1_Final", host_fn<&digest_final<kSha1>>},
    {"_CC_SHA256", host_fn<&digest_once<kSha256>>},
    {"_CC_SHA256_Init", host_fn<&digest_init<kSha256>>},
    {"_CC_SHA256_Update", host_fn<&digest_update<kSha256>>},
    {"_CC_SHA256_Final", host_fn<&digest_final<kSha256>>},
    {"_CCCrypt", host_fn<&cc_crypt_fn>},
};
static_assert(std::size(kCommoncryptoTable) == 14);

}  // namespace

std::span<const HostFunctionEntry> commoncrypto_functions() { return kCommoncryptoTable; }

}  // namespace vh

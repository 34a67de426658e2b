// CCCrypt's host core on its decrypt path: algorithm, options, key length, IV and input from the
// fuzzer; the status is one of the four, a success gives no more output than input, and a
// padded decrypt re-encrypts to the same input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/data/commoncrypto/crypt_core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vh;
  static CcCryptoLibrary lib;
  if (size < 3) return 0;
  static constexpr uint32_t kAlgorithms[] = {0, 1, 2, 4};
  uint32_t algorithm = kAlgorithms[data[0] & 3];
  uint32_t options = (data[0] >> 2) & 3;
  size_t key_len = std::min<size_t>(data[1] % 40, size - 2);
  std::span<const uint8_t> key(data + 2, key_len);
  const uint8_t* rest = data + 2 + key_len;
  size_t rest_len = size - 2 - key_len;
  const uint8_t* iv = rest;
  size_t iv_len = std::min<size_t>(rest_len, 16);
  CcIvReader read_iv = [&](std::span<uint8_t> out) {
    if (data[1] & 0x80) return false;
    std::memset(out.data(), 0, out.size());
    std::memcpy(out.data(), iv, std::min(iv_len, out.size()));
    return true;
  };
  std::vector<uint8_t> input(rest, rest + rest_len);
  CcCryptOutcome r = cc_crypt(lib, 1, algorithm, options, key, read_iv, input);
  if (!r.known_algorithm) std::abort();
  switch (r.status) {
    case kCcSuccess:
      if (r.output.size() > input.size()) std::abort();
      break;
    case kCcParamError: case kCcAlignmentError: case kCcDecodeError:
      if (!r.output.empty()) std::abort();
      return 0;
    default:
      std::abort();
  }
  if (algorithm != 4 && (options & kCcOptionPkcs7)) {
    CcCryptOutcome again = cc_crypt(lib, 0, algorithm, options, key, read_iv, r.output);
    if (again.status != kCcSuccess || again.output != input) std::abort();
  }
  return 0;
}

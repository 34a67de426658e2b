// CommonCrypto figures, measured from guest code (cc_loops.c) against the host crypto library on
// the same 16 MiB: CC_SHA256 against EVP's SHA-256, CCCrypt AES-128-CBC with padding against
// EVP's aes-128-cbc (the input copy CCCrypt makes is part of the guest figure).
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../bench_report.h"
#include "../guest_program.h"

namespace {

constexpr size_t kBytes = 16 << 20;

}  // namespace

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-cc-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("cc", VH_CC_BENCH_APP, work);
  auto time = [&](const char* name) {
    return best_of(5, [&] {
      auto t0 = Clock::now();
      p.call(name, 0);
      return seconds_since(t0);
    });
  };
  p.call("bench_setup", 0);
  std::vector<uint8_t> data(kBytes), out(kBytes + 16);
  for (size_t i = 0; i < kBytes; i++) data[i] = uint8_t(i * 7 + (i >> 11));
  const unsigned char key[17] = "0123456789abcdef", iv[17] = "fedcba9876543210";
  const double host_sha = best_of(5, [&] {
    auto t0 = Clock::now();
    unsigned char md[32];
    unsigned n = 0;
    EVP_Digest(data.data(), data.size(), md, &n, EVP_sha256(), nullptr);
    return seconds_since(t0);
  });
  const double host_aes = best_of(5, [&] {
    auto t0 = Clock::now();
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    int n = 0, tail = 0;
    EVP_EncryptInit_ex(c, EVP_aes_128_cbc(), nullptr, key, iv);
    EVP_EncryptUpdate(c, out.data(), &n, data.data(), int(data.size()));
    EVP_EncryptFinal_ex(c, out.data() + n, &tail);
    EVP_CIPHER_CTX_free(c);
    return seconds_since(t0);
  });
  report("cc.sha256_vs_host", time("bench_sha256") / host_sha, "x");
  report("cc.aes_cbc_vs_host", time("bench_aes_cbc") / host_aes, "x");
  std::filesystem::remove_all(work);
  return 0;
}

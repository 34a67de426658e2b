#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "common/host_file.h"
#include "core/core_env.h"
#include "runtime/data/commoncrypto/crypt_core.h"
#include "runtime/data/security/internal.h"
#include "runtime/data/security/keychain_file.h"

namespace fs = std::filesystem;
using namespace vh;

namespace {

KeychainKey key_of(uint8_t b) {
  KeychainKey k;
  k.fill(b);
  return k;
}

fs::path fresh_folder(const char* name) {
  fs::path p = fs::temp_directory_path() / ("vh-keychain-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  return st.st_mode & 0777;
}

}  // namespace

TEST(KeychainProtection, RoundTripKeepsEveryKind) {
  PlistDict dict;
  dict.set("k", PlistValue("v"));
  const PlistValue values[] = {
      PlistValue("text é"), PlistValue::integer(-5), PlistValue(1.5), PlistValue(true),
      PlistValue(PlistData{0, 1, 2, 'V', 'H'}), PlistValue(PlistData{}), PlistValue(PlistDate{12.25}),
      PlistValue(PlistArray{PlistValue::integer(1), PlistValue("x")}), PlistValue(dict),
  };
  const KeychainKey key = key_of(7);
  for (const PlistValue& v : values) {
    PlistValue sealed = keychain_protect(key, v);
    ASSERT_TRUE(keychain_is_protected(sealed));
    std::optional<PlistValue> back = keychain_unprotect(key, sealed);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind(), v.kind());
    EXPECT_TRUE(*back == v);
  }
  // A fresh nonce each time: the same value never seals to the same bytes.
  EXPECT_FALSE(keychain_protect(key, values[0]) == keychain_protect(key, values[0]));
}

TEST(KeychainProtection, WrongKeyTruncatedAndTamperedFail) {
  PlistValue sealed = keychain_protect(key_of(1), PlistValue(PlistData{'s', 'e', 'c', 'r', 'e', 't'}));
  EXPECT_FALSE(keychain_unprotect(key_of(2), sealed));
  const PlistData& bytes = *sealed.as_data();
  for (size_t cut : {size_t(5), size_t(17), bytes.size() - 1}) {
    PlistValue truncated(PlistData(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));
    EXPECT_FALSE(keychain_unprotect(key_of(1), truncated)) << cut;
  }
  PlistData flipped = bytes;
  flipped[20] ^= 1;
  EXPECT_FALSE(keychain_unprotect(key_of(1), PlistValue(flipped)));
  // Plain values are not protected ones.
  EXPECT_FALSE(keychain_is_protected(PlistValue("VHKC\x01")));
  EXPECT_FALSE(keychain_is_protected(PlistValue(PlistData{'V', 'H', 'K', 'C'})));
}

TEST(KeychainFile, ReaderKeepsDictionariesAndDropsUnrestorableData) {
  const KeychainKey key = key_of(3);
  PlistDict a, b;
  a.set("acct", PlistValue("a"));
  // The secret is long enough that random cipher bytes never spell it by chance (two bytes did,
  // once in a few hundred runs).
  const std::string secret = "a long password";
  a.set("v_Data", PlistValue(PlistData(secret.begin(), secret.end())));
  b.set("acct", PlistValue("b"));
  PlistWriteResult file = keychain_write_items({a, b}, key);
  ASSERT_TRUE(file);
  std::string text(file.bytes.begin(), file.bytes.end());
  EXPECT_EQ(text.find(secret), std::string::npos);

  std::vector<size_t> bad;
  auto items = keychain_read_items(file.bytes, [&] { return &key; }, [&](size_t i) { bad.push_back(i); });
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(*items[0].find("v_Data") == PlistValue(PlistData(secret.begin(), secret.end())));
  EXPECT_TRUE(bad.empty());

  const KeychainKey other = key_of(4);
  items = keychain_read_items(file.bytes, [&] { return &other; }, [&](size_t i) { bad.push_back(i); });
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(items[0].contains("v_Data"));
  EXPECT_TRUE(items[0].contains("acct"));
  EXPECT_EQ(bad, std::vector<size_t>{0});
  // No key at all (no per-user folder): the same outcome.
  items = keychain_read_items(file.bytes, [] { return nullptr; }, nullptr);
  EXPECT_FALSE(items[0].contains("v_Data"));

  // Garbage and a wrong root give no items; elements that are not dictionaries are dropped.
  const std::string garbage = "garbage";
  EXPECT_TRUE(keychain_read_items(std::span(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size()), nullptr,
                                  nullptr).empty());
  PlistWriteResult dict_root = plist_write_binary(PlistValue(a));
  EXPECT_TRUE(keychain_read_items(dict_root.bytes, nullptr, nullptr).empty());
  PlistWriteResult mixed = plist_write_xml(PlistValue(PlistArray{PlistValue("x"), PlistValue(b)}));
  items = keychain_read_items(mixed.bytes, nullptr, nullptr);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(*items[0].find("acct") == PlistValue("b"));
}

TEST(KeychainFile, ReplaceIsAtomicAndPrivate) {
  fs::path dir = fresh_folder("replace");
  fs::path file = dir / "keychain.plist";
  const std::vector<uint8_t> old_bytes(100, 'o'), new_bytes(5000, 'n');
  ASSERT_EQ(keychain_replace_file(file, old_bytes), "");
  EXPECT_EQ(mode_of(file), 0600u);

  // An injected failure: writes beyond 1000 bytes fail (EFBIG) for the temporary file.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error = keychain_replace_file(file, new_bytes);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(host_read_own_file(file), old_bytes);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary left

  ASSERT_EQ(keychain_replace_file(file, new_bytes), "");
  EXPECT_EQ(host_read_own_file(file), new_bytes);
  fs::remove_all(dir);
}

TEST(KeychainKey, MadeOnceExclusivelyAndPrivately) {
  fs::path root = fresh_folder("key");
  fs::path folder = root / "share" / "Vornhaven";
  EXPECT_FALSE(keychain_key_load(folder, false).key);  // reading never makes one
  EXPECT_FALSE(fs::exists(folder));
  // Concurrent creators end with one key.
  KeychainKeyResult r1, r2;
  std::thread t([&] { r1 = keychain_key_load(folder, true); });
  r2 = keychain_key_load(folder, true);
  t.join();
  ASSERT_TRUE(r1.key && r2.key) << r1.error << r2.error;
  EXPECT_EQ(*r1.key, *r2.key);
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(folder / "keychain-key"), 0600u);
  EXPECT_EQ(*keychain_key_load(folder, false).key, *r1.key);
  // Without a folder: the text the save stops with.
  EXPECT_EQ(keychain_key_load(std::nullopt, true).error,
            "keychain: no per-user folder for the protection key (set HOME or XDG_DATA_HOME)");
  // A damaged key is reported, never replaced.
  { std::ofstream(folder / "keychain-key", std::ios::trunc) << std::string(40, 'x'); }
  EXPECT_FALSE(keychain_key_load(folder, true).key);
  EXPECT_EQ(fs::file_size(folder / "keychain-key"), 40u);
  fs::remove_all(root);
}

TEST(CcCrypt, BlockModesAndPaddingRules) {
  CcCryptoLibrary lib;
  const std::vector<uint8_t> key(16, 7);
  CcIvReader no_iv;
  // Every length from 0 to 40 round-trips with padding in both modes, whatever the IV.
  for (uint32_t options : {1u, 3u}) {
    for (size_t n = 0; n <= 40; n++) {
      std::vector<uint8_t> plain(n);
      for (size_t i = 0; i < n; i++) plain[i] = uint8_t(i * 31);
      CcIvReader iv = [](std::span<uint8_t> out) {
        for (size_t i = 0; i < out.size(); i++) out[i] = uint8_t(0xa0 + i);
        return true;
      };
      CcCryptOutcome enc = cc_crypt(lib, 0, 0, options, key, iv, plain);
      ASSERT_EQ(enc.status, kCcSuccess);
      EXPECT_EQ(enc.output.size(), (n / 16 + 1) * 16);
      CcCryptOutcome dec = cc_crypt(lib, 1, 0, options, key, iv, enc.output);
      ASSERT_EQ(dec.status, kCcSuccess) << n;
      EXPECT_EQ(dec.output, plain);
    }
  }
  // Unknown algorithms are reported to the caller, not answered.
  EXPECT_FALSE(cc_crypt(lib, 0, 3, 0, key, no_iv, {}).known_algorithm);
  EXPECT_FALSE(cc_crypt(lib, 0, 99, 0, key, no_iv, {}).known_algorithm);
}

// A range that runs off the end of guest memory: the bytes up to the end are written, then the fault.
TEST(SecRandom, WritesUpToTheFirstInvalidByte) {
  test::TempApp app;
  auto made = test::make_env(test::build_image({}), app);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<Environment>>(made));
  Environment& env = *std::get<std::unique_ptr<Environment>>(made);
  const GuestAddr end = GuestAddr(env.mem().size());
  env.mem().fill(end - 6000, 0, 6000);
  EXPECT_ANY_THROW(sec_random_copy_bytes(env, 0, 10000, end - 5000));
  auto before = env.mem().bytes(end - 6000, 1000);
  auto written = env.mem().bytes(end - 5000, 5000);
  EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_LT(std::count(written.begin(), written.end(), uint8_t(0)), 100);
}

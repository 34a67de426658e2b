#include "runtime/data/security/keychain_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include "common/host_file.h"
#include "common/panic.h"

namespace vh {

namespace {

constexpr uint8_t kHeader[5] = {'V', 'H', 'K', 'C', 1};
constexpr size_t kNonce = 12;
constexpr size_t kTag = 16;

std::string host_error(int error) { return std::generic_category().message(error); }

// count bytes of the host's secure random source.
void random_fill(uint8_t* p, size_t count) {
  while (count) {
    ssize_t n = ::getrandom(p, count, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) panic("keychain: the host random source failed: " + host_error(errno));
    p += n;
    count -= size_t(n);
  }
}

// Reads the key file; a file still being written by a concurrent creator is retried briefly.
KeychainKeyResult read_key(const std::filesystem::path& file) {
  KeychainKeyResult r;
  for (int attempt = 0; attempt < 50; attempt++) {
    auto bytes = host_read_own_file(file);
    if (!bytes) {
      r.error = "keychain: cannot read the protection key " + file.string() + ": " + host_error(errno);
      return r;
    }
    if (bytes->size() == 32) {
      r.key.emplace();
      std::memcpy(r.key->data(), bytes->data(), 32);
      return r;
    }
    if (bytes->size() > 32) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  r.error = "keychain: the protection key " + file.string() + " is damaged";
  return r;
}

struct CipherCtx {
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(c); }
};

}  // namespace

KeychainKeyResult keychain_key_load(const std::optional<std::filesystem::path>& data_folder, bool create) {
  KeychainKeyResult r;
  if (!data_folder) {
    r.error = "keychain: no per-user folder for the protection key (set HOME or XDG_DATA_HOME)";
    return r;
  }
  const std::filesystem::path file = *data_folder / "keychain-key";
  if (!create) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
      r.error = "keychain: no protection key at " + file.string();
      return r;
    }
    return read_key(file);
  }
  std::error_code ec;
  std::filesystem::create_directories(data_folder->parent_path(), ec);
  if (::mkdir(data_folder->c_str(), 0700) != 0 && errno != EEXIST) {
    r.error = "keychain: cannot make " + data_folder->string() + ": " + host_error(errno);
    return r;
  }
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return read_key(file);
    r.error = "keychain: cannot make the protection key " + file.string() + ": " + host_error(errno);
    return r;
  }
  KeychainKey key;
  random_fill(key.data(), key.size());
  bool ok = host_write_all(fd, key.data(), key.size()) && ::fsync(fd) == 0;
  int error = errno;
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(file.c_str());
    r.error = "keychain: cannot write the protection key " + file.string() + ": " + host_error(error);
    return r;
  }
  r.key = key;
  return r;
}

PlistValue keychain_protect(const KeychainKey& key, const PlistValue& value) {
  PlistWriteResult plain = plist_write_binary(value);
  if (!plain) panic("keychain: an item's data cannot be stored: " + plain.error);
  PlistData out(kHeader, kHeader + sizeof kHeader);
  out.resize(sizeof kHeader + kNonce + plain.bytes.size() + kTag);
  uint8_t* nonce = out.data() + sizeof kHeader;
  uint8_t* body = nonce + kNonce;
  random_fill(nonce, kNonce);
  CipherCtx ctx;
  int n = 0, tail = 0;
  bool ok = ctx.c && EVP_EncryptInit_ex(ctx.c, EVP_aes_256_gcm(), nullptr, key.data(), nonce) &&
            EVP_EncryptUpdate(ctx.c, nullptr, &n, kHeader, int(sizeof kHeader)) &&
            EVP_EncryptUpdate(ctx.c, body, &n, plain.bytes.data(), int(plain.bytes.size())) &&
            EVP_EncryptFinal_ex(ctx.c, body + n, &tail) &&
            EVP_CIPHER_CTX_ctrl(ctx.c, EVP_CTRL_GCM_GET_TAG, int(kTag), body + plain.bytes.size());
  OPENSSL_cleanse(plain.bytes.data(), plain.bytes.size());
  if (!ok) panic("keychain: the host cipher failed");
  return PlistValue(std::move(out));
}

bool keychain_is_protected(const PlistValue& value) {
  const PlistData* d = value.as_data();
  return d && d->size() >= sizeof kHeader && std::memcmp(d->data(), kHeader, sizeof kHeader) == 0;
}

std::optional<PlistValue> keychain_unprotect(const KeychainKey& key, const PlistValue& value) {
  if (!keychain_is_protected(value)) return std::nullopt;
  const PlistData& d = *value.as_data();
  if (d.size() < sizeof kHeader + kNonce + kTag) return std::nullopt;
  const uint8_t* nonce = d.data() + sizeof kHeader;
  const uint8_t* body = nonce + kNonce;
  const size_t body_len = d.size() - sizeof kHeader - kNonce - kTag;
  std::vector<uint8_t> plain(body_len + 16);
  CipherCtx ctx;
  int n = 0, tail = 0;
  bool ok = ctx.c && EVP_DecryptInit_ex(ctx.c, EVP_aes_256_gcm(), nullptr, key.data(), nonce) &&
            EVP_DecryptUpdate(ctx.c, nullptr, &n, kHeader, int(sizeof kHeader)) &&
            EVP_DecryptUpdate(ctx.c, plain.data(), &n, body, int(body_len)) &&
            EVP_CIPHER_CTX_ctrl(ctx.c, EVP_CTRL_GCM_SET_TAG, int(kTag), const_cast<uint8_t*>(body + body_len)) &&
            EVP_DecryptFinal_ex(ctx.c, plain.data() + n, &tail) > 0;
  std::optional<PlistValue> result;
  if (ok) {
    PlistResult parsed = plist_parse_binary(std::span<const uint8_t>(plain.data(), size_t(n + tail)));
    if (parsed) result = std::move(parsed.value);
  }
  OPENSSL_cleanse(plain.data(), plain.size());
  return result;
}

std::vector<PlistDict> keychain_read_items(std::span<const uint8_t> bytes,
                                           const std::function<const KeychainKey*()>& key,
                                           const std::function<void(size_t index)>& unrestorable) {
  std::vector<PlistDict> items;
  PlistResult parsed = plist_parse(bytes);
  if (!parsed) return items;
  PlistArray* root = parsed.value.as_array();
  if (!root) return items;
  for (PlistValue& element : *root) {
    PlistDict* item = element.as_dict();
    if (!item) continue;
    if (PlistValue* data = item->find("v_Data"); data && keychain_is_protected(*data)) {
      const KeychainKey* k = key ? key() : nullptr;
      std::optional<PlistValue> restored = k ? keychain_unprotect(*k, *data) : std::nullopt;
      if (restored) {
        *data = std::move(*restored);
      } else {
        item->erase("v_Data");
        if (unrestorable) unrestorable(items.size());
      }
    }
    items.push_back(std::move(*item));
  }
  return items;
}

PlistWriteResult keychain_write_items(const std::vector<PlistDict>& items, const KeychainKey& key) {
  PlistArray root;
  root.reserve(items.size());
  for (const PlistDict& item : items) {
    PlistDict copy = item;
    if (PlistValue* data = copy.find("v_Data")) *data = keychain_protect(key, *data);
    root.emplace_back(std::move(copy));
  }
  return plist_write_binary(PlistValue(std::move(root)));
}

std::string keychain_replace_file(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  if (host_replace_file(path, bytes, 0600)) return {};
  return host_error(errno);
}

}  // namespace vh

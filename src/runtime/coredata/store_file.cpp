// The host half of the Core Data store file: reading its bytes into entity entries and writing
// new bytes over it through a temporary file, without guest memory.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "runtime/coredata/coredata.h"

namespace vh {

// Drops the id completely, whatever its count, and returns that count. Both the count entry and
// the occurrences in items_ go, so the two stay in step; an id with no count returns 0 and leaves
// items_ alone.
uint32_t CoreDataIdList::remove_all(GuestAddr id) {
  auto it = counts_.find(id);
  if (it == counts_.end()) return 0;
  uint32_t n = it->second;
  counts_.erase(it);
  std::erase(items_, id);
  return n;
}

void CoreDataIdList::remove_if(const std::function<bool(GuestAddr)>& drop) {
  std::erase_if(items_, [&](GuestAddr id) {
    if (!drop(id)) return false;
    counts_.erase(id);
    return true;
  });
}

// Turns each top-level key except the metadata key into an entity. A key whose value is no array
// still yields an entity, with no objects, and array elements that are no dictionaries are
// dropped. Unparsable bytes or a root that is no dictionary give nullopt.
std::optional<std::vector<CoreDataStoreEntity>> coredata_store_read(std::span<const uint8_t> bytes, PlistDict* metadata) {
  PlistResult r = plist_parse(bytes);
  if (!r) return std::nullopt;
  const PlistDict* root = r.value.as_dict();
  if (!root) return std::nullopt;
  std::vector<CoreDataStoreEntity> out;
  for (const auto& [key, value] : *root) {
    if (key == kCoreDataStoreMetadataKey) {
      // The caller's dictionary stays as it was unless the stored metadata is itself a dictionary.
      if (metadata && value.as_dict()) *metadata = *value.as_dict();
      continue;
    }
    CoreDataStoreEntity entity{key, {}};
    if (const PlistArray* list = value.as_array()) {
      for (const PlistValue& element : *list)
        if (const PlistDict* d = element.as_dict()) entity.objects.push_back(*d);
    }
    out.push_back(std::move(entity));
  }
  return out;
}

// An empty string means success; otherwise the result is the error text. The bytes go to a sibling
// file first, so the target keeps its old content until the rename.
std::string coredata_write_file_atomically(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                                           const CoreDataWriteStep& write) {
  std::filesystem::path temporary = target;
  temporary += ".vh-tmp";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return std::strerror(errno);
  bool ok = write ? write(f, bytes) : std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // EIO stands in when a failed write left errno at zero, so a failure never reads as error 0.
  int err = ok ? 0 : (errno ? errno : EIO);
  if (std::fflush(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  // Buffered data may fail to reach the disk only at flush or close, so both count as write
  // errors, but the first error found is the one reported.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  std::error_code ec;
  if (ok) {
    std::filesystem::rename(temporary, target, ec);
    if (!ec) return {};
    err = ec.value();
  }
  // This call overwrites ec, which is why a rename error was copied to err first.
  std::filesystem::remove(temporary, ec);
  return std::strerror(err);
}

}  // namespace vh

// The zip reader behind .ipa unpacking: the central directory (with the ZIP64 extensions), the
// entries, and each entry's data decompressed whole into memory and checked against its CRC-32.
// Methods: stored (0), deflate (8), Deflate64 (9), BZIP2 (12), LZMA (14), Zstandard (93), XZ (95).
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

// Where a failure belongs: the archive itself (not a zip, damaged directory, unsupported method,
// password needed; shown after "zip: ") or reading the data (host read errors, a CRC-32 mismatch,
// an entry too large for memory; shown after "io: ").
enum class ZipErrorKind { Zip, Io };

struct ZipError {
  ZipErrorKind kind = ZipErrorKind::Zip;
  std::string text;
  // "zip: " or "io: " followed by the text.
  std::string display() const;
};

// Takes one piece of an entry's data as it is decompressed; false stops the read.
using ZipSink = std::function<bool(std::span<const uint8_t>)>;

struct ZipEntry {
  std::string name;  // as stored, converted to UTF-8 (names that are not UTF-8 are read as CP437)
  uint16_t method = 0;
  uint16_t flags = 0;  // general-purpose bit flags
  uint32_t crc32 = 0;
  uint64_t compressed_size = 0;
  uint64_t uncompressed_size = 0;
  uint64_t local_header_offset = 0;
  uint16_t made_by = 0;  // "version made by"; the high byte is the host system (3 = Unix, 19 = OS X)
  uint32_t external_attributes = 0;

  // The stored name ends with "/" (a folder entry).
  bool is_directory() const;
  // Bit 0 (traditional encryption), bit 6 (strong encryption) or the AES method 99.
  bool is_encrypted() const;
  // The Unix mode in the external attributes (0 when the archive came from another system).
  uint32_t unix_mode() const;
  // The Unix mode says symbolic link; the entry's data is then the link's target.
  bool is_symlink() const;
};

// The name made safe to join with a destination folder: components separated by "/" (a backslash
// separates too), "." and empty components dropped, ".." resolved. Nothing when the name holds a
// NUL, is absolute, has a drive, root or network prefix, or a ".." would climb above the top.
// An empty answer means the destination itself (as for "./").
std::optional<std::string> zip_safe_name(std::string_view name);

class ZipArchive {
 public:
  struct OpenResult;
  struct ReadResult;

  // Reads the central directory of a file or of bytes in memory.
  static OpenResult open(const std::filesystem::path& path);
  static OpenResult from_bytes(std::vector<uint8_t> bytes);

  ZipArchive(ZipArchive&&) noexcept;
  ZipArchive& operator=(ZipArchive&&) noexcept;
  ~ZipArchive();

  // In the central directory's order.
  const std::vector<ZipEntry>& entries() const { return entries_; }
  // The first entry with exactly this stored name.
  const ZipEntry* find(std::string_view name) const;

  // The entry's whole decompressed data, checked against its CRC-32 and its declared size
  // (data that would inflate beyond the declared size is refused as damaged).
  ReadResult read(const ZipEntry& entry) const;
  ReadResult read(std::string_view name) const;
  // The same data handed to the sink piece by piece as it is decompressed, so that no more than a
  // piece is held in memory; the CRC-32 is checked after the last piece. A sink that refuses a
  // piece ends the read with an error of empty text (the sink knows why).
  std::optional<ZipError> read_to(const ZipEntry& entry, const ZipSink& sink) const;

  struct Source;  // where the archive's bytes come from

 private:
  ZipArchive(std::unique_ptr<Source> source, std::vector<ZipEntry> entries);
  static OpenResult open_source(std::unique_ptr<Source> source);
  std::unique_ptr<Source> source_;
  std::vector<ZipEntry> entries_;
};

struct ZipArchive::OpenResult {
  std::optional<ZipArchive> archive;
  ZipError error;
  bool ok() const { return archive.has_value(); }
  explicit operator bool() const { return ok(); }
};

struct ZipArchive::ReadResult {
  std::vector<uint8_t> data;
  std::optional<ZipError> error;
  bool ok() const { return !error.has_value(); }
  explicit operator bool() const { return ok(); }
};

// Decompresses one entry's stored bytes with its method into exactly `size` bytes (the size the
// archive declares). Fails with a text for an unknown method, damaged data, data that ends short of
// the size, or data that would inflate beyond it. `flags` are the entry's general-purpose flags
// (LZMA reads its end-marker flag there). The CRC-32 is not checked here.
bool zip_decompress(uint16_t method, uint16_t flags, std::span<const uint8_t> packed, uint64_t size,
                    std::vector<uint8_t>& out, std::string& error);
// The same, the output handed to the sink piece by piece; a refused piece fails with an empty
// error text.
bool zip_decompress_to(uint16_t method, uint16_t flags, std::span<const uint8_t> packed, uint64_t size,
                       const ZipSink& sink, std::string& error);

// Deflate64 (the deflate variant with a 64 KiB window), which zlib does not read.
bool zip_inflate64(std::span<const uint8_t> packed, uint64_t size, std::vector<uint8_t>& out, std::string& error);

// The standard CRC-32 (as zip and PNG use it), continued from `crc` (0 to start).
uint32_t zip_crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);

}  // namespace vh

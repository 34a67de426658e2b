// Zip central directory reading, entry extraction and the safe entry names.
#include "common/zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "common/plist_detail.h"

namespace vh {

std::string ZipError::display() const { return (kind == ZipErrorKind::Zip ? "zip: " : "io: ") + text; }

// The empty check comes first because back() on an empty string is undefined.
bool ZipEntry::is_directory() const { return !name.empty() && name.back() == '/'; }

bool ZipEntry::is_encrypted() const { return (flags & 0x0001) || (flags & 0x0040) || method == 99; }

// The high byte of made_by names the host, so 0x0314 gives 3 (Unix). For hosts other than 3 and 19
// the answer is 0, which makes is_symlink() false for them too.
uint32_t ZipEntry::unix_mode() const {
  uint8_t host = made_by >> 8;
  if (host != 3 && host != 19) return 0;
  // The mode sits in the upper 16 bits: 0x81A40000 gives 0x81A4, octal 100644, a regular file with
  // rw-r--r--.
  return external_attributes >> 16;
}

// The mask keeps the file type bits and drops the permissions, so 0120777 still compares equal to
// 0120000.
bool ZipEntry::is_symlink() const { return (unix_mode() & 0170000) == 0120000; }

// Works on the text alone and never looks at the disk. The result carries no trailing slash
// ("dir/" gives "dir"), so whether an entry is a folder must be asked of ZipEntry::is_directory(),
// not of this result.
std::optional<std::string> zip_safe_name(std::string_view name) {
  // A string_view can hold a NUL, but a C path call would stop at it and see a shorter name than
  // the one checked here.
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  if (name.empty()) return std::string();
  // Absolute, root-relative and network names ("/x", "\x", "\\server\x").
  if (name[0] == '/' || name[0] == '\\') return std::nullopt;
  // Drive prefixes ("C:x", "C:\x").
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return std::nullopt;
  // The components kept so far, as views into `name`; the text is copied when the result is
  // joined.
  std::vector<std::string_view> parts;
  size_t start = 0;
  // The bound is inclusive so that start == size is still a valid position. For "a/" the second
  // round starts at 2, finds an empty part and skips it; start then becomes 3 and the loop ends.
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    // Each ".." cancels the component before it: "a/../b" gives "b", while "a/../../b" finds the
    // list empty at the second ".." and is refused.
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    // A drive designation anywhere ("a/C:/x") means nothing on this host but is refused so a
    // name never carries one.
    if (part.size() == 2 && part[1] == ':') return std::nullopt;
    parts.push_back(part);
  }
  std::string out;
  for (auto p : parts) {
    // Kept components are never empty, so `out` is empty just before the first one and no leading
    // slash can appear.
    if (!out.empty()) out += '/';
    out += p;
  }
  return out;
}

// --- sources -------------------------------------------------------------------------------------

struct ZipArchive::Source {
  // Archives own their source through a unique_ptr to this base, so deleting it has to reach the
  // derived destructor, which for a file closes the descriptor.
  virtual ~Source() = default;
  virtual uint64_t size() const = 0;
  // Reads exactly out.size() bytes at `offset`; an error text on failure.
  virtual std::optional<std::string> read_at(uint64_t offset, std::span<uint8_t> out) const = 0;
};

namespace {

class MemorySource final : public ZipArchive::Source {
 public:
  explicit MemorySource(std::vector<uint8_t> b) : bytes_(std::move(b)) {}
  uint64_t size() const override { return bytes_.size(); }
  std::optional<std::string> read_at(uint64_t offset, std::span<uint8_t> out) const override {
    // Comparing against the remaining bytes, rather than adding offset and length, keeps a huge
    // offset from wrapping around and passing.
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset) return "read past the end of the archive";
    // An empty vector may have a null data pointer, which memcpy does not accept even for zero
    // bytes.
    if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
    return std::nullopt;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// Owns the descriptor from construction on and closes it when destroyed. The size is the one given
// at opening and is not refreshed. pread takes its own offset, so reads neither use nor move a
// shared file position.
class FileSource final : public ZipArchive::Source {
 public:
  FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~FileSource() override { ::close(fd_); }
  uint64_t size() const override { return size_; }
  std::optional<std::string> read_at(uint64_t offset, std::span<uint8_t> out) const override {
    size_t done = 0;
    // pread may return fewer bytes than asked for, so the loop continues from `done` until the
    // span is full.
    while (done < out.size()) {
      ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        // A signal interrupted the call before it read anything; the same range is simply asked
        // for again.
        if (errno == EINTR) continue;
        return std::string(std::strerror(errno));
      }
      // Reached when the requested range goes past the file's present end, for instance because
      // the file shrank after its size was taken.
      if (n == 0) return "unexpected end of file";
      done += static_cast<size_t>(n);
    }
    return std::nullopt;
  }

 private:
  int fd_;
  uint64_t size_;
};

// Assembling the value from single bytes gives the same result on hosts of either byte order and
// needs no alignment, which matters because records start at arbitrary positions in the buffers.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) { return le16(p) | (static_cast<uint32_t>(le16(p + 2)) << 16); }
uint64_t le64(const uint8_t* p) { return le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32); }

// Names without the UTF-8 flag that are not valid UTF-8 anyway are in the old DOS code page.
std::string cp437_to_utf8(std::string_view s) {
  // Code points for bytes 0x80 to 0xFF, indexed by the byte minus 0x80: byte 0x81 gives U+00FC.
  // Lower bytes are taken as ASCII.
  static const uint16_t high[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
      0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
      0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
      0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
      0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
      0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
      0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
      0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
      0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  std::string out;
  for (char ch : s) {
    uint8_t c = static_cast<uint8_t>(ch);
    utf8_append(out, c < 0x80 ? c : high[c - 0x80]);
  }
  return out;
}

ZipError zip_error(std::string text) { return ZipError{ZipErrorKind::Zip, std::move(text)}; }
ZipError io_error(std::string text) { return ZipError{ZipErrorKind::Io, std::move(text)}; }

// Record signatures as le32 reads them: 0x06054b50 is the byte sequence 50 4B 05 06, "PK" followed
// by 5 and 6.
constexpr uint32_t kEocdSig = 0x06054b50;
constexpr uint32_t kZip64EocdSig = 0x06064b50;
constexpr uint32_t kZip64LocatorSig = 0x07064b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kLocalSig = 0x04034b50;

}  // namespace

// --- the central directory -------------------------------------------------------------------------

namespace {

// Where the central directory lies, counted from the start of the archive. The fields are 64 bits
// wide so that the classic and the ZIP64 records both fit.
struct Directory {
  uint64_t offset = 0;
  uint64_t size = 0;
  uint64_t count = 0;
};

// Finds the end-of-central-directory record (searching back over a comment of up to 64 KiB) and,
// when it defers to them, the ZIP64 records.
std::optional<ZipError> find_directory(const ZipArchive::Source& src, Directory& dir) {
  uint64_t file_size = src.size();
  // The end record takes 22 bytes without its comment. The check also keeps the subtraction in the
  // search loop below from going under zero.
  if (file_size < 22) return zip_error("not a zip archive (too short)");
  uint64_t tail_len = std::min<uint64_t>(file_size, 22 + 0xFFFF);
  std::vector<uint8_t> tail(tail_len);
  if (auto e = src.read_at(file_size - tail_len, tail)) return io_error(*e);
  std::optional<size_t> eocd;
  // Runs from the last position where a whole record fits down to 0, so the match nearest the end
  // wins. With a 22-byte file i starts at 1 and the body sees just 0.
  for (size_t i = tail_len - 22 + 1; i-- > 0;) {
    if (le32(&tail[i]) != kEocdSig) continue;
    // The comment must lie within the file.
    if (i + 22 + le16(&tail[i + 20]) <= tail_len) {
      eocd = i;
      break;
    }
  }
  if (!eocd) return zip_error("not a zip archive (no end of central directory)");
  const uint8_t* e = &tail[*eocd];
  // The index within the tail turned into a position in the file, needed to look for the ZIP64
  // locator in front of the record.
  uint64_t eocd_pos = file_size - tail_len + *eocd;
  uint16_t disk = le16(e + 4), cd_disk = le16(e + 6);
  uint16_t count_here = le16(e + 8), count = le16(e + 10);
  dir.size = le32(e + 12);
  dir.offset = le32(e + 16);
  dir.count = count;
  bool has_locator = false;
  uint8_t loc[20];
  // The ZIP64 locator is 20 bytes long and stands directly before the end record; with less room
  // than that there can be none.
  if (eocd_pos >= 20) {
    if (auto err = src.read_at(eocd_pos - 20, loc)) return io_error(*err);
    has_locator = le32(loc) == kZip64LocatorSig;
  }
  // The locator's presence alone decides: the 64-bit values then replace all three taken from the
  // classic record, whether or not those were all ones.
  if (has_locator) {
    uint64_t rec_pos = le64(loc + 8);
    if (le32(loc + 16) > 1) return zip_error("multi-disk archives are not supported");
    uint8_t rec[56];
    if (rec_pos > file_size || file_size - rec_pos < sizeof rec) return zip_error("damaged ZIP64 directory record");
    if (auto err = src.read_at(rec_pos, rec)) return io_error(*err);
    if (le32(rec) != kZip64EocdSig) return zip_error("damaged ZIP64 directory record");
    if (le32(rec + 16) != 0 || le32(rec + 20) != 0) return zip_error("multi-disk archives are not supported");
    // The entry count on this disk and the total count differ when the directory is spread over
    // several disks.
    if (le64(rec + 24) != le64(rec + 32)) return zip_error("multi-disk archives are not supported");
    dir.count = le64(rec + 32);
    dir.size = le64(rec + 40);
    dir.offset = le64(rec + 48);
  } else if (disk != 0 || cd_disk != 0 || count_here != count) {
    return zip_error("multi-disk archives are not supported");
  }
  // From here on offset + size is known to fit in the file, whichever record supplied them, so
  // read_entries can allocate and read the directory in one go.
  if (dir.offset > file_size || dir.size > file_size - dir.offset)
    return zip_error("damaged central directory (outside the archive)");
  // Each directory record takes at least 46 bytes, which bounds the count before anything is
  // allocated for it.
  if (dir.count > dir.size / 46) return zip_error("damaged central directory (entry count)");
  return std::nullopt;
}

// Applies the ZIP64 extra field (id 1) to the fields that the record marked with all ones.
std::optional<ZipError> apply_zip64_extra(ZipEntry& entry, const uint8_t* extra, size_t len, bool size_full,
                                          bool csize_full, bool offset_full) {
  size_t pos = 0;
  // Extra data is a chain of fields, each a 2-byte id and a 2-byte length followed by that many
  // bytes.
  while (pos + 4 <= len) {
    uint16_t id = le16(extra + pos), n = le16(extra + pos + 2);
    // A field that claims more than is left ends the walk. This fails the entry just when a marked
    // value is still waiting for its ZIP64 field.
    if (pos + 4 + n > len) break;
    if (id == 0x0001) {
      const uint8_t* p = extra + pos + 4;
      size_t left = n;
      // Takes the next 8 bytes of the field. Values are present just for the marked fields and in
      // a fixed order, so the calls below must keep the order size, compressed size, offset. With
      // the compressed size and offset marked, bytes 0 to 7 are the compressed size and bytes 8 to
      // 15 the offset.
      auto take = [&](uint64_t& field) -> bool {
        if (left < 8) return false;
        field = le64(p);
        p += 8;
        left -= 8;
        return true;
      };
      if ((size_full && !take(entry.uncompressed_size)) || (csize_full && !take(entry.compressed_size)) ||
          (offset_full && !take(entry.local_header_offset)))
        return zip_error("damaged ZIP64 extra field in entry " + entry.name);
      return std::nullopt;
    }
    pos += 4 + n;
  }
  // A marked value without its ZIP64 field is unknown; 0xFFFFFFFF must not be taken as a real size
  // or offset.
  if (size_full || csize_full || offset_full) return zip_error("missing ZIP64 extra field in entry " + entry.name);
  return std::nullopt;
}

// Walks the directory held whole in memory, one variable-length record after another. Relies on
// find_directory having checked dir's range and count; `entries` may be partly filled when an
// error is returned.
std::optional<ZipError> read_entries(const ZipArchive::Source& src, const Directory& dir,
                                     std::vector<ZipEntry>& entries) {
  std::vector<uint8_t> cd(dir.size);
  if (auto e = src.read_at(dir.offset, cd)) return io_error(*e);
  entries.reserve(dir.count);
  size_t pos = 0;
  for (uint64_t i = 0; i < dir.count; ++i) {
    if (cd.size() - pos < 46 || le32(&cd[pos]) != kCentralSig)
      return zip_error("damaged central directory (record " + std::to_string(i) + ")");
    // Points into cd, which is not resized during the loop.
    const uint8_t* r = &cd[pos];
    ZipEntry entry;
    entry.made_by = le16(r + 4);
    entry.flags = le16(r + 8);
    entry.method = le16(r + 10);
    entry.crc32 = le32(r + 16);
    uint32_t csize = le32(r + 20), usize = le32(r + 24);
    uint16_t name_len = le16(r + 28), extra_len = le16(r + 30), comment_len = le16(r + 32);
    uint16_t disk = le16(r + 34);
    entry.external_attributes = le32(r + 38);
    uint32_t offset = le32(r + 42);
    // The fixed part and the three variable parts. Checking this sum against the remaining bytes
    // keeps pos within cd, so the subtraction at the top of the next round cannot wrap.
    size_t total = 46ull + name_len + extra_len + comment_len;
    if (cd.size() - pos < total) return zip_error("damaged central directory (record " + std::to_string(i) + ")");
    std::string raw(reinterpret_cast<const char*>(r + 46), name_len);
    // The || binds before the ?:, so the bytes are kept when either the UTF-8 flag is set or they
    // are valid UTF-8, and converted otherwise. The name has to be set before apply_zip64_extra,
    // which quotes it in its errors.
    entry.name = (entry.flags & 0x0800) || utf8_is_valid(raw) ? raw : cp437_to_utf8(raw);
    entry.compressed_size = csize;
    entry.uncompressed_size = usize;
    entry.local_header_offset = offset;
    if (auto e = apply_zip64_extra(entry, r + 46 + name_len, extra_len, usize == 0xFFFFFFFF, csize == 0xFFFFFFFF,
                                   offset == 0xFFFFFFFF))
      return e;
    // 0xFFFF marks a disk number moved to the ZIP64 field; it is accepted without being looked up.
    if (disk != 0 && disk != 0xFFFF) return zip_error("multi-disk archives are not supported");
    entries.push_back(std::move(entry));
    pos += total;
  }
  return std::nullopt;
}

}  // namespace

ZipArchive::ZipArchive(std::unique_ptr<Source> source, std::vector<ZipEntry> entries)
    : source_(std::move(source)), entries_(std::move(entries)) {}
// The move operations and the destructor are defined here because destroying the unique_ptr needs
// the complete Source type, which the header only declares.
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

// Shared by open and from_bytes. On failure `src` is destroyed on return, which closes the file;
// on success it moves into the archive, which needs it for later entry reads.
ZipArchive::OpenResult ZipArchive::open_source(std::unique_ptr<Source> src) {
  OpenResult result;
  Directory dir;
  std::vector<ZipEntry> entries;
  if (auto e = find_directory(*src, dir)) {
    result.error = *e;
  } else if (auto e2 = read_entries(*src, dir, entries)) {
    result.error = *e2;
  } else {
    // The constructor is private, so emplace could not call it itself; the archive is built here
    // and moved in.
    result.archive.emplace(ZipArchive(std::move(src), std::move(entries)));
  }
  return result;
}

ZipArchive::OpenResult ZipArchive::open(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return OpenResult{std::nullopt, io_error(path.string() + ": " + std::strerror(errno))};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return OpenResult{std::nullopt, io_error(path.string() + ": " + std::strerror(err))};
  }
  // FileSource now owns the descriptor, so no path after this closes it by hand.
  return open_source(std::make_unique<FileSource>(fd, static_cast<uint64_t>(st.st_size)));
}

ZipArchive::OpenResult ZipArchive::from_bytes(std::vector<uint8_t> bytes) {
  return open_source(std::make_unique<MemorySource>(std::move(bytes)));
}

// A linear scan; the pointer refers into entries_ and does not outlive the archive. Code already
// looping over entries() should pass the entry to read() instead of searching again by name.
const ZipEntry* ZipArchive::find(std::string_view name) const {
  for (const auto& e : entries_)
    if (e.name == name) return &e;
  return nullptr;
}

ZipArchive::ReadResult ZipArchive::read(std::string_view name) const {
  const ZipEntry* e = find(name);
  if (!e) return ReadResult{{}, zip_error("no entry named " + std::string(name))};
  return read(*e);
}

// --- entry data ----------------------------------------------------------------------------------

ZipArchive::ReadResult ZipArchive::read(const ZipEntry& entry) const {
  ReadResult result;
  // The sink never refuses, so an error with empty text cannot come from here. Its insert runs
  // inside read_to's try block, so running out of memory while collecting comes back as an
  // ordinary error.
  std::optional<ZipError> error = read_to(entry, [&result](std::span<const uint8_t> piece) {
    result.data.insert(result.data.end(), piece.begin(), piece.end());
    return true;
  });
  if (error) {
    // Pieces collected before the failure are dropped, so a failed read carries no partial data.
    result.data.clear();
    result.error = std::move(error);
  }
  return result;
}

// Sizes, method and CRC come from the central directory entry; the local header is used to find
// where the data starts. The sink has already received data when a late error appears, so callers
// must discard what they wrote if this returns one.
std::optional<ZipError> ZipArchive::read_to(const ZipEntry& entry, const ZipSink& sink) const {
  if (entry.is_encrypted()) return zip_error("entry " + entry.name + " is encrypted (a password is needed)");
  uint64_t file_size = source_->size();
  uint8_t local[30];
  if (entry.local_header_offset > file_size || file_size - entry.local_header_offset < sizeof local)
    return zip_error("damaged local header of entry " + entry.name);
  if (auto e = source_->read_at(entry.local_header_offset, local)) return io_error(*e);
  if (le32(local) != kLocalSig) return zip_error("damaged local header of entry " + entry.name);
  // The local header has its own name and extra lengths, which may differ from the central ones.
  // With the header at 100, a name of 8 and an extra of 28 bytes, the data starts at 166.
  uint64_t data_pos = entry.local_header_offset + 30 + le16(local + 26) + le16(local + 28);
  if (data_pos > file_size || file_size - data_pos < entry.compressed_size)
    return zip_error("data of entry " + entry.name + " runs past the end of the archive");
  uint32_t crc = 0;
  try {
    // The compressed bytes are bounded by the archive's size, so reading them whole is safe; the
    // decoders never produce more than the declared size.
    std::vector<uint8_t> packed(entry.compressed_size);
    if (auto e = source_->read_at(data_pos, packed)) return io_error(*e);
    std::string err;
    // Tells a stop by the sink apart from a decoder failure, since zip_decompress_to returns false
    // for both.
    bool refused = false;
    auto checked = [&](std::span<const uint8_t> piece) {
      // The checksum is carried from piece to piece, which gives the same value as one pass over
      // the whole data. An entry without data leaves it at 0, the CRC-32 of nothing.
      crc = zip_crc32(piece, crc);
      refused = !sink(piece);
      return !refused;
    };
    if (!zip_decompress_to(entry.method, entry.flags, packed, entry.uncompressed_size, checked, err))
      return refused ? io_error("") : zip_error("entry " + entry.name + ": " + err);
  } catch (const std::bad_alloc&) {
    return io_error("entry " + entry.name + " is too large for memory");
  } catch (const std::length_error&) {
    return io_error("entry " + entry.name + " is too large for memory");
  }
  // Can be decided only after the last piece, as the checksum covers the complete decompressed
  // data.
  if (crc != entry.crc32) return io_error("CRC-32 mismatch in entry " + entry.name);
  return std::nullopt;
}

}  // namespace vh

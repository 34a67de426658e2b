// Test inputs made on the spot: temporary folders, tiny Mach-O executables, .app folders with a
// generated Info.plist and .ipa archives written by a minimal zip writer (stored entries).
#pragma once
#include "common/plist.h"
#include "common/zip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace vh::test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A fresh folder removed again at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vh-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& p) const { return path_ / p; }

 private:
  fs::path path_;
};

inline void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put_name16(Bytes& b, const std::string& name) {
  for (size_t i = 0; i < 16; ++i) b.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

// A thin 32-bit little-endian executable: a __TEXT segment at 0x4000 and LC_MAIN with entry
// offset 0x1234, for the given processor.
inline Bytes tiny_macho(uint32_t cputype = 12, uint32_t cpusubtype = 9) {
  Bytes b;
  put32(b, 0xFEEDFACE);
  put32(b, cputype);
  put32(b, cpusubtype);
  put32(b, 2);        // MH_EXECUTE
  put32(b, 2);        // ncmds
  put32(b, 56 + 24);  // sizeofcmds
  put32(b, 0);        // flags
  put32(b, 0x1);      // LC_SEGMENT
  put32(b, 56);
  put_name16(b, "__TEXT");
  put32(b, 0x4000);  // vmaddr
  put32(b, 0x2000);  // vmsize
  put32(b, 0);       // fileoff
  put32(b, 0);       // filesize
  put32(b, 5);       // maxprot
  put32(b, 5);       // initprot
  put32(b, 0);       // nsects
  put32(b, 0);       // flags
  put32(b, 0x80000028);  // LC_MAIN
  put32(b, 24);
  put32(b, 0x1234);  // entryoff, 64-bit
  put32(b, 0);
  put32(b, 0);  // stacksize
  put32(b, 0);
  return b;
}

inline void write_file(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline void write_file(const fs::path& path, const std::string& text) {
  write_file(path, Bytes(text.begin(), text.end()));
}

inline Bytes plist_bytes(const PlistValue& value, PlistFormat format = PlistFormat::Xml) {
  auto written = format == PlistFormat::Binary ? plist_write_binary(value) : plist_write_xml(value);
  EXPECT_TRUE(written.ok()) << written.error;
  return written.bytes;
}

// An Info.plist dictionary with the usual keys, in this order.
inline PlistDict info_dict(const std::string& executable, const std::string& identifier = "com.example.game") {
  PlistDict d;
  d.set("CFBundleExecutable", executable);
  if (!identifier.empty()) d.set("CFBundleIdentifier", identifier);
  d.set("CFBundleVersion", "1.2");
  d.set("MinimumOSVersion", "4.3");
  return d;
}

// An app folder `folder` with Info.plist and the executable `Game`.
inline void make_app(const fs::path& folder, const Bytes& executable = tiny_macho(),
                     const PlistValue& info = info_dict("Game")) {
  fs::create_directories(folder);
  write_file(folder / "Info.plist", plist_bytes(info));
  write_file(folder / "Game", executable);
}

// A zip archive of stored entries (names ending in "/" are folders), enough for .ipa tests.
class ZipWriter {
 public:
  void add(const std::string& name, const Bytes& data, uint32_t unix_mode = 0) {
    Entry e{name, data, zip_crc32(data), static_cast<uint32_t>(out_.size()), unix_mode};
    put32(out_, 0x04034b50);
    put16(out_, 20);
    put16(out_, 0);  // flags
    put16(out_, 0);  // stored
    put16(out_, 0);
    put16(out_, 0);  // time, date
    put32(out_, e.crc);
    put32(out_, static_cast<uint32_t>(data.size()));
    put32(out_, static_cast<uint32_t>(data.size()));
    put16(out_, static_cast<uint16_t>(name.size()));
    put16(out_, 0);
    out_.insert(out_.end(), name.begin(), name.end());
    out_.insert(out_.end(), data.begin(), data.end());
    entries_.push_back(std::move(e));
  }
  void add(const std::string& name, const std::string& text) { add(name, Bytes(text.begin(), text.end())); }
  void add_folder(const std::string& name) { add(name, Bytes{}); }

  Bytes finish() const {
    Bytes b = out_;
    uint32_t directory = static_cast<uint32_t>(b.size());
    for (const Entry& e : entries_) {
      put32(b, 0x02014b50);
      put16(b, e.unix_mode ? 0x0314 : 20);  // made by (Unix when a mode is given)
      put16(b, 20);
      put16(b, 0);
      put16(b, 0);
      put16(b, 0);
      put16(b, 0);
      put32(b, e.crc);
      put32(b, static_cast<uint32_t>(e.data.size()));
      put32(b, static_cast<uint32_t>(e.data.size()));
      put16(b, static_cast<uint16_t>(e.name.size()));
      put16(b, 0);
      put16(b, 0);
      put16(b, 0);
      put16(b, 0);
      put32(b, e.unix_mode << 16);
      put32(b, e.offset);
      b.insert(b.end(), e.name.begin(), e.name.end());
    }
    uint32_t size = static_cast<uint32_t>(b.size()) - directory;
    put32(b, 0x06054b50);
    put16(b, 0);
    put16(b, 0);
    put16(b, static_cast<uint16_t>(entries_.size()));
    put16(b, static_cast<uint16_t>(entries_.size()));
    put32(b, size);
    put32(b, directory);
    put16(b, 0);
    return b;
  }
  void write(const fs::path& path) const { write_file(path, finish()); }

 private:
  struct Entry {
    std::string name;
    Bytes data;
    uint32_t crc;
    uint32_t offset;
    uint32_t unix_mode;
  };
  Bytes out_;
  std::vector<Entry> entries_;
};

// The entries of a working .ipa for the app Game.app with the given executable.
inline ZipWriter game_ipa(const Bytes& executable = tiny_macho()) {
  ZipWriter z;
  z.add("Payload/Game.app/Info.plist", plist_bytes(info_dict("Game")));
  z.add("Payload/Game.app/Game", executable);
  return z;
}

}  // namespace vh::test

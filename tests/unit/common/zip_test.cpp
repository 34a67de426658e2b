#include "common/zip.h"

#include <bzlib.h>
#include <gtest/gtest.h>
#include <lzma.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes sample_data(size_t n) {
  Bytes b;
  std::mt19937 rng(42);
  const std::string words = "the quick brown fox jumps over the lazy dog ";
  while (b.size() < n) {
    if (rng() % 4 == 0)
      b.push_back(static_cast<uint8_t>(rng()));
    else
      b.insert(b.end(), words.begin() + (rng() % 10), words.end());
  }
  b.resize(n);
  return b;
}

Bytes deflate_raw(const Bytes& in) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&z, in.size()));
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

Bytes bzip2(const Bytes& in) {
  Bytes out(in.size() + in.size() / 100 + 600);
  unsigned len = static_cast<unsigned>(out.size());
  BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &len,
                           const_cast<char*>(reinterpret_cast<const char*>(in.data())), static_cast<unsigned>(in.size()),
                           9, 0, 0);
  out.resize(len);
  return out;
}

Bytes xz(const Bytes& in) {
  Bytes out(lzma_stream_buffer_bound(in.size()));
  size_t pos = 0;
  lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, in.data(), in.size(), out.data(), &pos, out.size());
  out.resize(pos);
  return out;
}

// The zip form of LZMA: version, properties size, properties, raw stream (with an end marker).
Bytes zip_lzma(const Bytes& in) {
  lzma_options_lzma opt;
  lzma_lzma_preset(&opt, 6);
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
  Bytes out{9, 20, 5, 0, 0, 0, 0, 0, 0};
  uint32_t props_size = 0;
  lzma_properties_size(&props_size, &filters[0]);
  lzma_properties_encode(&filters[0], out.data() + 4);
  Bytes raw(in.size() * 2 + 1024);
  size_t pos = 0;
  lzma_raw_buffer_encode(filters, nullptr, in.data(), in.size(), raw.data(), &pos, raw.size());
  out.insert(out.end(), raw.begin(), raw.begin() + static_cast<long>(pos));
  return out;
}

Bytes zstd(const Bytes& in) {
  Bytes out(ZSTD_compressBound(in.size()));
  out.resize(ZSTD_compress(out.data(), out.size(), in.data(), in.size(), 19));
  return out;
}

// Deflate64 made by hand: a stored block, then a fixed-code block with a match 40000 bytes back
// (distance code 30) and a length of 300 (length code 285 with 16 extra bits), which plain
// deflate cannot express.
Bytes deflate64_sample(Bytes& plain) {
  plain = sample_data(40000);
  Bytes out;
  out.push_back(0);  // stored block, not last
  out.push_back(static_cast<uint8_t>(plain.size()));
  out.push_back(static_cast<uint8_t>(plain.size() >> 8));
  out.push_back(static_cast<uint8_t>(~plain.size()));
  out.push_back(static_cast<uint8_t>(~plain.size() >> 8));
  out.insert(out.end(), plain.begin(), plain.end());
  uint64_t acc = 0;
  int n = 0;
  auto put = [&](uint32_t v, int bits) {
    acc |= uint64_t{v} << n;
    n += bits;
    while (n >= 8) {
      out.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      n -= 8;
    }
  };
  auto put_code = [&](uint32_t code, int bits) {  // Huffman codes go most significant bit first
    for (int i = bits - 1; i >= 0; --i) put((code >> i) & 1, 1);
  };
  put(1, 1);                             // last block
  put(1, 2);                             // fixed codes
  put_code(0b11000101, 8);               // symbol 285 (280-287 are 11000000 + n)
  put(300 - 3, 16);                      // its 16 extra bits
  put_code(30, 5);                       // distance code 30: 32769 + 14 extra bits
  put(40000 - 32769, 14);
  put_code(0, 7);                        // end of block (symbol 256)
  put(0, 7);
  for (int i = 0; i < 300; ++i) plain.push_back(plain[plain.size() - 40000]);
  return out;
}

struct TestEntry {
  std::string name;
  uint16_t method = 0;
  Bytes packed;
  uint64_t size = 0;
  uint32_t crc = 0;
  uint16_t flags = 0;
  uint16_t made_by = 20;
  uint32_t attrs = 0;
};

TestEntry entry(std::string name, uint16_t method, const Bytes& data) {
  TestEntry e;
  e.name = std::move(name);
  e.method = method;
  e.size = data.size();
  e.crc = vh::zip_crc32(data);
  switch (method) {
    case 0: e.packed = data; break;
    case 8: e.packed = deflate_raw(data); break;
    case 12: e.packed = bzip2(data); break;
    case 14: e.packed = zip_lzma(data), e.flags |= 2; break;
    case 93: e.packed = zstd(data); break;
    case 95: e.packed = xz(data); break;
  }
  return e;
}

void le(Bytes& b, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A zip archive with local headers, central directory and end record; with zip64 the sizes and
// offsets live in ZIP64 extra fields and the ZIP64 end records.
Bytes make_zip(const std::vector<TestEntry>& entries, bool zip64 = false) {
  Bytes z, cd;
  for (const auto& e : entries) {
    uint64_t offset = z.size();
    le(z, 0x04034b50, 4);
    le(z, 20, 2);
    le(z, e.flags, 2);
    le(z, e.method, 2);
    le(z, 0, 4);
    le(z, e.crc, 4);
    le(z, zip64 ? 0xFFFFFFFF : e.packed.size(), 4);
    le(z, zip64 ? 0xFFFFFFFF : e.size, 4);
    le(z, e.name.size(), 2);
    le(z, 0, 2);
    z.insert(z.end(), e.name.begin(), e.name.end());
    z.insert(z.end(), e.packed.begin(), e.packed.end());
    le(cd, 0x02014b50, 4);
    le(cd, e.made_by, 2);
    le(cd, 20, 2);
    le(cd, e.flags, 2);
    le(cd, e.method, 2);
    le(cd, 0, 4);
    le(cd, e.crc, 4);
    le(cd, zip64 ? 0xFFFFFFFF : e.packed.size(), 4);
    le(cd, zip64 ? 0xFFFFFFFF : e.size, 4);
    le(cd, e.name.size(), 2);
    le(cd, zip64 ? 28 : 0, 2);
    le(cd, 0, 2);
    le(cd, 0, 2);
    le(cd, 0, 2);
    le(cd, e.attrs, 4);
    le(cd, zip64 ? 0xFFFFFFFF : offset, 4);
    cd.insert(cd.end(), e.name.begin(), e.name.end());
    if (zip64) {
      le(cd, 1, 2);
      le(cd, 24, 2);
      le(cd, e.size, 8);
      le(cd, e.packed.size(), 8);
      le(cd, offset, 8);
    }
  }
  uint64_t cd_offset = z.size();
  z.insert(z.end(), cd.begin(), cd.end());
  if (zip64) {
    uint64_t rec = z.size();
    le(z, 0x06064b50, 4);
    le(z, 44, 8);
    le(z, 45, 2);
    le(z, 45, 2);
    le(z, 0, 4);
    le(z, 0, 4);
    le(z, entries.size(), 8);
    le(z, entries.size(), 8);
    le(z, cd.size(), 8);
    le(z, cd_offset, 8);
    le(z, 0x07064b50, 4);
    le(z, 0, 4);
    le(z, rec, 8);
    le(z, 1, 4);
  }
  le(z, 0x06054b50, 4);
  le(z, 0, 2);
  le(z, 0, 2);
  le(z, zip64 ? 0xFFFF : entries.size(), 2);
  le(z, zip64 ? 0xFFFF : entries.size(), 2);
  le(z, zip64 ? 0xFFFFFFFF : cd.size(), 4);
  le(z, zip64 ? 0xFFFFFFFF : cd_offset, 4);
  le(z, 0, 2);
  return z;
}

vh::ZipArchive open_ok(Bytes z) {
  auto r = vh::ZipArchive::from_bytes(std::move(z));
  EXPECT_TRUE(r) << r.error.display();
  if (!r) throw std::runtime_error(r.error.display());
  return std::move(*r.archive);
}

TEST(Zip, EveryMethodReadsBackWithItsAttributes) {
  Bytes data = sample_data(300000);
  Bytes plain64;
  TestEntry d64;
  d64.name = "deflate64.bin";
  d64.method = 9;
  d64.packed = deflate64_sample(plain64);
  d64.size = plain64.size();
  d64.crc = vh::zip_crc32(plain64);
  TestEntry dir = entry("Payload/Game.app/", 0, {});
  TestEntry link = entry("Payload/Game.app/link", 0, Bytes{'I', 'n', 'f', 'o'});
  link.made_by = 3 << 8 | 20;
  link.attrs = 0120777u << 16;
  std::vector<TestEntry> entries = {entry("stored.bin", 0, data), entry("deflate.bin", 8, data),
                                    entry("bzip2.bin", 12, data),  entry("lzma.bin", 14, data),
                                    entry("zstd.bin", 93, data),   entry("xz.bin", 95, data),
                                    entry("empty.bin", 8, {}),     d64,
                                    dir,                           link};
  for (bool zip64 : {false, true}) {
    auto zip = open_ok(make_zip(entries, zip64));
    ASSERT_EQ(zip.entries().size(), entries.size());
    for (size_t i = 0; i < 7; ++i) {
      const auto& e = zip.entries()[i];
      EXPECT_EQ(e.name, entries[i].name);
      EXPECT_EQ(e.method, entries[i].method);
      EXPECT_EQ(e.uncompressed_size, entries[i].size);
      auto r = zip.read(e);
      ASSERT_TRUE(r) << e.name << ": " << r.error->display();
      EXPECT_EQ(r.data, i == 6 ? Bytes{} : data) << e.name;
    }
    auto r64 = zip.read("deflate64.bin");
    ASSERT_TRUE(r64) << r64.error->display();
    EXPECT_EQ(r64.data, plain64);
    EXPECT_TRUE(zip.entries()[8].is_directory());
    EXPECT_FALSE(zip.entries()[8].is_symlink());
    EXPECT_TRUE(zip.entries()[9].is_symlink());
    EXPECT_EQ(zip.read(zip.entries()[9]).data, (Bytes{'I', 'n', 'f', 'o'}));
    EXPECT_EQ(zip.find("nope"), nullptr);
    EXPECT_FALSE(zip.read("nope"));
  }
}

// Any damage to the data gives an error of the right kind, never a crash.
TEST(Zip, DamagedEntriesFail) {
  Bytes data = sample_data(5000);
  struct Case {
    const char* what;
    TestEntry e;
    vh::ZipErrorKind kind;
    const char* text;
  };
  auto with = [&](uint16_t method, auto change) {
    TestEntry e = entry("x", method, data);
    change(e);
    return e;
  };
  std::vector<Case> cases = {
      {"CRC mismatch", with(8, [](TestEntry& e) { e.crc ^= 1; }), vh::ZipErrorKind::Io, "CRC-32"},
      {"stored CRC mismatch", with(0, [](TestEntry& e) { e.packed[10] ^= 1; }), vh::ZipErrorKind::Io, "CRC-32"},
      {"deflate bomb", with(8, [](TestEntry& e) { e.size = 100; }), vh::ZipErrorKind::Zip, "beyond"},
      {"bzip2 bomb", with(12, [](TestEntry& e) { e.size = 4999; }), vh::ZipErrorKind::Zip, "beyond"},
      {"lzma bomb", with(14, [](TestEntry& e) { e.size = 1000; }), vh::ZipErrorKind::Zip, "beyond"},
      {"zstd bomb", with(93, [](TestEntry& e) { e.size = 0; }), vh::ZipErrorKind::Zip, "beyond"},
      {"xz bomb", with(95, [](TestEntry& e) { e.size = 10; }), vh::ZipErrorKind::Zip, "beyond"},
      {"stored larger", with(0, [](TestEntry& e) { e.size = 10; }), vh::ZipErrorKind::Zip, "larger"},
      {"short deflate", with(8, [](TestEntry& e) { e.size += 1000; }), vh::ZipErrorKind::Zip, "ends after"},
      {"truncated deflate", with(8, [](TestEntry& e) { e.packed.resize(e.packed.size() / 2); }),
       vh::ZipErrorKind::Zip, "truncated"},
      {"truncated xz", with(95, [](TestEntry& e) { e.packed.resize(e.packed.size() - 8); }), vh::ZipErrorKind::Zip, ""},
      {"damaged bzip2", with(12, [](TestEntry& e) { e.packed[20] ^= 0xFF; }), vh::ZipErrorKind::Zip, ""},
      {"damaged lzma header", with(14, [](TestEntry& e) { e.packed[2] = 9; }), vh::ZipErrorKind::Zip, "header"},
      {"encrypted", with(8, [](TestEntry& e) { e.flags |= 1; }), vh::ZipErrorKind::Zip, "encrypted"},
      {"AES", with(0, [](TestEntry& e) { e.method = 99; }), vh::ZipErrorKind::Zip, "encrypted"},
      {"unsupported method", with(0, [](TestEntry& e) { e.method = 6; }), vh::ZipErrorKind::Zip, "method 6"},
  };
  for (const auto& c : cases) {
    auto zip = open_ok(make_zip({c.e}));
    auto r = zip.read(zip.entries()[0]);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error->kind, c.kind) << c.what << ": " << r.error->display();
    EXPECT_NE(r.error->text.find(c.text), std::string::npos) << c.what << ": " << r.error->display();
    EXPECT_TRUE(r.data.empty());
  }
  // A declared size of a terabyte is not allocated up front: the data ends long before it.
  auto huge = open_ok(make_zip({with(8, [](TestEntry& e) { e.size = uint64_t{1} << 40; })}, true));
  auto r = huge.read(huge.entries()[0]);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error->text.find("ends after 5000 of"), std::string::npos) << r.error->text;
}

TEST(Zip, TruncatedAndDamagedArchivesFailCleanly) {
  Bytes z = make_zip({entry("a.txt", 8, sample_data(2000)), entry("b.txt", 0, sample_data(100))});
  // Every prefix: open fails with a zip error, or (never, here) reading fails; nothing crashes.
  for (size_t n = 0; n < z.size(); ++n) {
    auto r = vh::ZipArchive::from_bytes(Bytes(z.begin(), z.begin() + static_cast<long>(n)));
    EXPECT_FALSE(r) << n;
    EXPECT_EQ(r.error.kind, vh::ZipErrorKind::Zip);
    EXPECT_EQ(r.error.display().rfind("zip: ", 0), 0u);
  }
  // Directory offset pointing beyond the file, and an entry whose local header offset is wrong.
  Bytes bad_cd = z;
  bad_cd[bad_cd.size() - 6] = 0xFF;
  EXPECT_FALSE(vh::ZipArchive::from_bytes(bad_cd));
  Bytes bad_local = z;
  size_t cd = z.size() - 22 - (46 + 5) * 2;
  bad_local[cd + 42] = 0x7F;
  auto zip = open_ok(bad_local);
  auto r = zip.read(zip.entries()[0]);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error->kind, vh::ZipErrorKind::Zip);
  // An entry count the directory cannot hold is refused before anything is allocated for it.
  Bytes many = z;
  many[many.size() - 12] = many[many.size() - 14] = 0xFF;
  many[many.size() - 11] = many[many.size() - 13] = 0xFF;
  EXPECT_FALSE(vh::ZipArchive::from_bytes(many));
  EXPECT_FALSE(vh::ZipArchive::from_bytes(Bytes(100, 0)));
}

TEST(Zip, NamesAreUtf8OrCodePage437) {
  TestEntry flagged = entry("caf\xC3\xA9", 0, {});
  TestEntry plain_utf8 = entry("\xE6\x97\xA5", 0, {});
  TestEntry dos = entry("na\x84ve", 0, {});
  auto zip = open_ok(make_zip({flagged, plain_utf8, dos}));
  EXPECT_EQ(zip.entries()[0].name, "caf\xC3\xA9");
  EXPECT_EQ(zip.entries()[1].name, "\xE6\x97\xA5");
  EXPECT_EQ(zip.entries()[2].name, "na\xC3\xA4ve");
}

TEST(Zip, OpensFiles) {
  auto path = std::filesystem::temp_directory_path() / ("vh_zip_test_" + std::to_string(::getpid()) + ".ipa");
  Bytes z = make_zip({entry("Payload/A.app/Info.plist", 8, sample_data(1000))});
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(z.data()), static_cast<long>(z.size()));
  auto r = vh::ZipArchive::open(path);
  ASSERT_TRUE(r) << r.error.display();
  EXPECT_EQ(r.archive->read("Payload/A.app/Info.plist").data, sample_data(1000));
  std::filesystem::remove(path);
  auto missing = vh::ZipArchive::open(path);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error.kind, vh::ZipErrorKind::Io);
  auto folder = vh::ZipArchive::open(std::filesystem::temp_directory_path());
  EXPECT_FALSE(folder);
}

TEST(ZipSafeName, RefusesNamesThatLeaveTheDestination) {
  struct Case {
    const char* name;
    const char* safe;  // nullptr: refused
  } cases[] = {
      {"Payload/Game.app/Info.plist", "Payload/Game.app/Info.plist"},
      {"Payload/Game.app/", "Payload/Game.app"},
      {"a/./b//c", "a/b/c"},
      {"a/../b", "b"},
      {"a\\b", "a/b"},
      {"./", ""},
      {"../evil", nullptr},
      {"a/../../evil", nullptr},
      {"a\\..\\..\\evil", nullptr},
      {"/etc/x", nullptr},
      {"\\x", nullptr},
      {"\\\\server\\share\\x", nullptr},
      {"C:\\x", nullptr},
      {"c:x", nullptr},
      {"a/C:/x", nullptr},
  };
  for (const auto& c : cases) {
    auto safe = vh::zip_safe_name(c.name);
    if (c.safe) {
      ASSERT_TRUE(safe.has_value()) << c.name;
      EXPECT_EQ(*safe, c.safe) << c.name;
    } else {
      EXPECT_FALSE(safe.has_value()) << c.name;
    }
  }
  EXPECT_FALSE(vh::zip_safe_name(std::string_view("a\0b", 3)).has_value());
}

// Deflate64 shares deflate's dynamic blocks; zlib's output reads the same as long as no match is
// 258 bytes long (the length code whose meaning differs), which text of random words never has.
TEST(Zip, Deflate64ReadsDynamicBlocks) {
  Bytes words;
  std::mt19937 rng(7);
  const char* vocabulary[] = {"alpha ", "beta ", "gamma ", "delta ", "epsilon ", "zeta ", "eta ", "theta "};
  while (words.size() < 200000) {
    if (rng() % 5 == 0)
      words.push_back(static_cast<uint8_t>(rng()));
    else
      for (const char* w = vocabulary[rng() % 8]; *w; ++w) words.push_back(static_cast<uint8_t>(*w));
  }
  Bytes packed = deflate_raw(words), out;
  std::string error;
  ASSERT_TRUE(vh::zip_inflate64(packed, words.size(), out, error)) << error;
  EXPECT_EQ(out, words);
  EXPECT_FALSE(vh::zip_inflate64(packed, words.size() - 1, out, error));
  EXPECT_NE(error.find("beyond"), std::string::npos) << error;
  EXPECT_FALSE(vh::zip_inflate64(Bytes(packed.begin(), packed.begin() + 1000), words.size(), out, error));
  EXPECT_NE(error.find("truncated"), std::string::npos) << error;
}

TEST(Zip, Crc32) {
  const std::string text = "123456789";
  auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_EQ(vh::zip_crc32(bytes), 0xCBF43926u);
  EXPECT_EQ(vh::zip_crc32(bytes.subspan(4), vh::zip_crc32(bytes.subspan(0, 4))), 0xCBF43926u);
}

}  // namespace

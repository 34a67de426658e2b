// Builds small Mach-O byte images for the reader's tests and the fuzz seeds: a header, load
// commands in the order added, then a data area from kDataStart whose offsets tables point at.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vh::test {

using Bytes = std::vector<uint8_t>;

// Appends numbers in one byte order.
struct Writer {
  bool big = false;
  Bytes out;

  void u8(uint8_t v) { out.push_back(v); }
  void uint(uint64_t v, unsigned width) {
    for (unsigned i = 0; i < width; ++i) {
      unsigned shift = big ? 8 * (width - 1 - i) : 8 * i;
      out.push_back(static_cast<uint8_t>(v >> shift));
    }
  }
  void u16(uint16_t v) { uint(v, 2); }
  void u32(uint32_t v) { uint(v, 4); }
  void u64(uint64_t v) { uint(v, 8); }
  void name16(const std::string& s) {
    for (size_t i = 0; i < 16; ++i) out.push_back(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
  }
  void raw(const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); }
  void cstr(const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
  }
};

struct Section {
  std::string sectname, segname;
  uint64_t addr = 0, size = 0;
  uint32_t offset = 0, flags = 0, reserved1 = 0, reserved2 = 0;
};

class ImageBuilder {
 public:
  static constexpr uint32_t kDataStart = 0x800;

  bool is_64 = false;
  bool big = false;
  uint32_t cputype = 12, cpusubtype = 9, filetype = 2;
  uint32_t ncmds_override = 0;      // nonzero: announce this many commands
  bool pad_to_data = true;          // false: the file ends right after the load commands

  ImageBuilder() = default;
  ImageBuilder(bool is64, bool big_endian) : is_64(is64), big(big_endian) {}

  Writer writer() const { return Writer{big, {}}; }

  // A load command from its body (everything after cmd and cmdsize). cmdsize is the body's
  // length + 8 rounded up to 4 unless given.
  ImageBuilder& command(uint32_t cmd, const Bytes& body, uint32_t cmdsize = 0) {
    Writer w = writer();
    uint32_t size = cmdsize ? cmdsize : static_cast<uint32_t>((body.size() + 8 + 3) & ~size_t{3});
    w.u32(cmd);
    w.u32(size);
    w.raw(body);
    while (w.out.size() < size && !cmdsize) w.u8(0);
    cmds_.push_back(std::move(w.out));
    return *this;
  }

  ImageBuilder& segment(const std::string& name, uint64_t vmaddr, uint64_t vmsize,
                        const std::vector<Section>& sections = {}, uint32_t initprot = 5,
                        uint64_t fileoff = 0, uint64_t filesize = 0, bool force_64 = false,
                        bool force_32 = false, uint32_t nsects_override = 0) {
    bool wide = force_64 || (is_64 && !force_32);
    Writer w = writer();
    w.name16(name);
    if (wide) {
      w.u64(vmaddr), w.u64(vmsize), w.u64(fileoff), w.u64(filesize);
    } else {
      w.u32(uint32_t(vmaddr)), w.u32(uint32_t(vmsize)), w.u32(uint32_t(fileoff)), w.u32(uint32_t(filesize));
    }
    w.u32(7);  // maxprot
    w.u32(initprot);
    w.u32(nsects_override ? nsects_override : uint32_t(sections.size()));
    w.u32(0);  // flags
    for (const auto& s : sections) {
      w.name16(s.sectname);
      w.name16(s.segname.empty() ? name : s.segname);
      if (wide) w.u64(s.addr), w.u64(s.size); else w.u32(uint32_t(s.addr)), w.u32(uint32_t(s.size));
      w.u32(s.offset);
      w.u32(2), w.u32(0), w.u32(0);  // align, reloff, nreloc
      w.u32(s.flags), w.u32(s.reserved1), w.u32(s.reserved2);
      if (wide) w.u32(0);
    }
    return command(wide ? 0x19 : 0x1, w.out);
  }

  ImageBuilder& main_entry(uint64_t entryoff) {
    Writer w = writer();
    w.u64(entryoff), w.u64(0);
    return command(0x80000028, w.out);
  }

  // LC_UNIXTHREAD with a 32-bit ARM state whose pc is `pc` (or a 64-bit one).
  ImageBuilder& unix_thread(uint32_t flavor, uint32_t count, uint64_t pc, bool wide = false) {
    Writer w = writer();
    w.u32(flavor), w.u32(count);
    if (wide) {
      for (int i = 0; i < 32; ++i) w.u64(0);
      w.u64(pc), w.u32(0), w.u32(0);
    } else {
      for (int i = 0; i < 15; ++i) w.u32(0);
      w.u32(uint32_t(pc)), w.u32(0);
    }
    return command(0x5, w.out);
  }

  ImageBuilder& dylib(uint32_t cmd, const std::string& name, uint32_t version, uint32_t name_off = 24) {
    Writer w = writer();
    w.u32(name_off), w.u32(2), w.u32(version), w.u32(0x10000);
    w.cstr(name);
    return command(cmd, w.out);
  }

  ImageBuilder& symtab(uint32_t symoff, uint32_t nsyms, uint32_t stroff, uint32_t strsize) {
    Writer w = writer();
    w.u32(symoff), w.u32(nsyms), w.u32(stroff), w.u32(strsize);
    return command(0x2, w.out);
  }

  ImageBuilder& dysymtab(uint32_t indoff, uint32_t nind, uint32_t extreloff, uint32_t nextrel) {
    Writer w = writer();
    for (int i = 0; i < 12; ++i) w.u32(0);
    w.u32(indoff), w.u32(nind), w.u32(extreloff), w.u32(nextrel);
    w.u32(0), w.u32(0);
    return command(0xB, w.out);
  }

  // The ten dyld-info words in file order.
  ImageBuilder& dyld_info(const std::vector<uint32_t>& words, uint32_t cmd = 0x80000022) {
    Writer w = writer();
    for (size_t i = 0; i < 10; ++i) w.u32(i < words.size() ? words[i] : 0);
    return command(cmd, w.out);
  }

  // Appends bytes to the data area and returns their file offset.
  uint32_t data(const Bytes& b) {
    uint32_t off = kDataStart + uint32_t(data_.size());
    data_.insert(data_.end(), b.begin(), b.end());
    return off;
  }

  Bytes build() const {
    Writer w = writer();
    w.u32(is_64 ? 0xFEEDFACF : 0xFEEDFACE);
    w.u32(cputype), w.u32(cpusubtype), w.u32(filetype);
    size_t sizeofcmds = 0;
    for (const auto& c : cmds_) sizeofcmds += c.size();
    w.u32(ncmds_override ? ncmds_override : uint32_t(cmds_.size()));
    w.u32(uint32_t(sizeofcmds));
    w.u32(0);
    if (is_64) w.u32(0);
    for (const auto& c : cmds_) w.raw(c);
    if (pad_to_data || !data_.empty()) {
      if (w.out.size() > kDataStart) std::abort();
      w.out.resize(kDataStart, 0);
      w.raw(data_);
    }
    return w.out;
  }

 private:
  std::vector<Bytes> cmds_;
  Bytes data_;
};

// The smallest image that parses: a __TEXT segment and LC_MAIN.
inline ImageBuilder minimal_image(bool is_64 = false, bool big = false) {
  ImageBuilder b(is_64, big);
  b.segment("__TEXT", 0x4000, 0x1000).main_entry(0x100);
  return b;
}

struct FatSlice {
  uint32_t cputype, cpusubtype;
  Bytes bytes;
};

// A fat file (big-endian header unless little) with slices at 4 KiB-aligned offsets.
inline Bytes fat_file(const std::vector<FatSlice>& slices, bool little = false) {
  Writer w{!little, {}};
  w.u32(0xCAFEBABE);
  w.u32(uint32_t(slices.size()));
  uint32_t off = 0x1000;
  std::vector<uint32_t> offs;
  for (const auto& s : slices) {
    offs.push_back(off);
    w.u32(s.cputype), w.u32(s.cpusubtype), w.u32(off), w.u32(uint32_t(s.bytes.size())), w.u32(12);
    off += (uint32_t(s.bytes.size()) + 0xFFF) & ~0xFFFu;
  }
  for (size_t i = 0; i < slices.size(); ++i) {
    w.out.resize(offs[i], 0);
    w.raw(slices[i].bytes);
  }
  return w.out;
}

}  // namespace vh::test

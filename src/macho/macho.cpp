// Thin and fat Mach-O files into a MachOImage. Every offset and size taken from the file is
// checked against the buffer in 64-bit arithmetic before anything is read there.
#include "macho/macho.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/panic.h"

namespace vh {
namespace {

// The 1 GiB of guest memory: no larger executable could be loaded.
constexpr uint64_t kMaxExecutableBytes = uint64_t(1) << 30;

constexpr uint32_t LC_SEGMENT = 0x1, LC_SYMTAB = 0x2, LC_UNIXTHREAD = 0x5, LC_DYSYMTAB = 0xB,
                   LC_LOAD_DYLIB = 0xC, LC_SEGMENT_64 = 0x19, LC_DYLD_INFO = 0x22,
                   LC_LOAD_WEAK_DYLIB = 0x80000018, LC_REEXPORT_DYLIB = 0x8000001F,
                   LC_DYLD_INFO_ONLY = 0x80000022, LC_MAIN = 0x80000028;
constexpr uint32_t CPU_TYPE_ARM = 12, CPU_TYPE_ARM64 = 0x0100000C;

// The buffer with the byte order its magic announced. Callers check with has() before reading;
// a read outside the buffer is a fault of this reader, not of the file.
struct View {
  std::span<const uint8_t> b;
  bool big = false;

  uint64_t size() const { return b.size(); }
  bool has(uint64_t off, uint64_t len) const { return off <= b.size() && len <= b.size() - off; }
  uint64_t uint(uint64_t off, unsigned width) const {
    if (!has(off, width)) panic("mach-o reader read outside its buffer");
    uint64_t v = 0;
    for (unsigned i = 0; i < width; ++i) {
      unsigned shift = big ? 8 * (width - 1 - i) : 8 * i;
      v |= uint64_t{b[off + i]} << shift;
    }
    return v;
  }
  uint16_t u16(uint64_t off) const { return static_cast<uint16_t>(uint(off, 2)); }
  uint32_t u32(uint64_t off) const { return static_cast<uint32_t>(uint(off, 4)); }
  uint64_t u64(uint64_t off) const { return uint(off, 8); }
};

uint32_t le32(std::span<const uint8_t> b) {
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

struct SymtabCmd {
  uint32_t symoff, nsyms, stroff, strsize;
};
struct DysymtabCmd {
  uint32_t indirectsymoff, nindirectsyms, extreloff, nextrel;
};

// One segment command (32- or 64-bit layout) with the sections that lie in the buffer.
std::optional<MachOError> read_segment(const View& v, uint64_t off, bool is_64, MachOImage& img) {
  // The 64-bit layout widens the address and size words from 4 to 8 bytes; the words after
  // them move by the difference.
  const unsigned w = is_64 ? 8 : 4;
  if (!v.has(off, 36 + 4 * w)) return MachOError::truncated();
  MachOSegment seg;
  seg.name = macho_read_fixed_name(v.b, off + 8);
  seg.vmaddr = v.uint(off + 24, w);
  seg.vmsize = v.uint(off + 24 + w, w);
  seg.fileoff = v.uint(off + 24 + 2 * w, w);
  seg.filesize = v.uint(off + 24 + 3 * w, w);
  seg.initprot = v.u32(off + 28 + 4 * w);  // after maxprot
  const uint32_t nsects = v.u32(off + 32 + 4 * w);
  const uint64_t sect_off = off + 40 + 4 * w, sect_size = is_64 ? 80 : 68;
  img.segments.push_back(std::move(seg));
  for (uint64_t i = 0; i < nsects; ++i) {
    uint64_t s = sect_off + i * sect_size;
    if (!v.has(s, sect_size)) break;  // a cut table ends the segment's sections quietly
    MachOSection sec;
    sec.sectname = macho_read_fixed_name(v.b, s);
    sec.segname = macho_read_fixed_name(v.b, s + 16);
    sec.addr = v.uint(s + 32, w);
    sec.size = v.uint(s + 32 + w, w);
    sec.offset = v.u32(s + 32 + 2 * w);
    sec.flags = v.u32(s + 48 + 2 * w);  // after align, reloff and nreloc
    sec.reserved1 = v.u32(s + 52 + 2 * w);
    sec.reserved2 = v.u32(s + 56 + 2 * w);
    img.sections.push_back(std::move(sec));
  }
  return std::nullopt;
}

void read_tables(const View& v, bool is_64, const std::optional<SymtabCmd>& st,
                 const std::optional<DysymtabCmd>& dy, MachOImage& img) {
  // Every table is cut at its first entry that does not lie wholly in the buffer.
  if (dy) {
    for (uint64_t i = 0; i < dy->nextrel; ++i) {
      uint64_t p = dy->extreloff + i * 8;
      if (!v.has(p, 8)) break;
      uint32_t w = v.u32(p + 4);
      img.external_relocations.push_back(MachORelocation{
          v.u32(p), w & 0xFFFFFF, ((w >> 24) & 1) != 0, static_cast<uint8_t>((w >> 25) & 3),
          ((w >> 27) & 1) != 0, static_cast<uint8_t>(w >> 28)});
    }
    for (uint64_t i = 0; i < dy->nindirectsyms; ++i) {
      uint64_t p = dy->indirectsymoff + i * 4;
      if (!v.has(p, 4)) break;
      img.indirect_symbols.push_back(v.u32(p));
    }
  }
  if (st) {
    const uint64_t entsize = is_64 ? 16 : 12;
    const uint64_t strend = std::min<uint64_t>(v.size(), uint64_t{st->stroff} + st->strsize);
    for (uint64_t i = 0; i < st->nsyms; ++i) {
      uint64_t p = st->symoff + i * entsize;
      if (!v.has(p, entsize)) break;
      MachOSymbol sym;
      uint64_t name = uint64_t{st->stroff} + v.u32(p);
      if (name < strend) sym.name = macho_read_c_string(v.b, name, strend);
      sym.type = v.b[p + 4];
      sym.sect = v.b[p + 5];
      sym.desc = v.u16(p + 6);
      sym.value = is_64 ? v.u64(p + 8) : v.u32(p + 8);
      img.symbols.push_back(std::move(sym));
    }
  }
}

// The stream's bytes [off, off + size) cut at the end of the buffer; empty when it is absent.
std::span<const uint8_t> stream_bytes(const View& v, uint32_t off, uint32_t size) {
  if (size == 0 || off >= v.size()) return {};
  uint64_t end = std::min<uint64_t>(v.size(), uint64_t{off} + size);
  return v.b.subspan(off, end - off);
}

std::optional<MachOError> run_streams(const View& v, bool is_64, const DyldInfo& d, MachOImage& img) {
  const uint32_t ptr = is_64 ? 8 : 4;
  if (auto s = stream_bytes(v, d.rebase_off, d.rebase_size); !s.empty()) {
    auto r = macho_run_rebase_opcodes(s, ptr);
    if (!r) return r.error();
    img.rebases = std::move(*r);
  }
  if (auto s = stream_bytes(v, d.bind_off, d.bind_size); !s.empty()) {
    auto r = macho_run_bind_opcodes(s, ptr, false);
    if (!r) return r.error();
    img.binds = std::move(*r);
  }
  if (auto s = stream_bytes(v, d.lazy_bind_off, d.lazy_bind_size); !s.empty()) {
    auto r = macho_run_bind_opcodes(s, ptr, true);
    if (!r) return r.error();
    img.lazy_binds = std::move(*r);
  }
  if (auto s = stream_bytes(v, d.weak_bind_off, d.weak_bind_size); !s.empty()) {
    auto r = macho_run_bind_opcodes(s, ptr, false);
    if (!r) return r.error();
    img.binds.insert(img.binds.end(), std::make_move_iterator(r->begin()), std::make_move_iterator(r->end()));
  }
  return std::nullopt;
}

// Fat-slice preference: armv7/armv7s, then armv6, then arm64; 0 is no candidate.
int slice_rank(uint32_t cputype, uint32_t cpusubtype) {
  if (cputype == CPU_TYPE_ARM) {
    uint32_t sub = cpusubtype & 0xFFFFFF;
    if (sub == 9 || sub == 11) return 3;
    if (sub == 6) return 2;
    return 0;
  }
  return cputype == CPU_TYPE_ARM64 ? 1 : 0;
}

}  // namespace

MachOResult<MachOImage> macho_parse_thin(std::span<const uint8_t> bytes) {
  if (bytes.size() < 28) return MachOError::truncated();
  const uint32_t magic = le32(bytes);
  View v{bytes};
  bool is_64;
  switch (magic) {
    case 0xFEEDFACE: is_64 = false; break;
    case 0xFEEDFACF: is_64 = true; break;
    case 0xCEFAEDFE: is_64 = false; v.big = true; break;
    case 0xCFFAEDFE: is_64 = true; v.big = true; break;
    default: return MachOError::bad_magic(magic);
  }

  MachOImage img;
  img.is_64 = is_64;
  img.cputype = v.u32(4);
  img.cpusubtype = v.u32(8);
  img.filetype = v.u32(12);
  const uint32_t ncmds = v.u32(16);
  const uint32_t sizeofcmds = v.u32(20);
  const uint64_t header = is_64 ? 32 : 28;
  if (!v.has(header, sizeofcmds)) return MachOError::truncated();

  std::optional<SymtabCmd> symtab;
  std::optional<DysymtabCmd> dysymtab;
  bool has_entry = false;
  uint64_t off = header;
  for (uint32_t i = 0; i < ncmds; ++i) {
    if (!v.has(off, 8)) return MachOError::truncated();
    const uint32_t cmd = v.u32(off), cmdsize = v.u32(off + 4);
    if (cmdsize < 8 || !v.has(off, cmdsize)) return MachOError::truncated();
    switch (cmd) {
      case LC_SEGMENT:
      case LC_SEGMENT_64:
        if ((cmd == LC_SEGMENT_64) == is_64) {
          if (auto e = read_segment(v, off, is_64, img)) return *e;
        }
        break;
      case LC_SYMTAB:
        if (!v.has(off, 24)) return MachOError::truncated();
        symtab = SymtabCmd{v.u32(off + 8), v.u32(off + 12), v.u32(off + 16), v.u32(off + 20)};
        break;
      case LC_DYSYMTAB:
        if (!v.has(off, 72)) return MachOError::truncated();
        dysymtab = DysymtabCmd{v.u32(off + 56), v.u32(off + 60), v.u32(off + 64), v.u32(off + 68)};
        break;
      case LC_LOAD_DYLIB:
      case LC_LOAD_WEAK_DYLIB:
      case LC_REEXPORT_DYLIB: {
        if (!v.has(off, 12)) return MachOError::truncated();
        const uint32_t name_off = v.u32(off + 8);
        if (name_off >= cmdsize) break;  // the name lies outside its command: no library
        if (!v.has(off, 20)) return MachOError::truncated();
        img.dylibs.push_back(MachODylib{macho_read_c_string(v.b, off + name_off, off + cmdsize), v.u32(off + 16)});
        break;
      }
      case LC_UNIXTHREAD: {
        if (!v.has(off, 16)) return MachOError::truncated();
        const uint32_t flavor = v.u32(off + 8), count = v.u32(off + 12);
        if (!is_64 && (flavor == 1 || flavor == 6) && count >= 17) {
          if (!v.has(off, 80)) return MachOError::truncated();
          img.entry = v.u32(off + 76);  // pc of r0-r12, sp, lr, pc; bit 0 marks Thumb code
          has_entry = true;
        } else if (is_64 && count >= 34) {
          if (!v.has(off, 280)) return MachOError::truncated();
          img.entry = v.u64(off + 272);
          has_entry = true;
        }
        break;
      }
      case LC_DYLD_INFO:
      case LC_DYLD_INFO_ONLY: {
        if (!v.has(off, 48)) return MachOError::truncated();
        DyldInfo d;
        uint32_t* fields[] = {&d.rebase_off, &d.rebase_size, &d.bind_off, &d.bind_size,
                              &d.weak_bind_off, &d.weak_bind_size, &d.lazy_bind_off,
                              &d.lazy_bind_size, &d.export_off, &d.export_size};
        for (unsigned k = 0; k < 10; ++k) *fields[k] = v.u32(off + 8 + 4 * k);
        img.dyld_info = d;
        break;
      }
      case LC_MAIN: {
        if (!v.has(off, 16)) return MachOError::truncated();
        uint64_t entry = v.u64(off + 8);
        // entryoff counts from the start of __TEXT, as far as the commands so far have named it.
        if (const MachOSegment* text = img.find_segment("__TEXT")) entry += text->vmaddr;
        img.entry = entry;
        has_entry = true;
        break;
      }
      default:
        break;
    }
    off += cmdsize;
  }

  read_tables(v, is_64, symtab, dysymtab, img);
  if (img.dyld_info) {
    if (auto e = run_streams(v, is_64, *img.dyld_info, img)) return *e;
  }
  img.cpu = macho_cpu_type_from_header(img.cputype, img.cpusubtype);
  if (!has_entry) return img.cpu.kind == CpuKind::Arm64 ? MachOError::arm64_only() : MachOError::missing_entry();
  img.bytes.assign(bytes.begin(), bytes.end());
  return img;
}

MachOResult<MachOImage> macho_parse_bytes(std::span<const uint8_t> bytes) {
  if (bytes.size() < 8) return MachOError::truncated();
  const uint32_t magic = le32(bytes);
  View v{bytes};
  switch (magic) {
    case 0xFEEDFACE:
    case 0xFEEDFACF:
    case 0xCEFAEDFE:
    case 0xCFFAEDFE:
      return macho_parse_thin(bytes);
    case 0xBEBAFECA: v.big = true; break;  // CA FE BA BE: the usual big-endian fat header
    case 0xCAFEBABE: break;
    default: return MachOError::bad_magic(magic);
  }

  const uint32_t nfat = v.u32(4);
  if (nfat == 0) return MachOError::no_arm_slice();
  int best_rank = 0;
  uint64_t best_off = 0, best_size = 0;
  for (uint64_t i = 0; i < nfat; ++i) {
    const uint64_t e = 8 + 20 * i;
    if (!v.has(e, 16)) return MachOError::truncated();
    int rank = slice_rank(v.u32(e), v.u32(e + 4));
    if (rank > best_rank) {
      best_rank = rank;
      best_off = v.u32(e + 8);
      best_size = v.u32(e + 12);
    }
  }
  if (best_rank == 0) return MachOError::no_arm_slice();
  if (!v.has(best_off, best_size)) return MachOError::truncated();
  auto img = macho_parse_thin(bytes.subspan(best_off, best_size));
  if (img) img->slice_offset = best_off;
  return img;
}

MachOResult<MachOImage> macho_parse(const std::filesystem::path& path) {
  std::vector<uint8_t> data;
  {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return MachOError::io(std::strerror(errno));
    // Only a regular file that guest memory could hold is read: anything else would be read
    // without end or in full (a sparse file may claim any size) before it could be refused.
    struct stat st;
    if (::fstat(::fileno(f.get()), &st) != 0) return MachOError::io(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return MachOError::io(std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode)) return MachOError::io("not a regular file");
    if (uint64_t(st.st_size) > kMaxExecutableBytes) return MachOError::io("larger than guest memory");
    uint8_t chunk[65536];
    for (;;) {
      size_t n = std::fread(chunk, 1, sizeof chunk, f.get());
      data.insert(data.end(), chunk, chunk + n);
      if (n < sizeof chunk) {
        if (std::ferror(f.get())) return MachOError::io(std::strerror(errno));
        break;
      }
    }
  }
  return macho_parse_bytes(data);
}

const MachOSection* MachOImage::find_section(std::string_view segname, std::string_view sectname) const {
  for (const auto& s : sections)
    if (s.segname == segname && s.sectname == sectname) return &s;
  return nullptr;
}

const MachOSegment* MachOImage::find_segment(std::string_view name) const {
  for (const auto& s : segments)
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace vh

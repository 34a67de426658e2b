#include "core_env.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "common/panic.h"

namespace vh::test {

namespace {

void leb(Bytes& out, uint64_t v) {
  do {
    uint8_t b = v & 0x7F;
    v >>= 7;
    out.push_back(uint8_t(b | (v ? 0x80 : 0)));
  } while (v);
}

void sleb(Bytes& out, int64_t v) {
  bool more = true;
  while (more) {
    uint8_t b = v & 0x7F;
    v >>= 7;
    more = !((v == 0 && !(b & 0x40)) || (v == -1 && (b & 0x40)));
    out.push_back(uint8_t(b | (more ? 0x80 : 0)));
  }
}

Bytes words_bytes(const std::vector<uint32_t>& words) {
  Bytes b;
  for (uint32_t w : words)
    for (int i = 0; i < 4; i++) b.push_back(uint8_t(w >> (8 * i)));
  return b;
}

}  // namespace

GuestAddr code_address(const ImageSpec& spec, uint32_t word) {
  return spec.text_vmaddr + ImageBuilder::kDataStart + 4 * word;
}

Bytes bind_stream(const std::vector<Bind>& binds) {
  Bytes s;
  for (const Bind& b : binds) {
    if (b.ordinal) s.push_back(uint8_t(0x10 | b.ordinal));
    s.push_back(uint8_t(0x40 | (b.weak ? 1 : 0)));
    s.insert(s.end(), b.name.begin(), b.name.end());
    s.push_back(0);
    s.push_back(0x51);  // pointer
    s.push_back(uint8_t(0x70 | b.segment));
    leb(s, b.offset);
    s.push_back(0x62);  // addend
    sleb(s, b.addend);
    s.push_back(0x90);  // bind
  }
  s.push_back(0x00);
  return s;
}

Bytes build_image(const ImageSpec& spec) {
  ImageBuilder b;
  Writer w = b.writer();
  uint32_t code_off = b.data(words_bytes(spec.code.empty() ? std::vector<uint32_t>{0xE12FFF1E} : spec.code));
  Bytes data = words_bytes(spec.data);
  data.resize(std::max<size_t>(data.size(), 16), 0);
  uint32_t data_off = b.data(data);
  std::vector<Section> sections;
  for (const DataSection& d : spec.sections)
    sections.push_back({d.name, "__DATA", kData + d.offset, d.size, data_off + d.offset, d.type, d.reserved1, 0});
  b.segment("__PAGEZERO", 0, 0x1000, {}, 0);
  b.segment("__TEXT", spec.text_vmaddr, 0x2000, {}, 5, 0, code_off + 4 * std::max<size_t>(spec.code.size(), 1));
  b.segment("__DATA", kData, spec.data_vmsize, sections, 3, data_off, data.size());
  b.main_entry(code_off + 4 * spec.entry_word);
  for (const std::string& d : spec.dylibs) b.dylib(0xC, d, 0);

  Writer strs = b.writer();
  strs.cstr("");
  Writer syms = b.writer();
  for (const Sym& s : spec.symbols) {
    syms.u32(uint32_t(strs.out.size()));
    strs.cstr(s.name);
    syms.u8(s.type), syms.u8(s.sect), syms.u16(s.desc), syms.u32(s.value);
  }
  uint32_t symoff = b.data(syms.out.empty() ? Bytes(12, 0) : syms.out);
  uint32_t stroff = b.data(strs.out);
  b.symtab(symoff, uint32_t(spec.symbols.size()), stroff, uint32_t(strs.out.size()));
  uint32_t indoff = b.data(words_bytes(spec.indirect.empty() ? std::vector<uint32_t>{0} : spec.indirect));
  Writer rel = b.writer();
  for (auto [addr, word] : spec.relocations) rel.u32(addr), rel.u32(word);
  uint32_t reloff = b.data(rel.out.empty() ? Bytes(8, 0) : rel.out);
  b.dysymtab(indoff, uint32_t(spec.indirect.size()), reloff, uint32_t(spec.relocations.size()));
  if (spec.dyld_info) {
    auto place = [&](const Bytes& s) -> std::pair<uint32_t, uint32_t> {
      if (s.empty()) return {0, 0};
      return {b.data(s), uint32_t(s.size())};
    };
    auto [ro, rs] = place(spec.rebases);
    auto [bo, bs] = place(spec.binds);
    auto [lo, ls] = place(spec.lazy_binds);
    b.dyld_info({ro, rs, bo, bs, 0, 0, lo, ls, 0, 0});
  }
  return b.build();
}

TempApp::TempApp() {
  static std::atomic<int> counter{0};
  root = std::filesystem::temp_directory_path() /
         ("vh_core_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
  std::filesystem::create_directories(root / "Test.app");
  std::ofstream(root / "Test.app" / "Test") << "x";
}

TempApp::~TempApp() {
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

AppBundle TempApp::bundle() const {
  AppBundle b;
  b.folder = root / "Test.app";
  b.executable = b.folder / "Test";
  PlistDict info;
  info.set("CFBundleExecutable", PlistValue("Test"));
  info.set("CFBundleIdentifier", PlistValue("org.example.test"));
  b.info_plist = PlistValue(std::move(info));
  b.sandbox = root / "sandbox" / "org.example.test";
  return b;
}

std::variant<std::unique_ptr<Environment>, std::string> make_env(const Bytes& image, const TempApp& app,
                                                                 std::span<const ModuleTables> extra,
                                                                 std::optional<bool> plain_engine) {
  auto parsed = macho_parse_bytes(image);
  if (!parsed) return macho_error_display(parsed.error());
  auto built = env_new(app.bundle(), std::move(*parsed), EnvExtras{extra, plain_engine});
  if (auto* e = std::get_if<EmulatorError>(&built)) return e->display();
  return std::move(std::get<std::unique_ptr<Environment>>(built));
}

}  // namespace vh::test

// The Mach-O fixtures of the reader's and the commands' tests: the guest toolchain's own apps
// (tests/guest/toolchain, made by the build with clang-16 and tools/vhld.py), and what Debian's
// disassembler reads in them, the oracle the tests compare the reader with.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vh::test {

inline std::filesystem::path toolchain_executable(const std::string& app) {
  return std::filesystem::path(VH_TOOLCHAIN_APPS_DIR) / (app + ".app") / app;
}

// Why a fixture cannot be read here (for the test's skip), or the empty text.
inline std::string toolchain_fixture_missing(const std::string& app) {
  if (std::string(VH_OBJDUMP_PROGRAM).empty()) return "llvm-objdump-16 is not installed (make deps)";
  if (!std::filesystem::exists(toolchain_executable(app)))
    return "the guest toolchain did not build " + app + " (clang-16 missing?)";
  return "";
}

inline std::string objdump_text(const std::filesystem::path& file, const std::string& options) {
  std::string command = std::string(VH_OBJDUMP_PROGRAM) + " --macho " + options + " '" + file.string() + "'";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

struct ObjdumpSegment {
  std::string name;
  uint64_t vmaddr = 0, vmsize = 0;
  bool operator==(const ObjdumpSegment&) const = default;
};

struct ObjdumpBind {
  uint64_t address = 0;
  std::string dylib, symbol;
  bool operator==(const ObjdumpBind&) const = default;
  auto operator<=>(const ObjdumpBind&) const = default;
};

struct ObjdumpView {
  std::vector<ObjdumpSegment> segments;
  std::vector<std::string> dylibs;       // install names, in load-command order
  std::optional<uint64_t> entryoff;      // LC_MAIN
  std::optional<uint64_t> thread_pc;     // LC_UNIXTHREAD
  std::vector<ObjdumpBind> binds, lazy_binds;
  size_t indirect_symbols = 0;
};

// The disassembler's short name of a library: the last component without ".dylib" and without
// a one-letter version (libobjc.A.dylib is libobjc, Foundation.framework/Foundation Foundation).
inline std::string objdump_dylib_short_name(const std::string& install_name) {
  std::string name = install_name.substr(install_name.rfind('/') + 1);
  if (name.size() > 6 && name.ends_with(".dylib")) name.resize(name.size() - 6);
  if (name.size() > 2 && name[name.size() - 2] == '.') name.resize(name.size() - 2);
  return name;
}

inline ObjdumpView objdump_view(const std::filesystem::path& file, const std::string& arch = "") {
  const std::string arch_option = arch.empty() ? "" : " --arch=" + arch;
  ObjdumpView view;
  std::istringstream headers(objdump_text(file, "--private-headers" + arch_option));
  std::string command;
  bool in_segment = false;
  for (std::string line; std::getline(headers, line);) {
    std::istringstream words(line);
    std::string key, value;
    words >> key >> value;
    if (key == "cmd") {
      command = value;
      in_segment = command == "LC_SEGMENT";
      if (in_segment) view.segments.emplace_back();
    } else if (in_segment && key == "segname" && view.segments.back().name.empty()) {
      view.segments.back().name = value;
    } else if (in_segment && key == "vmaddr") {
      view.segments.back().vmaddr = std::stoull(value, nullptr, 16);
    } else if (in_segment && key == "vmsize") {
      view.segments.back().vmsize = std::stoull(value, nullptr, 16);
    } else if (key == "sectname") {
      in_segment = false;
    } else if (key == "name" && command.starts_with("LC_LOAD") && command.ends_with("DYLIB")) {
      view.dylibs.push_back(value);
    } else if (key == "entryoff") {
      view.entryoff = std::stoull(value);
    } else if (command == "LC_UNIXTHREAD") {
      std::istringstream all(line);
      for (std::string w, prev; all >> w; prev = w)
        if (prev == "pc") view.thread_pc = std::stoull(w, nullptr, 16);
    }
  }
  // Rows: segment section address type addend dylib symbol (binds); segment section address
  // dylib symbol (lazy binds); either with "(weak_import)" after the symbol.
  auto rows = [&](const std::string& option, size_t columns, size_t dylib, std::vector<ObjdumpBind>& out) {
    std::istringstream text(objdump_text(file, option + arch_option));
    for (std::string line; std::getline(text, line);) {
      std::istringstream in(line);
      std::vector<std::string> w;
      for (std::string s; in >> s;) w.push_back(s);
      // A weak import has " (weak_import)" after its symbol.
      if (w.size() < columns || w.size() > columns + 1 || !w[0].starts_with("__") || !w[2].starts_with("0x")) continue;
      out.push_back({std::stoull(w[2], nullptr, 16), w[dylib], w[columns - 1]});
    }
  };
  rows("--bind", 7, 5, view.binds);
  rows("--lazy-bind", 5, 3, view.lazy_binds);
  std::istringstream indirect(objdump_text(file, "--indirect-symbols" + arch_option));
  for (std::string line; std::getline(indirect, line);) {
    size_t at = line.find(") ");
    if (line.starts_with("Indirect symbols for (") && at != std::string::npos)
      view.indirect_symbols += std::stoull(line.substr(at + 2));
  }
  return view;
}

}  // namespace vh::test

// The inventory of the frameworks' public members (inventory/<framework>.txt, the format is in
// inventory/README.md) against what the process answers: the class tables and category lists that
// env_new hands the class registry (process_class_tables, process_category_lists) and the module
// tables the linker binds an app's imports to (process_catalogs). Nothing at run time reads the
// inventory; this test is its only reader besides tools/surface.py.
//
// It fails for a line marked built, limit, later or own that nothing answers; for a member marked
// missing that its class (or its module) answers; for an answered member of a framework in scope
// that no line lists (its class's line or a line of an ancestor); for a built member whose host
// body is one of the shared do-nothing bodies (runtime/abi/stubs.h) when its line gives no reason;
// for a file that is not sorted or lists a member twice; and for a C name an export list carries
// (answered or marked unanswered) that its inventory file does not list, or a line of an answered C
// name that no export list of its install name carries. It prints each framework's counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/abi/stubs.h"
#include "runtime/guestcode/guest_code.h"
#include "runtime/process/catalog.h"

namespace vh {
namespace {

const std::filesystem::path kInventory = VH_SOURCE_DIR "/inventory";
const std::filesystem::path kRuntime = VH_SOURCE_DIR "/src/runtime";

// The frameworks and libraries whose surface the inventory records, each by its install name (the
// module name of its host functions, the file name of its export lists and of its inventory file).
const std::set<std::string> kFrameworks = {
    "AVFoundation", "Accounts",     "AddressBook", "AddressBookUI", "AudioToolbox",       "CFNetwork",  "CoreData",
    "CoreFoundation", "CoreGraphics", "CoreLocation", "CoreMedia",   "CoreMotion",         "CoreTelephony",
    "EventKit",     "Foundation",   "GLKit",       "GameKit",       "MediaPlayer",        "MessageUI",  "MobileCoreServices",
    "OpenAL",       "OpenGLES",     "QuartzCore",  "Security",      "StoreKit",           "SystemConfiguration",
    "Twitter",      "UIKit",        "iAd",         "libSystem",     "libobjc",            "libsqlite3", "libstdcxx",
    "libxml2",      "libz",
};

enum class Status { built, limit, later, missing, own, inline_, sent_by };

struct Line {
  std::string file;  // the framework, the file's stem
  int number = 0;
  std::string owner;   // a class or protocol, or func / const / notification
  std::string member;  // -selector, +selector or a C name
  Status status = Status::built;
  std::string reason;  // after "built:", "later:", "limit:", "own:" or "sent by"
  std::string text;
};

bool is_symbol_owner(const std::string& owner) {
  return owner == "func" || owner == "const" || owner == "notification";
}

std::string where(const Line& l) { return l.file + ".txt:" + std::to_string(l.number) + ": " + l.text; }

// One member line: "<owner> <member> <status>"; an empty text when it parses.
std::string parse_line(const std::string& text, Line& out) {
  std::istringstream in(text);
  std::string status;
  in >> out.owner >> out.member;
  std::getline(in, status);
  status.erase(0, status.find_first_not_of(' '));
  if (out.owner.empty() || out.member.empty() || status.empty()) return "expected <owner> <member> <status>";
  if (!is_symbol_owner(out.owner) && out.member[0] != '-' && out.member[0] != '+')
    return "a method is written -selector or +selector";
  if (!is_symbol_owner(out.owner) && out.member.size() > 1 && out.member[1] == '_') return "selectors that begin with _ are the system's own and are not listed";
  auto with_reason = [&](std::string_view word, Status s, bool reason_required) -> bool {
    if (status == word && !reason_required) {
      out.status = s;
      return true;
    }
    if (status.size() > word.size() + 1 && status.compare(0, word.size(), word) == 0 && status[word.size()] == ':') {
      out.status = s;
      out.reason = status.substr(status.find_first_not_of(' ', word.size() + 1));
      return !out.reason.empty();
    }
    return false;
  };
  if (with_reason("built", Status::built, false) || with_reason("later", Status::later, false) ||
      with_reason("own", Status::own, false) || with_reason("limit", Status::limit, true))
    return {};
  if (status == "missing") {
    out.status = Status::missing;
    return {};
  }
  if (status == "inline") {
    out.status = Status::inline_;
    return is_symbol_owner(out.owner) ? "" : "inline is a C function's status";
  }
  if (status.rfind("sent by ", 0) == 0 && status.size() > 8) {
    out.status = Status::sent_by;
    out.reason = status.substr(8);
    return is_symbol_owner(out.owner) ? "sent by is a protocol method's status" : "";
  }
  return "unknown status '" + status + "' (built, built: <reason>, limit: <limit>, later, missing, own, inline, sent by <class>)";
}

struct Inventory {
  std::vector<Line> lines;
  std::vector<std::string> errors;
};

const Inventory& inventory() {
  static const Inventory inv = [] {
    Inventory out;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kInventory))
      if (entry.path().extension() == ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
      std::ifstream in(path);
      std::string previous;
      int number = 0;
      for (std::string text; std::getline(in, text);) {
        ++number;
        if (text.empty() || text[0] == '#') continue;
        Line line;
        line.file = path.stem().string();
        line.number = number;
        line.text = text;
        if (std::string error = parse_line(text, line); !error.empty()) {
          out.errors.push_back(where(line) + ": " + error);
          continue;
        }
        const std::string key = line.owner + " " + line.member;
        if (!previous.empty() && key <= previous)
          out.errors.push_back(where(line) + ": " + (key == previous ? "listed twice" : "out of order (LC_ALL=C sort)"));
        previous = key;
        out.lines.push_back(std::move(line));
      }
    }
    return out;
  }();
  return inv;
}

// The shared do-nothing bodies: a member bound to one answers nothing of its own.
bool is_do_nothing(HostFn fn) {
  return fn == &host_stub_nothing || fn == &host_stub_return_void || fn == &host_stub_return_void_4 ||
         fn == &host_stub_return_zero || fn == &host_stub_return_yes || fn == &host_stub_return_self;
}

struct HostClass {
  std::string superclass;
  bool described = false;  // has a descriptor (not only categories)
  std::map<std::string, HostFn> methods;  // "-sel" / "+sel"
};

struct Registry {
  std::map<std::string, HostClass> classes;
  std::map<std::string, std::string> exported_by;  // class -> the part that exports _OBJC_CLASS_$_
};

const Registry& registry() {
  static const Registry reg = [] {
    Registry out;
    for (HostClassTable table : process_class_tables())
      for (const HostClassDescriptor& d : table) {
        HostClass& c = out.classes[std::string(d.name)];
        c.described = true;
        c.superclass = d.superclass;
        for (const HostMethod& m : d.instance_methods) c.methods["-" + std::string(m.selector)] = m.function;
        for (const HostMethod& m : d.class_methods) c.methods["+" + std::string(m.selector)] = m.function;
      }
    for (HostCategoryList list : process_category_lists())
      for (const HostCategoryDescriptor& d : list) {
        HostClass& c = out.classes[std::string(d.class_name)];
        for (const HostMethod& m : d.instance_methods) c.methods["-" + std::string(m.selector)] = m.function;
        for (const HostMethod& m : d.class_methods) c.methods["+" + std::string(m.selector)] = m.function;
      }
    const std::string prefix = "_OBJC_CLASS_$_";
    for (const auto& folder : std::filesystem::directory_iterator(kRuntime)) {
      if (!std::filesystem::is_directory(folder.path() / "exports")) continue;
      for (const auto& part : std::filesystem::directory_iterator(folder.path() / "exports")) {
        std::ifstream in(part.path());
        for (std::string text; std::getline(in, text);)
          if (text.rfind(prefix, 0) == 0) {
            std::string name = text.substr(prefix.size(), text.find_first_of(" #") - prefix.size());
            out.exported_by.emplace(name, part.path().stem().string());
          }
      }
    }
    return out;
  }();
  return reg;
}

// The class and its ancestors, nearest first.
std::vector<std::string> chain(const std::string& name) {
  std::vector<std::string> out;
  for (std::string at = name; !at.empty() && out.size() < 64;) {
    out.push_back(at);
    auto it = registry().classes.find(at);
    if (it == registry().classes.end()) break;
    at = it->second.superclass;
  }
  return out;
}

// The framework a registered class belongs to: the one exporting it, else its nearest exported
// ancestor's (a private subclass of a cluster belongs to the cluster's framework).
std::string framework_of(const std::string& name) {
  for (const std::string& c : chain(name))
    if (auto it = registry().exported_by.find(c); it != registry().exported_by.end())
      return it->second == "libobjc" ? "Foundation" : it->second;  // NSObject and NSProxy are documented there
  return "Foundation";
}

// The body that answers the member sent to the class: its own, or the nearest ancestor's (a class
// message also reaches the root class's instance methods).
const HostFn* answer(const std::string& cls, const std::string& member, bool own_only = false) {
  const std::vector<std::string> ancestors = chain(cls);
  for (const std::string& c : ancestors) {
    auto it = registry().classes.find(c);
    if (it == registry().classes.end()) break;
    if (auto m = it->second.methods.find(member); m != it->second.methods.end()) return &m->second;
    if (own_only) return nullptr;
  }
  if (member[0] == '+' && !ancestors.empty() && !own_only) {
    auto root = registry().classes.find(ancestors.back());
    if (root != registry().classes.end())
      if (auto m = root->second.methods.find("-" + member.substr(1)); m != root->second.methods.end()) return &m->second;
  }
  return nullptr;
}

struct Symbol {
  std::string module;
  bool function = false;
  HostFn body = nullptr;
};

// Every C name the catalogs answer (without the guest's leading underscore), with its module.
const std::map<std::string, Symbol>& symbols() {
  static const std::map<std::string, Symbol> out = [] {
    std::map<std::string, Symbol> names;
    for (const LibraryCatalog& catalog : process_catalogs())
      for (const ModuleTables& m : catalog.modules) {
        auto add = [&](std::string_view name, bool function, HostFn body) {
          std::string n(name);
          if (!n.empty() && n[0] == '_') n.erase(0, 1);
          names.emplace(n, Symbol{std::string(m.module), function, body});
        };
        if (m.functions)
          for (const HostFunctionEntry& e : m.functions()) add(e.name, true, e.function);
        if (m.data_symbols)
          for (const DataSymbolEntry& e : m.data_symbols()) add(e.name, false, nullptr);
      }
    // The linker places its own ARM routines for these; the division helpers have no host function.
    for (const GuestFastPath& p : guestcode_fast_paths())
      names.emplace(std::string(p.name.substr(1)), Symbol{"libSystem", true, nullptr});
    return names;
  }();
  return out;
}

// The C names each install name's export lists carry (without the guest's leading underscore), the
// parts of all libraries joined. The C++ libraries' mangled names, the Objective-C class symbols
// (their classes' lines cover them) and the system's own test hooks (vh_) need no line.
const std::map<std::string, std::set<std::string>>& exported_names() {
  static const std::map<std::string, std::set<std::string>> out = [] {
    std::map<std::string, std::set<std::string>> names;
    for (const auto& folder : std::filesystem::directory_iterator(kRuntime)) {
      if (!std::filesystem::is_directory(folder.path() / "exports")) continue;
      for (const auto& part : std::filesystem::directory_iterator(folder.path() / "exports")) {
        if (part.path().extension() != ".txt") continue;
        std::set<std::string>& into = names[part.path().stem().string()];
        std::ifstream in(part.path());
        for (std::string text; std::getline(in, text);) {
          std::string name = text.substr(0, text.find_first_of(" #"));
          if (name.empty() || name[0] == '@') continue;
          if (name[0] == '_') name.erase(0, 1);
          if (name.starts_with("_Z") || name.starts_with("OBJC_CLASS_$_") || name.starts_with("OBJC_METACLASS_$_") ||
              name.starts_with("OBJC_EHTYPE_$_") || name.starts_with("OBJC_IVAR_$_") || name.starts_with("vh_"))
            continue;
          into.insert(name);
        }
      }
    }
    return names;
  }();
  return out;
}

TEST(Inventory, FilesParseSortedWithEachMemberOnce) {
  const Inventory& inv = inventory();
  for (const std::string& e : inv.errors) ADD_FAILURE() << e;
  std::map<std::string, const Line*> seen;
  std::set<std::string> files;
  for (const Line& l : inv.lines) {
    files.insert(l.file);
    auto [it, fresh] = seen.emplace(l.owner + " " + l.member, &l);
    if (!fresh) ADD_FAILURE() << where(l) << ": also listed at " << where(*it->second);
  }
  for (const std::string& f : files) EXPECT_TRUE(kFrameworks.contains(f)) << "inventory/" << f << ".txt is no framework in scope";
  for (const std::string& f : kFrameworks) EXPECT_TRUE(files.contains(f)) << "no inventory/" << f << ".txt";
}

TEST(Inventory, EveryAnsweredLineIsAnsweredAndEveryMissingOneIsNot) {
  for (const Line& l : inventory().lines) {
    if (l.status == Status::sent_by || l.status == Status::inline_) continue;
    if (is_symbol_owner(l.owner)) {
      auto it = symbols().find(l.member);
      const bool answered = it != symbols().end();
      if (l.status == Status::missing) {
        EXPECT_FALSE(answered) << where(l) << ": answered by module " << it->second.module << ", no longer missing";
        continue;
      }
      if (!answered) {
        ADD_FAILURE() << where(l) << ": no module answers " << l.member;
        continue;
      }
      EXPECT_EQ(it->second.module, l.file) << where(l) << ": answered by another framework's module";
      EXPECT_EQ(it->second.function, l.owner == "func") << where(l) << ": answered as a "
                                                          << (it->second.function ? "function" : "data symbol");
      if ((l.status == Status::built || l.status == Status::later) && l.reason.empty() && it->second.body &&
          is_do_nothing(it->second.body))
        ADD_FAILURE() << where(l) << ": its body is a shared do-nothing body; say why (built: offline, empty, denied, or a limit)";
      continue;
    }
    if (l.status == Status::missing) {
      EXPECT_EQ(answer(l.owner, l.member, true), nullptr) << where(l) << ": " << l.owner << " answers it, no longer missing";
      continue;
    }
    const HostFn* body = answer(l.owner, l.member);
    if (!body) {
      ADD_FAILURE() << where(l) << ": " << l.owner << " does not answer " << l.member;
      continue;
    }
    if ((l.status == Status::built || l.status == Status::later) && l.reason.empty() && is_do_nothing(*body))
      ADD_FAILURE() << where(l) << ": its body is a shared do-nothing body; say why (built: offline, empty, denied, or a limit)";
  }
}

TEST(Inventory, EveryAnsweredMemberIsListed) {
  std::set<std::string> listed;  // "owner member"
  for (const Line& l : inventory().lines) listed.insert(l.owner + " " + l.member);
  for (const auto& [name, cls] : registry().classes) {
    // A class no framework exports is the system's own (a private cluster member, the object
    // behind a CF-style type, a nib's helper): like a selector beginning with _, it is not listed.
    if (!registry().exported_by.contains(name) || !kFrameworks.contains(framework_of(name))) continue;
    for (const auto& [member, body] : cls.methods) {
      if (member[1] == '_') continue;
      bool found = false;
      for (const std::string& c : chain(name))
        if (listed.contains(c + " " + member)) found = true;
      if (!found)
        ADD_FAILURE() << "not in the inventory: " << framework_of(name) << ".txt: " << name << " " << member
                      << (is_do_nothing(body) ? " built: <reason>" : " built");
    }
  }
  for (const auto& [name, sym] : symbols()) {
    if (!kFrameworks.contains(sym.module) || name.starts_with("_Z")) continue;  // C++'s mangled names: their own lists
    const std::string kind = sym.function ? "func" : (name.ends_with("Notification") ? "notification" : "const");
    if (!listed.contains("func " + name) && !listed.contains("const " + name) && !listed.contains("notification " + name))
      ADD_FAILURE() << "not in the inventory: " << sym.module << ".txt: " << kind << " " << name
                    << (sym.body && is_do_nothing(sym.body) ? " built: <reason>" : " built");
  }
}

TEST(Inventory, ExportListsAndInventoryAgree) {
  std::map<std::string, std::set<std::string>> listed;  // file -> its C names
  for (const Line& l : inventory().lines)
    if (is_symbol_owner(l.owner)) listed[l.file].insert(l.member);
  for (const auto& [install, names] : exported_names())
    for (const std::string& name : names)
      if (!listed[install].contains(name))
        ADD_FAILURE() << "exported by " << install << " and not in inventory/" << install << ".txt: " << name;
  for (const Line& l : inventory().lines) {
    if (!is_symbol_owner(l.owner) || l.status == Status::missing || l.status == Status::inline_) continue;
    auto it = exported_names().find(l.file);
    if (it == exported_names().end() || !it->second.contains(l.member))
      ADD_FAILURE() << where(l) << ": answered, and no export list of " << l.file << " carries it";
  }
}

// VH_INVENTORY_DUMP=<file> writes what the process answers, one line each, for whoever lists new
// members: "class <name> <superclass> <framework>", "method <class> <member> <stub|body>" and
// "symbol <module> <func|data> <name> <stub|body>".
void dump_answered_surface(const char* path) {
  std::ofstream out(path);
  for (const auto& [name, cls] : registry().classes) {
    out << "class " << name << " " << (cls.superclass.empty() ? "-" : cls.superclass) << " " << framework_of(name) << "\n";
    for (const auto& [member, body] : cls.methods)
      out << "method " << name << " " << member << " " << (is_do_nothing(body) ? "stub" : "body") << "\n";
  }
  for (const auto& [name, sym] : symbols())
    out << "symbol " << sym.module << " " << (sym.function ? "func" : "data") << " " << name << " "
        << (sym.body && is_do_nothing(sym.body) ? "stub" : "body") << "\n";
  EXPECT_TRUE(out.good()) << path;
}

TEST(Inventory, PrintsEachFrameworksCounts) {
  if (const char* path = std::getenv("VH_INVENTORY_DUMP")) dump_answered_surface(path);
  struct Counts {
    size_t listed = 0, built = 0, limit = 0, later = 0, missing = 0, own = 0, sent = 0, inl = 0;
  };
  std::map<std::string, Counts> by_file;
  for (const Line& l : inventory().lines) {
    Counts& c = by_file[l.file];
    ++c.listed;
    switch (l.status) {
      case Status::built: ++c.built; break;
      case Status::limit: ++c.limit; break;
      case Status::later: ++c.later; break;
      case Status::missing: ++c.missing; break;
      case Status::own: ++c.own; break;
      case Status::sent_by: ++c.sent; break;
      case Status::inline_: ++c.inl; break;
    }
  }
  Counts total;
  std::printf("%-22s %7s %7s %7s %7s %7s %7s %7s %7s\n", "framework", "listed", "built", "limit", "later", "missing",
              "own", "sent", "inline");
  auto row = [](const std::string& name, const Counts& c) {
    std::printf("%-22s %7zu %7zu %7zu %7zu %7zu %7zu %7zu %7zu\n", name.c_str(), c.listed, c.built, c.limit, c.later,
                c.missing, c.own, c.sent, c.inl);
  };
  for (const auto& [file, c] : by_file) {
    row(file, c);
    total.listed += c.listed, total.built += c.built, total.limit += c.limit, total.later += c.later;
    total.missing += c.missing, total.own += c.own, total.sent += c.sent, total.inl += c.inl;
  }
  row("all", total);
  EXPECT_GT(total.listed, 0u);
}

}  // namespace
}  // namespace vh

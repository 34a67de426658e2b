// Import binding: every pointer through which the app reaches an import is filled in before any
// guest code runs, from the compressed dyld information when the image has it, otherwise from
// the symbol-pointer sections and the external relocations (executables of the older tools).
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "runtime/core/dyld.h"
#include "runtime/core/frameworks.h"
#include "common/text.h"
#include "runtime/core/env.h"

namespace vh {

namespace {

// Classes and C symbols of later system versions that weak imports bind to 0.
constexpr std::array<std::string_view, 55> kWeakNull = {
    "ASIdentifierManager", "SLComposeViewController", "SLRequest", "UICollectionView",
    "UICollectionViewCell", "UICollectionViewController", "UICollectionViewFlowLayout",
    "UICollectionViewLayout", "UICollectionViewLayoutAttributes", "UICollectionReusableView",
    "NSLayoutConstraint", "UIRefreshControl", "UIActivityViewController", "UIActivity", "PKPass",
    "PKPassLibrary", "PKAddPassesViewController", "GKGameCenterViewController",
    "SKStoreProductViewController", "NSUUID", "EKReminder", "MKMapItem",
    "UIStoryboardUnwindSegueSource", "_ABAddressBookCreateWithOptions",
    "_ABAddressBookGetAuthorizationStatus", "_ABAddressBookRequestAccessWithCompletion",
    "_ACFacebookAppIdKey", "_ACFacebookPermissionsKey", "_ACFacebookAudienceKey",
    "_ACFacebookAudienceEveryone", "_ACFacebookAudienceFriends", "_ACFacebookAudienceOnlyMe",
    "_ACAccountTypeIdentifierFacebook", "_SLServiceTypeFacebook", "_SLServiceTypeTwitter",
    "_SLServiceTypeSinaWeibo", "UIAlertController", "UIAlertAction", "WKWebView",
    "WKWebViewConfiguration", "UIUserNotificationSettings", "UIPercentDrivenInteractiveTransition",
    "_CTRadioAccessTechnologyDidChangeNotification", "_CTRadioAccessTechnologyEdge",
    "_CTRadioAccessTechnologyLTE", "_UITransitionContextFromViewControllerKey",
    "_UITransitionContextToViewControllerKey", "CAMetalLayer", "MTLDepthStencilDescriptor",
    "MTLRenderPassDescriptor", "MTLRenderPipelineDescriptor", "MTLSamplerDescriptor",
    "MTLTextureDescriptor", "MTLVertexDescriptor", "_MTLCreateSystemDefaultDevice",
};

constexpr std::string_view kClassPrefix = "_OBJC_CLASS_$_";
constexpr std::string_view kMetaPrefix = "_OBJC_METACLASS_$_";
// This bit of a symbol's n_desc marks a weak reference. The two passes over the older tables test
// it; the compressed dyld information carries its own weak_import flag on each record instead.
constexpr uint16_t kWeakReference = 0x40;

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The frameworks the system answers (the install names of the export lists beside the runtime's
// libraries); a class import from any other framework cannot be bound at all.
constexpr std::array<std::string_view, 29> kSystemFrameworks = {
    "Accounts", "AddressBook", "AddressBookUI", "AudioToolbox", "AVFoundation", "CFNetwork",
    "CoreData", "CoreFoundation", "CoreGraphics", "CoreLocation", "CoreMedia", "CoreMotion",
    "CoreTelephony", "EventKit", "Foundation", "GameKit", "GLKit", "iAd", "MediaPlayer",
    "MessageUI", "MobileCoreServices", "OpenAL", "OpenGLES", "QuartzCore", "Security",
    "StoreKit", "SystemConfiguration", "Twitter", "UIKit",
};

// The failure of a class or metaclass import that no class answers, naming the framework the
// import's library ordinal names (its load command), so the reader sees why the app cannot start:
// "missing class MKAnnotationView (MapKit): the system has no MapKit, so the app cannot start".
// Other failures, and imports whose library is no framework, keep their text.
std::string class_failure(const MachOImage& image, std::string_view symbol, int ordinal, std::string text) {
  std::string_view cls;
  if (starts_with(symbol, kClassPrefix)) cls = symbol.substr(kClassPrefix.size());
  else if (starts_with(symbol, kMetaPrefix)) cls = symbol.substr(kMetaPrefix.size());
  // Ordinals count from 1, so ordinal 1 names dylibs[0]. An ordinal of 0, or one past the end of
  // the list, leaves the framework empty and the failure then keeps its original text.
  std::string framework = ordinal >= 1 && size_t(ordinal) <= image.dylibs.size()
                              ? dyld_framework_name(image.dylibs[size_t(ordinal) - 1].name)
                              : std::string();
  // The prefix is the common start of the two texts dyld_resolve_symbol gives for a class and for
  // a metaclass, so a change of wording there must be made here too. Both are rewritten to the
  // same line, which lets dyld_bind_imports drop one of them as a duplicate.
  if (cls.empty() || framework.empty() || !starts_with(text, "missing Objective-C ")) return text;
  std::string head = "missing class " + std::string(cls) + " (" + framework + "): ";
  if (!dyld_system_has_framework(framework))
    return head + "the system has no " + framework + ", so the app cannot start";
  return head + "the system's " + framework + " has no " + std::string(cls) + ", so the app cannot start";
}

// The library ordinal of a two-level-namespace symbol (n_desc's high byte).
int symbol_ordinal(const MachOSymbol& sym) { return (sym.desc >> 8) & 0xFF; }

// The failures of one binding pass.
struct Failures {
  std::vector<std::string> texts;
  void add(std::string t) { texts.push_back(std::move(t)); }
};

// Each record gives a segment and an offset in it, and the pointer there is overwritten with the
// resolved address plus the record's addend. A failure is noted and the pass goes on, so that one
// run reports them all.
void bind_dyld_info(Environment& env, Failures& failures) {
  const MachOImage& image = env.linker.image;
  GuestMemory& mem = env_system_memory(env);  // pointers in __TEXT too
  for (const auto* list : {&image.binds, &image.lazy_binds}) {
    for (const BindRecord& b : *list) {
      // dyld_check_image lets a bad segment index through, so this test is what keeps the lookup
      // below inside the segment list.
      if (b.segment_index >= image.segments.size()) {
        failures.add("bind to bad segment " + std::to_string(b.segment_index));
        continue;
      }
      GuestAddr at = GuestAddr(image.segments[b.segment_index].vmaddr + b.offset);
      // This comes before resolution because dyld_resolve_symbol gives an unknown C name the
      // address of the unimplemented stub. An app that compares the pointer with null would then
      // take the function for present and call it.
      if (b.weak_import && dyld_is_weak_null(b.symbol_name)) {
        mem.write_u32(at, 0);
        continue;
      }
      auto r = dyld_resolve_symbol(env, b.symbol_name);
      if (auto* a = std::get_if<GuestAddr>(&r)) {
        // The sum wraps at 32 bits, so an addend of -4 becomes 0xFFFFFFFC and moves the pointer
        // four bytes back.
        mem.write_u32(at, *a + uint32_t(b.addend));
      } else if (!b.weak_import) {
        failures.add(class_failure(image, b.symbol_name, b.library_ordinal, std::get<std::string>(r)));
      } else if (auto cls = dyld_bind_class_symbol(env, b.symbol_name)) {
        mem.write_u32(at, *cls + uint32_t(b.addend));
      } else {
        failures.add(std::get<std::string>(r) + " (weak import)");
      }
    }
  }
}

void bind_symbol_pointers(Environment& env, Failures& failures) {
  const MachOImage& image = env.linker.image;
  GuestMemory& mem = env_system_memory(env);  // pointers in __TEXT too
  for (const MachOSection& s : image.sections) {
    // Types 6 and 7 are Mach-O's non-lazy and lazy symbol pointers. Lazy ones are bound at once as
    // well, so no stub helper has to run later.
    if (s.type() != 6 && s.type() != 7) continue;
    for (uint64_t l = 0; l < s.size / 4; l++) {
      // reserved1 is the place of the section's first pointer in the indirect symbol table. With
      // reserved1 = 10, the third pointer (l = 2) uses entry 12 and lies at s.addr + 8.
      uint64_t index = uint64_t(s.reserved1) + l;
      if (index >= image.indirect_symbols.size()) continue;
      uint32_t entry = image.indirect_symbols[index];
      // An entry with either of its top two bits set marks a local or absolute pointer, which
      // names no symbol. Such a pointer keeps the value that was loaded from the file.
      if (entry > 0x3FFFFFFF || entry >= image.symbols.size()) continue;
      const MachOSymbol& sym = image.symbols[entry];
      GuestAddr at = GuestAddr(s.addr + 4 * l);
      auto r = dyld_resolve_symbol(env, sym.name);
      if (auto* a = std::get_if<GuestAddr>(&r)) {
        mem.write_u32(at, *a);
      } else if (!(sym.desc & kWeakReference)) {
        failures.add(class_failure(image, sym.name, symbol_ordinal(sym), std::get<std::string>(r)));
      } else if (dyld_is_weak_null(sym.name)) {
        mem.write_u32(at, 0);
      } else if (auto cls = dyld_bind_class_symbol(env, sym.name)) {
        // Unlike the records of the compressed information, a symbol pointer has no addend, so the
        // address is stored as it is.
        mem.write_u32(at, *cls);
      } else {
        failures.add(std::get<std::string>(r));
      }
    }
  }
}

void bind_external_relocations(Environment& env, Failures& failures) {
  const MachOImage& image = env.linker.image;
  GuestMemory& mem = env_system_memory(env);  // pointers in __TEXT too
  // Relocation addresses are offsets from the first segment's address. dyld_check_image computes
  // the same base, and the two must agree for its range check to cover the writes made here.
  GuestAddr base = image.segments.empty() ? 0 : GuestAddr(image.segments.front().vmaddr);
  for (const MachORelocation& r : image.external_relocations) {
    if (!r.is_extern) continue;
    // Only a plain absolute pointer is handled: type 0, a length of 2 (2^2 = 4 bytes) and not
    // relative to the program counter.
    if (r.type != 0 || r.length != 2 || r.pcrel) {
      failures.add("unsupported external relocation type " + std::to_string(r.type) + " length " +
                   std::to_string(r.length) + " pcrel " + (r.pcrel ? "true" : "false") + " at " +
                   hex_text(r.address));
      continue;
    }
    if (r.symbolnum >= image.symbols.size()) {
      failures.add("external relocation at " + hex_text(r.address) + " names missing symbol " +
                   std::to_string(r.symbolnum));
      continue;
    }
    const MachOSymbol& sym = image.symbols[r.symbolnum];
    GuestAddr at = base + r.address;
    auto res = dyld_resolve_symbol(env, sym.name);
    if (auto* a = std::get_if<GuestAddr>(&res)) {
      // The word in memory holds the addend, so the address is added to it: a stored 8 and a
      // symbol at 0x4000 give 0x4008. The segments must therefore be loaded first, and a second
      // pass would add the address twice.
      mem.write_u32(at, mem.read_u32(at) + *a);
    } else if (!((sym.desc & kWeakReference) && dyld_is_weak_null(sym.name))) {
      failures.add(class_failure(image, sym.name, symbol_ordinal(sym), std::get<std::string>(res)));
    }
  }
}

}  // namespace

bool dyld_system_has_framework(std::string_view name) {
  return std::find(kSystemFrameworks.begin(), kSystemFrameworks.end(), name) != kSystemFrameworks.end();
}

// For "/System/Library/Frameworks/UIKit.framework/UIKit" the last ".framework/" is found, then the
// slash before it, which leaves "UIKit". An install name without that part, such as a plain
// dylib's, gives an empty string.
std::string dyld_framework_name(std::string_view install_name) {
  constexpr std::string_view kFramework = ".framework/";
  size_t at = install_name.rfind(kFramework);
  if (at == std::string_view::npos) return {};
  size_t start = install_name.rfind('/', at);
  start = start == std::string_view::npos ? 0 : start + 1;
  return std::string(install_name.substr(start, at - start));
}

bool dyld_is_weak_null(std::string_view name) {
  std::string_view key = name;
  if (starts_with(name, kClassPrefix)) key = name.substr(kClassPrefix.size());
  else if (starts_with(name, kMetaPrefix)) key = name.substr(kMetaPrefix.size());
  // The list holds classes by bare name and C symbols with their leading underscore, so both the
  // whole name and the name without its prefix are looked up.
  auto hit = [](std::string_view n) { return std::find(kWeakNull.begin(), kWeakNull.end(), n) != kWeakNull.end(); };
  return hit(name) || hit(key);
}

std::optional<GuestAddr> dyld_bind_class_symbol(Environment& env, std::string_view name) {
  GuestAddr addr = 0;
  const CoreHooks& hooks = env.hooks;
  if (starts_with(name, kClassPrefix)) {
    if (hooks.class_or_placeholder) addr = hooks.class_or_placeholder(env, name.substr(kClassPrefix.size()));
  } else if (starts_with(name, kMetaPrefix)) {
    std::string_view cls = name.substr(kMetaPrefix.size());
    // The result is dropped: the call is made so that the class, or its placeholder, is there
    // before its metaclass is asked for.
    if (hooks.class_or_placeholder) hooks.class_or_placeholder(env, cls);
    addr = hook_or_none(hooks.metaclass_address, env, cls).value_or(0);
  } else {
    return std::nullopt;
  }
  // The address is cached under the full symbol name, even when it is 0, so later imports of this
  // name get it from dyld_resolve_symbol as a success.
  env.linker.resolved.insert_or_assign(std::string(name), addr);
  return addr;
}

std::optional<std::string> dyld_bind_imports(Environment& env) {
  Failures failures;
  if (env.linker.image.dyld_info) {
    bind_dyld_info(env, failures);
  } else {
    bind_symbol_pointers(env, failures);
    bind_external_relocations(env, failures);
  }
  if (failures.texts.empty()) return std::nullopt;
  auto& t = failures.texts;
  // A missing name is often imported from several places. Sorting puts equal texts side by side,
  // which std::unique needs, and keeps the report the same from run to run.
  std::sort(t.begin(), t.end());
  t.erase(std::unique(t.begin(), t.end()), t.end());
  std::string text = "unresolved imports:";
  for (const std::string& f : t) text += "\n  " + f;
  return text;
}

// The pointers are read from guest memory and not from the file's bytes, so the segments must be
// loaded before this is called. Bit 0 is kept, as it selects Thumb for the initialiser.
std::vector<GuestAddr> dyld_module_initializers(Environment& env) {
  std::vector<GuestAddr> out;
  for (const MachOSection& s : env.linker.image.sections)
    if (s.type() == 9)
      for (uint64_t i = 0; i < s.size / 4; i++) out.push_back(env.mem().read_u32(GuestAddr(s.addr + 4 * i)));
  return out;
}

}  // namespace vh

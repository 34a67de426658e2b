// CFBundle's functions on NSBundle: a CFBundleRef is the NSBundle object, so each function sends
// the bundle the message that answers it (Copy functions retain the answer, Get functions do not).
// The functions that take a folder's URL make or find the bundle at that folder first. No code
// loads from a bundle here: the app's own code and the system frameworks' are loaded from the
// start, and a name looked up in a bundle's code finds nothing.
#include <cstring>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/core/host_memory.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/strings_table.h"
#include "runtime/foundation/plist_bridge.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"

namespace vh {

using namespace cf_detail;

namespace {

constexpr uint32_t kBundleTypeId = 30;
// CFBundle's error codes, in NSCocoaErrorDomain.
constexpr int32_t kBundleExecutableNotFound = 4;
constexpr int32_t kBundleExecutableNotLoadable = 3584;

GuestAddr bundle_retained(Environment& env, GuestAddr obj) { return obj ? objc_retain(env, obj) : 0; }
GuestAddr bundle_send_retained(Environment& env, GuestAddr bundle, std::string_view sel,
                               std::initializer_list<uint32_t> args = {}) {
  return bundle ? bundle_retained(env, send(env, bundle, sel, args)) : 0;
}
// The bundle at a folder's URL (found again for the same folder), or 0.
GuestAddr bundle_at_url(Environment& env, GuestAddr url) {
  if (!url) return 0;
  return objc_send_class_message(env, "NSBundle", "bundleWithURL:", std::initializer_list<uint32_t>{url}).first;
}
bool bundle_is_main(Environment& env, GuestAddr bundle) {
  return bundle == objc_send_class_message(env, "NSBundle", "mainBundle", {}).first;
}
GuestAddr bundle_empty_array(Environment& env) {
  return ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {});
}

GuestAddr CFBundleCreate(Environment& env, GuestAddr, GuestAddr url) { return bundle_retained(env, bundle_at_url(env, url)); }
uint32_t CFBundleGetTypeID(Environment&) { return kBundleTypeId; }
GuestAddr CFBundleGetAllBundles(Environment& env) {
  std::vector<GuestAddr> all =
      ns_array_to_vec(env, objc_send_class_message(env, "NSBundle", "allBundles", {}).first);
  for (GuestAddr b : ns_array_to_vec(env, objc_send_class_message(env, "NSBundle", "allFrameworks", {}).first))
    all.push_back(b);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), all));
}
// The bundles of the folder's entries that are folders with the type as their extension (any
// folder for a NULL type), by name.
GuestAddr CFBundleCreateBundlesFromDirectory(Environment& env, GuestAddr, GuestAddr url, GuestAddr type) {
  if (!url) return bundle_empty_array(env);
  GuestAddr manager = objc_send_class_message(env, "NSFileManager", "defaultManager", {}).first;
  GuestAddr folder = send(env, url, "path");
  GuestAddr names = send(env, manager, "contentsOfDirectoryAtPath:error:", {folder, 0});
  std::vector<GuestAddr> bundles;
  if (names) {
    GuestAddr sorted = send(env, names, "sortedArrayUsingSelector:", {objc_intern_selector(env, "compare:")});
    std::string want = type ? ns_string_to_utf8(env, type) : std::string();
    for (GuestAddr name : ns_array_to_vec(env, sorted)) {
      if (type && ns_string_to_utf8(env, send(env, name, "pathExtension")) != want) continue;
      GuestAddr path = send(env, folder, "stringByAppendingPathComponent:", {name});
      GuestAddr bundle = objc_send_class_message(env, "NSBundle", "bundleWithPath:", std::initializer_list<uint32_t>{path}).first;
      if (bundle) bundles.push_back(bundle);
    }
  }
  return ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), bundles);
}

// ---- the info dictionary and localizations

GuestAddr CFBundleGetDevelopmentRegion(Environment& env, GuestAddr bundle) {
  return bundle ? send(env, bundle, "developmentLocalization") : 0;
}
// The bundle's InfoPlist.strings (through its localization folders) as a dictionary; NULL when
// the bundle has none.
GuestAddr CFBundleGetLocalInfoDictionary(Environment& env, GuestAddr bundle) {
  if (!bundle) return 0;
  GuestAddr path = send(env, bundle, "pathForResource:ofType:",
                        {ns_string_intern(env, "InfoPlist"), ns_string_intern(env, "strings")});
  if (!path) return 0;
  std::optional<MappedPath> host = fs_host_path(env.fs, ns_string_to_utf8(env, path));
  std::optional<std::vector<uint8_t>> bytes = host ? env_read_guest_file(env, host->host) : std::nullopt;
  if (!bytes) return 0;
  PlistValue table(ns_strings_table_from_bytes(*bytes));
  return objc_autorelease(env, ns_object_from_plist_value(env, table, false));
}
GuestAddr CFBundleCopyInfoDictionaryInDirectory(Environment& env, GuestAddr url) {
  GuestAddr bundle = bundle_at_url(env, url);
  if (!bundle) return 0;
  GuestAddr info = send(env, bundle, "infoDictionary");
  return info && send(env, info, "count") ? objc_retain(env, info) : 0;
}
// A folder's URL is its bundle's; a single file carries no info dictionary here.
GuestAddr CFBundleCopyInfoDictionaryForURL(Environment& env, GuestAddr url) {
  return CFBundleCopyInfoDictionaryInDirectory(env, url);
}
GuestAddr CFBundleCopyBundleLocalizations(Environment& env, GuestAddr bundle) {
  return bundle_send_retained(env, bundle, "localizations");
}
GuestAddr CFBundleCopyLocalizationsForURL(Environment& env, GuestAddr url) {
  GuestAddr bundle = bundle_at_url(env, url);
  return bundle ? bundle_send_retained(env, bundle, "localizations") : bundle_empty_array(env);
}
GuestAddr CFBundleCopyPreferredLocalizationsFromArray(Environment& env, GuestAddr array) {
  return bundle_retained(
      env, objc_send_class_message(env, "NSBundle", "preferredLocalizationsFromArray:", std::initializer_list<uint32_t>{array}).first);
}
GuestAddr CFBundleCopyLocalizationsForPreferences(Environment& env, GuestAddr array, GuestAddr preferences) {
  return bundle_retained(env, objc_send_class_message(env, "NSBundle", "preferredLocalizationsFromArray:forPreferences:",
                                                      std::initializer_list<uint32_t>{array, preferences})
                                  .first);
}
// The key's text in the table ("Localizable" for NULL); else the value, else the key; an empty
// string when both are NULL.
GuestAddr CFBundleCopyLocalizedString(Environment& env, GuestAddr bundle, GuestAddr key, GuestAddr value,
                                      GuestAddr table) {
  if (!key) return value ? objc_retain(env, value) : ns_string_from_utf8(env, "");
  if (!bundle) return objc_retain(env, value ? value : key);
  return bundle_send_retained(env, bundle, "localizedStringForKey:value:table:", {key, value, table});
}

// ---- resources and folders

GuestAddr CFBundleCopyResourceURLInDirectory(Environment& env, GuestAddr url, GuestAddr name, GuestAddr type,
                                             GuestAddr subdirectory) {
  GuestAddr bundle = bundle_at_url(env, url);
  if (!bundle || !name) return 0;
  return bundle_send_retained(env, bundle, "URLForResource:withExtension:subdirectory:", {name, type, subdirectory});
}
GuestAddr CFBundleCopyResourceURLForLocalization(Environment& env, GuestAddr bundle, GuestAddr name, GuestAddr type,
                                                 GuestAddr subdirectory, GuestAddr localization) {
  if (!name) return 0;
  return bundle_send_retained(env, bundle, "URLForResource:withExtension:subdirectory:localization:",
                              {name, type, subdirectory, localization});
}
GuestAddr CFBundleCopyResourceURLsOfType(Environment& env, GuestAddr bundle, GuestAddr type, GuestAddr subdirectory) {
  if (!bundle) return bundle_empty_array(env);
  return bundle_send_retained(env, bundle, "URLsForResourcesWithExtension:subdirectory:", {type, subdirectory});
}
GuestAddr CFBundleCopyResourceURLsOfTypeForLocalization(Environment& env, GuestAddr bundle, GuestAddr type,
                                                        GuestAddr subdirectory, GuestAddr localization) {
  if (!bundle) return bundle_empty_array(env);
  return bundle_send_retained(env, bundle, "URLsForResourcesWithExtension:subdirectory:localization:",
                              {type, subdirectory, localization});
}
GuestAddr CFBundleCopyResourceURLsOfTypeInDirectory(Environment& env, GuestAddr url, GuestAddr type,
                                                    GuestAddr subdirectory) {
  return CFBundleCopyResourceURLsOfType(env, bundle_at_url(env, url), type, subdirectory);
}
GuestAddr CFBundleCopyAuxiliaryExecutableURL(Environment& env, GuestAddr bundle, GuestAddr name) {
  return bundle_send_retained(env, bundle, "URLForAuxiliaryExecutable:", {name});
}
template <const char* Selector>
GuestAddr CFBundleCopyFolderURL(Environment& env, GuestAddr bundle) {
  return bundle_send_retained(env, bundle, Selector);
}
constexpr char kBuiltInPlugInsURL[] = "builtInPlugInsURL";
constexpr char kPrivateFrameworksURL[] = "privateFrameworksURL";
constexpr char kSharedFrameworksURL[] = "sharedFrameworksURL";
constexpr char kSharedSupportURL[] = "sharedSupportURL";
// A phone's bundles are flat: their support files sit in the bundle folder itself.
constexpr char kBundleURL[] = "bundleURL";

// ---- the executable

GuestAddr CFBundleCopyExecutableArchitectures(Environment& env, GuestAddr bundle) {
  if (!bundle || !send(env, bundle, "executablePath")) return 0;
  return bundle_send_retained(env, bundle, "executableArchitectures");
}
GuestAddr CFBundleCopyExecutableArchitecturesForURL(Environment& env, GuestAddr url) {
  return CFBundleCopyExecutableArchitectures(env, bundle_at_url(env, url));
}
bool CFBundleIsExecutableLoaded(Environment& env, GuestAddr bundle) {
  return bundle && (send(env, bundle, "isLoaded") & 0xFF);
}
// Whether the bundle's code is loaded or could be: the app's and the system frameworks' are, a
// bundle without an executable has nothing to load (kCFBundleExecutableNotFoundError) and another
// bundle's code never loads here (kCFBundleExecutableNotLoadableError).
bool bundle_loadable(Environment& env, GuestAddr bundle, GuestAddr error_out) {
  int32_t code = kBundleExecutableNotLoadable;
  std::string_view text = "The bundle couldn’t be loaded because its executable isn’t loadable.";
  if (bundle && CFBundleIsExecutableLoaded(env, bundle)) return true;
  if (!bundle || !send(env, bundle, "executablePath")) {
    code = kBundleExecutableNotFound;
    text = "The bundle couldn’t be loaded because its executable couldn’t be located.";
  }
  if (error_out) mem(env).write_u32(error_out, objc_retain(env, ns_error_new(env, "NSCocoaErrorDomain", code, text)));
  return false;
}
bool CFBundlePreflightExecutable(Environment& env, GuestAddr bundle, GuestAddr error_out) {
  return bundle_loadable(env, bundle, error_out);
}
bool CFBundleLoadExecutableAndReturnError(Environment& env, GuestAddr bundle, GuestAddr error_out) {
  return bundle_loadable(env, bundle, error_out);
}
bool CFBundleLoadExecutable(Environment& env, GuestAddr bundle) { return bundle_loadable(env, bundle, 0); }
// Loaded code stays: the app's and the system's are never unloaded, and nothing else was loaded.
void CFBundleUnloadExecutable(Environment& env, GuestAddr bundle) {
  if (bundle && !bundle_is_main(env, bundle)) send(env, bundle, "unload");
}
// Names in a bundle's code: no code of a bundle is loaded by name here, so none is found.
GuestAddr CFBundleGetPointerForName(Environment&, GuestAddr, GuestAddr) { return 0; }
void CFBundleGetPointersForNames(Environment& env, GuestAddr, GuestAddr names, GuestAddr out) {
  if (!names || !out) return;
  const uint32_t n = send(env, names, "count");
  if (n > 0x3FFFFFFFu) return;
  mem(env).fill(out, 0, n * 4);
}

// ---- package info

// The bundle's four-character type and creator: from its PkgInfo file, else Info.plist's
// CFBundlePackageType and CFBundleSignature, else 'BNDL' and '????'. True when either source had them.
bool package_info(Environment& env, GuestAddr bundle, uint32_t& type, uint32_t& creator) {
  auto four = [](std::string_view text) -> std::optional<uint32_t> {
    if (text.size() != 4) return std::nullopt;
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
  };
  type = four("BNDL").value(), creator = four("????").value();
  if (!bundle) return false;
  GuestAddr pkg = send(env, send(env, bundle, "bundlePath"), "stringByAppendingPathComponent:",
                       {ns_string_intern(env, "PkgInfo")});
  if (std::optional<MappedPath> host = fs_host_path(env.fs, ns_string_to_utf8(env, pkg))) {
    if (std::optional<std::vector<uint8_t>> bytes = env_read_guest_file(env, host->host); bytes && bytes->size() >= 8) {
      std::string text(bytes->begin(), bytes->begin() + 8);
      type = *four(std::string_view(text).substr(0, 4));
      creator = *four(std::string_view(text).substr(4, 4));
      return true;
    }
  }
  auto key = [&](std::string_view name) -> std::optional<uint32_t> {
    GuestAddr v = send(env, bundle, "objectForInfoDictionaryKey:", {ns_string_intern(env, name)});
    if (!v || !objc_is_kind_of_class_named(env, v, "NSString")) return std::nullopt;
    return four(ns_string_to_utf8(env, v));
  };
  std::optional<uint32_t> t = key("CFBundlePackageType"), c = key("CFBundleSignature");
  if (t) type = *t;
  if (c) creator = *c;
  return t || c;
}
void put_package_info(Environment& env, uint32_t type, uint32_t creator, GuestAddr type_out, GuestAddr creator_out) {
  if (type_out) mem(env).write_u32(type_out, type);
  if (creator_out) mem(env).write_u32(creator_out, creator);
}
void CFBundleGetPackageInfo(Environment& env, GuestAddr bundle, GuestAddr type_out, GuestAddr creator_out) {
  uint32_t type = 0, creator = 0;
  package_info(env, bundle, type, creator);
  put_package_info(env, type, creator, type_out, creator_out);
}
bool CFBundleGetPackageInfoInDirectory(Environment& env, GuestAddr url, GuestAddr type_out, GuestAddr creator_out) {
  uint32_t type = 0, creator = 0;
  GuestAddr bundle = bundle_at_url(env, url);
  bool found = package_info(env, bundle, type, creator);
  if (bundle) put_package_info(env, type, creator, type_out, creator_out);
  return found;
}

// Plug-ins: an app's bundle carries none that this system loads, so a bundle has no plug-in and
// none can be made; a plug-in is its bundle, and shares its type.
GuestAddr CFBundleGetPlugIn(Environment&, GuestAddr) { return 0; }
GuestAddr CFPlugInCreate(Environment&, GuestAddr, GuestAddr) { return 0; }
GuestAddr CFPlugInGetBundle(Environment&, GuestAddr plugin) { return plugin; }

constexpr HostFunctionEntry kBundleFunctions[] = {
    {"_CFBundleGetPlugIn", host_fn<&CFBundleGetPlugIn>},
    {"_CFPlugInCreate", host_fn<&CFPlugInCreate>},
    {"_CFPlugInGetBundle", host_fn<&CFPlugInGetBundle>},
    {"_CFPlugInGetTypeID", host_fn<&CFBundleGetTypeID>, HostCallKind::leaf},
    {"_CFBundleCreate", host_fn<&CFBundleCreate>},
    {"_CFBundleGetTypeID", host_fn<&CFBundleGetTypeID>, HostCallKind::leaf},
    {"_CFBundleGetAllBundles", host_fn<&CFBundleGetAllBundles>},
    {"_CFBundleCreateBundlesFromDirectory", host_fn<&CFBundleCreateBundlesFromDirectory>},
    {"_CFBundleGetDevelopmentRegion", host_fn<&CFBundleGetDevelopmentRegion>},
    {"_CFBundleGetLocalInfoDictionary", host_fn<&CFBundleGetLocalInfoDictionary>},
    {"_CFBundleCopyInfoDictionaryInDirectory", host_fn<&CFBundleCopyInfoDictionaryInDirectory>},
    {"_CFBundleCopyInfoDictionaryForURL", host_fn<&CFBundleCopyInfoDictionaryForURL>},
    {"_CFBundleCopyBundleLocalizations", host_fn<&CFBundleCopyBundleLocalizations>},
    {"_CFBundleCopyLocalizationsForURL", host_fn<&CFBundleCopyLocalizationsForURL>},
    {"_CFBundleCopyPreferredLocalizationsFromArray", host_fn<&CFBundleCopyPreferredLocalizationsFromArray>},
    {"_CFBundleCopyLocalizationsForPreferences", host_fn<&CFBundleCopyLocalizationsForPreferences>},
    {"_CFBundleCopyLocalizedString", host_fn<&CFBundleCopyLocalizedString>},
    {"_CFBundleCopyResourceURLInDirectory", host_fn<&CFBundleCopyResourceURLInDirectory>},
    {"_CFBundleCopyResourceURLForLocalization", host_fn<&CFBundleCopyResourceURLForLocalization>},
    {"_CFBundleCopyResourceURLsOfType", host_fn<&CFBundleCopyResourceURLsOfType>},
    {"_CFBundleCopyResourceURLsOfTypeForLocalization", host_fn<&CFBundleCopyResourceURLsOfTypeForLocalization>},
    {"_CFBundleCopyResourceURLsOfTypeInDirectory", host_fn<&CFBundleCopyResourceURLsOfTypeInDirectory>},
    {"_CFBundleCopyAuxiliaryExecutableURL", host_fn<&CFBundleCopyAuxiliaryExecutableURL>},
    {"_CFBundleCopyBuiltInPlugInsURL", host_fn<&CFBundleCopyFolderURL<kBuiltInPlugInsURL>>},
    {"_CFBundleCopyPrivateFrameworksURL", host_fn<&CFBundleCopyFolderURL<kPrivateFrameworksURL>>},
    {"_CFBundleCopySharedFrameworksURL", host_fn<&CFBundleCopyFolderURL<kSharedFrameworksURL>>},
    {"_CFBundleCopySharedSupportURL", host_fn<&CFBundleCopyFolderURL<kSharedSupportURL>>},
    {"_CFBundleCopySupportFilesDirectoryURL", host_fn<&CFBundleCopyFolderURL<kBundleURL>>},
    {"_CFBundleCopyExecutableArchitectures", host_fn<&CFBundleCopyExecutableArchitectures>},
    {"_CFBundleCopyExecutableArchitecturesForURL", host_fn<&CFBundleCopyExecutableArchitecturesForURL>},
    {"_CFBundleIsExecutableLoaded", host_fn<&CFBundleIsExecutableLoaded>},
    {"_CFBundlePreflightExecutable", host_fn<&CFBundlePreflightExecutable>},
    {"_CFBundleLoadExecutableAndReturnError", host_fn<&CFBundleLoadExecutableAndReturnError>},
    {"_CFBundleLoadExecutable", host_fn<&CFBundleLoadExecutable>},
    {"_CFBundleUnloadExecutable", host_fn<&CFBundleUnloadExecutable>},
    {"_CFBundleGetFunctionPointerForName", host_fn<&CFBundleGetPointerForName>},
    {"_CFBundleGetDataPointerForName", host_fn<&CFBundleGetPointerForName>},
    {"_CFBundleGetFunctionPointersForNames", host_fn<&CFBundleGetPointersForNames>},
    {"_CFBundleGetDataPointersForNames", host_fn<&CFBundleGetPointersForNames>},
    {"_CFBundleGetPackageInfo", host_fn<&CFBundleGetPackageInfo>},
    {"_CFBundleGetPackageInfoInDirectory", host_fn<&CFBundleGetPackageInfoInDirectory>},
};

}  // namespace

std::span<const HostFunctionEntry> cf_bundle_functions() { return kBundleFunctions; }

}  // namespace vh

// The rest of NSBundle's documented members, on the paths and lookups bundle.cpp answers: the URL
// forms, the folders a bundle keeps beside its resources, lookups in a named localization or in
// another bundle's folder, the loading answers of a bundle whose code is always loaded, and the
// classes and architectures of its executable.
#include <string>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/foundation/bundle.h"
#include "runtime/foundation/system_bundles.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_path.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/load.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

GuestAddr file_url(Environment& env, GuestAddr path) {
  if (!path) return 0;
  return objc_send_class_message(env, "NSURL", "fileURLWithPath:", std::initializer_list<uint32_t>{path}).first;
}
GuestAddr urls_of(Environment& env, GuestAddr paths) {
  std::vector<GuestAddr> urls;
  for (GuestAddr p : ns_array_to_vec(env, paths)) urls.push_back(file_url(env, p));
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), urls));
}
GuestAddr inside(Environment& env, GuestAddr self, std::string_view folder) {
  GuestAddr base = objc_send_named(env, self, "bundlePath");
  return objc_send_named(env, base, "stringByAppendingPathComponent:", {ns_string_new_autoreleased(env, folder)});
}

GuestAddr NSBundle_resourceURL(Environment& env, GuestAddr self, GuestAddr) {
  return file_url(env, objc_send_named(env, self, "resourcePath"));
}
GuestAddr NSBundle_executableURL(Environment& env, GuestAddr self, GuestAddr) {
  return file_url(env, objc_send_named(env, self, "executablePath"));
}
// The folders of an application bundle, whether or not the app ships them.
template <const char* Folder>
GuestAddr NSBundle_folderPath(Environment& env, GuestAddr self, GuestAddr) {
  return inside(env, self, Folder);
}
template <const char* Folder>
GuestAddr NSBundle_folderURL(Environment& env, GuestAddr self, GuestAddr) {
  return file_url(env, inside(env, self, Folder));
}
constexpr char kFrameworks[] = "Frameworks";
constexpr char kSharedFrameworks[] = "SharedFrameworks";
constexpr char kSharedSupport[] = "SharedSupport";
constexpr char kPlugIns[] = "PlugIns";

GuestAddr NSBundle_URLForResource_subdirectory(Environment& env, GuestAddr self, GuestAddr, GuestAddr name,
                                               GuestAddr ext, GuestAddr subdirectory) {
  return file_url(env, objc_send_named(env, self, "pathForResource:ofType:inDirectory:", {name, ext, subdirectory}));
}
GuestAddr NSBundle_URLsForResources_subdirectory(Environment& env, GuestAddr self, GuestAddr, GuestAddr ext,
                                                 GuestAddr subdirectory) {
  return urls_of(env, objc_send_named(env, self, "pathsForResourcesOfType:inDirectory:", {ext, subdirectory}));
}
// A localization's folder inside the subdirectory ("<sub>/<localization>.lproj").
GuestAddr localized_dir(Environment& env, GuestAddr subdirectory, GuestAddr localization) {
  std::string dir = subdirectory ? ns_string_to_utf8(env, subdirectory) : std::string();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return ns_string_new_autoreleased(env, dir + ns_string_to_utf8(env, localization) + ".lproj");
}
// The named localization's copy first, then the resource every localization shares.
GuestAddr NSBundle_pathForResource_forLocalization(Environment& env, GuestAddr self, GuestAddr, GuestAddr name,
                                                   GuestAddr ext, GuestAddr subdirectory, GuestAddr localization) {
  if (localization) {
    GuestAddr found = objc_send_named(env, self, "pathForResource:ofType:inDirectory:",
                                      {name, ext, localized_dir(env, subdirectory, localization)});
    if (found) return found;
  }
  return objc_send_named(env, self, "pathForResource:ofType:inDirectory:", {name, ext, subdirectory});
}
GuestAddr NSBundle_URLForResource_localization(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr name,
                                               GuestAddr ext, GuestAddr subdirectory, GuestAddr localization) {
  return file_url(env, NSBundle_pathForResource_forLocalization(env, self, cmd, name, ext, subdirectory, localization));
}
GuestAddr NSBundle_pathsForResources_forLocalization(Environment& env, GuestAddr self, GuestAddr, GuestAddr ext,
                                                     GuestAddr subdirectory, GuestAddr localization) {
  GuestAddr dir = localization ? localized_dir(env, subdirectory, localization) : subdirectory;
  return objc_send_named(env, self, "pathsForResourcesOfType:inDirectory:", {ext, dir});
}
GuestAddr NSBundle_URLsForResources_localization(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr ext,
                                                 GuestAddr subdirectory, GuestAddr localization) {
  return urls_of(env, NSBundle_pathsForResources_forLocalization(env, self, cmd, ext, subdirectory, localization));
}
// The class methods look inside the bundle at the given folder.
GuestAddr bundle_at(Environment& env, GuestAddr path) {
  return objc_send_class_message(env, "NSBundle", "bundleWithPath:", std::initializer_list<uint32_t>{path}).first;
}
GuestAddr NSBundle_class_pathForResource_inDirectory(Environment& env, GuestAddr, GuestAddr, GuestAddr name,
                                                     GuestAddr ext, GuestAddr bundle_path) {
  GuestAddr bundle = bundle_at(env, bundle_path);
  return bundle ? objc_send_named(env, bundle, "pathForResource:ofType:", {name, ext}) : 0;
}
GuestAddr NSBundle_class_pathsForResources_inDirectory(Environment& env, GuestAddr, GuestAddr, GuestAddr ext,
                                                       GuestAddr bundle_path) {
  GuestAddr bundle = bundle_at(env, bundle_path);
  if (!bundle) return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {}));
  return objc_send_named(env, bundle, "pathsForResourcesOfType:inDirectory:", {ext, 0});
}
GuestAddr NSBundle_class_URLForResource_inBundleWithURL(Environment& env, GuestAddr, GuestAddr, GuestAddr name,
                                                        GuestAddr ext, GuestAddr subdirectory, GuestAddr url) {
  GuestAddr bundle = objc_send_class_message(env, "NSBundle", "bundleWithURL:", std::initializer_list<uint32_t>{url}).first;
  return bundle ? NSBundle_URLForResource_subdirectory(env, bundle, 0, name, ext, subdirectory) : 0;
}
GuestAddr NSBundle_class_URLsForResources_inBundleWithURL(Environment& env, GuestAddr, GuestAddr, GuestAddr ext,
                                                          GuestAddr subdirectory, GuestAddr url) {
  GuestAddr bundle = objc_send_class_message(env, "NSBundle", "bundleWithURL:", std::initializer_list<uint32_t>{url}).first;
  if (!bundle) return 0;
  return NSBundle_URLsForResources_subdirectory(env, bundle, 0, ext, subdirectory);
}
GuestAddr NSBundle_initWithURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url) {
  return objc_send_named(env, self, "initWithPath:", {objc_send_named(env, url, "path")});
}
// The bundle's code is the app's, loaded from the start and never unloaded.
bool NSBundle_loadAndReturnError(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return (objc_send_named(env, self, "load") & 0xFF) != 0;
}
bool NSBundle_preflightAndReturnError(Environment&, GuestAddr, GuestAddr, GuestAddr) { return true; }
bool NSBundle_unload(Environment&, GuestAddr, GuestAddr) { return false; }
// A class of the app's executable by name, nil for any other.
GuestAddr NSBundle_classNamed(Environment& env, GuestAddr, GuestAddr, GuestAddr name) {
  std::optional<GuestAddr> cls = objc_find_class_by_name(objc_runtime(env), ns_string_to_utf8(env, name));
  return cls ? *cls : 0;
}
// The region Info.plist names for development, English when it names none.
GuestAddr NSBundle_developmentLocalization(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr region =
      objc_send_named(env, self, "objectForInfoDictionaryKey:", {ns_string_intern(env, "CFBundleDevelopmentRegion")});
  return region ? region : ns_string_intern(env, "en");
}
// The executable's one architecture: ARM (CPU type 12).
GuestAddr NSBundle_executableArchitectures(Environment& env, GuestAddr, GuestAddr) {
  const GuestAddr arm = ns_number_new_autoreleased(env, NumberValue::of_uint(12));
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {&arm, 1}));
}

// ---- the bundles a process knows, auxiliary executables, the principal class, localizations

bool is_framework_path(std::string_view path) { return ns_path_strip_trailing_slashes(path).ends_with(".framework"); }

// The bundles made so far (the main bundle first, then by path) whose folder is, or is not, a
// framework; the system frameworks' bundles, whose code every app has loaded, count as made.
GuestAddr known_bundles(Environment& env, bool frameworks) {
  std::vector<GuestAddr> out;
  if (frameworks) {
    for (const std::string& path : ns_system_bundle_paths(env)) bundle_at(env, ns_string_new_autoreleased(env, path));
  } else {
    out.push_back(objc_send_class_message(env, "NSBundle", "mainBundle", {}).first);
  }
  for (const auto& [path, bundle] : env_state<BundleRegistry>(env).by_path)
    if (is_framework_path(path) == frameworks) out.push_back(bundle);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), out));
}
GuestAddr NSBundle_class_allBundles(Environment& env, GuestAddr, GuestAddr) { return known_bundles(env, false); }
GuestAddr NSBundle_class_allFrameworks(Environment& env, GuestAddr, GuestAddr) { return known_bundles(env, true); }

// An executable of the bundle other than its main one sits in the bundle's own folder; nil when
// no such file is there.
GuestAddr NSBundle_pathForAuxiliaryExecutable(Environment& env, GuestAddr self, GuestAddr, GuestAddr name) {
  if (!name || objc_send_named(env, name, "length") == 0) return 0;
  GuestAddr path = inside(env, self, ns_string_to_utf8(env, name));
  GuestAddr manager = objc_send_class_message(env, "NSFileManager", "defaultManager", {}).first;
  return (objc_send_named(env, manager, "fileExistsAtPath:", {path}) & 0xFF) ? path : 0;
}
GuestAddr NSBundle_URLForAuxiliaryExecutable(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr name) {
  return file_url(env, NSBundle_pathForAuxiliaryExecutable(env, self, cmd, name));
}

// The class Info.plist names as NSPrincipalClass; without one, the main bundle's is the first
// class of the app's executable, and another bundle (whose code never loads here) has none.
GuestAddr NSBundle_principalClass(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr name = objc_send_named(env, self, "objectForInfoDictionaryKey:", {ns_string_intern(env, "NSPrincipalClass")});
  if (name && objc_is_kind_of_class_named(env, name, "NSString")) {
    std::optional<GuestAddr> cls = objc_find_class_by_name(objc_runtime(env), ns_string_to_utf8(env, name));
    return cls ? *cls : 0;
  }
  if (self != objc_send_class_message(env, "NSBundle", "mainBundle", {}).first) return 0;
  for (auto [slot, cls] : objc_section_words(env, "__objc_classlist"))
    if (cls) return cls;
  return 0;
}

// The language part of a localization name ("en" of "en-GB" and "en_GB"), with the old English
// name taken as "en".
std::string language_of(std::string_view name) {
  std::string lang(name.substr(0, name.find_first_of("-_")));
  return lang == "English" ? "en" : lang;
}
// Of the candidates, the one the first preference that any candidate matches asks for (the same
// name first, then the same language); without preferences, or when none matches, the choice the
// device's own languages make.
GuestAddr NSBundle_class_preferredLocalizations_forPreferences(Environment& env, GuestAddr self, GuestAddr,
                                                              GuestAddr array, GuestAddr preferences) {
  std::vector<GuestAddr> ids = ns_array_to_vec(env, array);
  std::vector<std::string> names;
  for (GuestAddr c : ids) names.push_back(ns_string_to_utf8(env, c));
  for (GuestAddr p : ns_array_to_vec(env, preferences)) {
    const std::string want = ns_string_to_utf8(env, p);
    std::optional<size_t> chosen;
    for (size_t i = 0; i < names.size() && !chosen; ++i)
      if (names[i] == want) chosen = i;
    for (size_t i = 0; i < names.size() && !chosen; ++i)
      if (language_of(names[i]) == language_of(want)) chosen = i;
    if (chosen) {
      const GuestAddr one = ids[*chosen];
      return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {&one, 1}));
    }
  }
  return objc_send_named(env, self, "preferredLocalizationsFromArray:", {array});
}

constexpr HostMethod kBundleMemberClassMethods[] = {
    {"allBundles", host_fn<&NSBundle_class_allBundles>},
    {"allFrameworks", host_fn<&NSBundle_class_allFrameworks>},
    {"preferredLocalizationsFromArray:forPreferences:", host_fn<&NSBundle_class_preferredLocalizations_forPreferences>},
    {"pathForResource:ofType:inDirectory:", host_fn<&NSBundle_class_pathForResource_inDirectory>},
    {"pathsForResourcesOfType:inDirectory:", host_fn<&NSBundle_class_pathsForResources_inDirectory>},
    {"URLForResource:withExtension:subdirectory:inBundleWithURL:",
     host_fn<&NSBundle_class_URLForResource_inBundleWithURL>},
    {"URLsForResourcesWithExtension:subdirectory:inBundleWithURL:",
     host_fn<&NSBundle_class_URLsForResources_inBundleWithURL>},
};
constexpr HostMethod kBundleMemberInstanceMethods[] = {
    {"resourceURL", host_fn<&NSBundle_resourceURL>},
    {"executableURL", host_fn<&NSBundle_executableURL>},
    {"privateFrameworksPath", host_fn<&NSBundle_folderPath<kFrameworks>>},
    {"privateFrameworksURL", host_fn<&NSBundle_folderURL<kFrameworks>>},
    {"sharedFrameworksPath", host_fn<&NSBundle_folderPath<kSharedFrameworks>>},
    {"sharedFrameworksURL", host_fn<&NSBundle_folderURL<kSharedFrameworks>>},
    {"sharedSupportPath", host_fn<&NSBundle_folderPath<kSharedSupport>>},
    {"sharedSupportURL", host_fn<&NSBundle_folderURL<kSharedSupport>>},
    {"builtInPlugInsPath", host_fn<&NSBundle_folderPath<kPlugIns>>},
    {"builtInPlugInsURL", host_fn<&NSBundle_folderURL<kPlugIns>>},
    {"URLForResource:withExtension:subdirectory:", host_fn<&NSBundle_URLForResource_subdirectory>},
    {"URLsForResourcesWithExtension:subdirectory:", host_fn<&NSBundle_URLsForResources_subdirectory>},
    {"pathForResource:ofType:inDirectory:forLocalization:", host_fn<&NSBundle_pathForResource_forLocalization>},
    {"URLForResource:withExtension:subdirectory:localization:", host_fn<&NSBundle_URLForResource_localization>},
    {"pathsForResourcesOfType:inDirectory:forLocalization:", host_fn<&NSBundle_pathsForResources_forLocalization>},
    {"URLsForResourcesWithExtension:subdirectory:localization:", host_fn<&NSBundle_URLsForResources_localization>},
    {"initWithURL:", host_fn<&NSBundle_initWithURL>},
    {"loadAndReturnError:", host_fn<&NSBundle_loadAndReturnError>},
    {"preflightAndReturnError:", host_fn<&NSBundle_preflightAndReturnError>},
    {"unload", host_fn<&NSBundle_unload>},
    {"classNamed:", host_fn<&NSBundle_classNamed>},
    {"developmentLocalization", host_fn<&NSBundle_developmentLocalization>},
    {"executableArchitectures", host_fn<&NSBundle_executableArchitectures>},
    {"pathForAuxiliaryExecutable:", host_fn<&NSBundle_pathForAuxiliaryExecutable>},
    {"URLForAuxiliaryExecutable:", host_fn<&NSBundle_URLForAuxiliaryExecutable>},
    {"principalClass", host_fn<&NSBundle_principalClass>},
};
constexpr HostCategoryDescriptor kBundleMemberCategories[] = {
    {"NSBundle", kBundleMemberClassMethods, kBundleMemberInstanceMethods},
};

}  // namespace

std::span<const HostCategoryDescriptor> foundation_bundle_member_categories() { return kBundleMemberCategories; }

}  // namespace vh

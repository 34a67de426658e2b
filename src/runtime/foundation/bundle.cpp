/*
 * Answers the guest's NSBundle messages by turning guest folder paths into host paths and asking
 * the host file system. A bundle made for a folder of its own carries an NsBundleState; an object
 * without that state counts as the main bundle, and its answers come from env.bundle and env.fs
 * instead. Creation goes through bundle_for_path, which shares one object per normalised path
 * through the BundleRegistry. Resource lookups feed the object's path to ns_bundle_find_resource,
 * which tries the plain folder first and the localization folders after it. The tables near the
 * end tie selectors to these functions, and the ns_ functions after them offer the same lookups to
 * other runtime code.
 */
#include "runtime/foundation/bundle.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/bundle.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/core/host_memory.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/plist_bridge.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_path.h"
#include "runtime/foundation/strings_table.h"
#include "runtime/foundation/system_bundles.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

namespace {

// The host state of a bundle other than the main bundle.
struct NsBundleState {
  std::string path;     // normalised guest path of the folder
  GuestAddr info = 0;   // the info dictionary, 0 until first asked; owned
  // Set by NSBundle_load and never cleared; the main bundle has no such flag and counts as loaded
  // without it.
  bool loaded = false;
};
VH_HOST_STATE_ACCESSORS(NsBundleState, nsbundle)

BundleRegistry& registry(Environment& env) { return env_state<BundleRegistry>(env); }

// Null for a zero object and for an object without attached state. Callers read null as "this is
// the main bundle", so a new kind of bundle must get its state before any method runs on it.
NsBundleState* state_of(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_nsbundle(objc_runtime(env), obj) : nullptr;
}

GuestAddr file_url(Environment& env, std::string_view path) {
  GuestAddr p = ns_string_new_autoreleased(env, path);
  return objc_send_class_message(env, "NSURL", "fileURLWithPath:", std::initializer_list<uint32_t>{p}).first;
}

GuestAddr autoreleased_string_array(Environment& env, std::span<const std::string> texts) {
  std::vector<GuestAddr> ids = ns_autoreleased_strings(env, texts);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
}

std::string_view strip_slashes(std::string_view p) { return ns_path_strip_trailing_slashes(p); }

bool host_exists(Environment& env, const std::string& guest_path) {
  std::optional<MappedPath> host = fs_host_path(env.fs, guest_path);
  // The error_code overload makes a failing query come back as false instead of throwing. A guest
  // path with no host mapping also counts as absent.
  std::error_code ec;
  return host && std::filesystem::exists(host->host, ec);
}

// The entry names of the host folder behind a guest folder (none when it cannot be listed).
std::vector<std::string> list_folder(Environment& env, const std::string& guest_path) {
  std::vector<std::string> names;
  std::optional<MappedPath> host = fs_host_path(env.fs, guest_path);
  if (!host) return names;
  std::error_code ec;
  // An open error leaves ec set, so the loop body never runs; an error while stepping ends the
  // loop and keeps the names read so far. The host gives the entries in no fixed order, so callers
  // that return a list sort it.
  for (std::filesystem::directory_iterator it(host->host, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(path_text(it->path().filename()));
  }
  return names;
}

// Reads the main bundle's plist even when the lookup concerns another bundle. A missing key, a
// value that is not a string or a plist that is not a dictionary gives "en".
std::string development_region(Environment& env) {
  const PlistDict* info = env.bundle.info_plist.as_dict();
  const PlistValue* v = info ? info->find("CFBundleDevelopmentRegion") : nullptr;
  return v && v->as_string() ? *v->as_string() : "en";
}

// name.type with the type's leading dots dropped; the name alone for an empty type.
std::string file_name(std::string_view name, std::string_view type) {
  // "icon" with "png" or ".png" gives "icon.png". An empty type must return before the dot is
  // added, or "icon" would become "icon.".
  if (type.empty()) return std::string(name);
  while (!type.empty() && type.front() == '.') type.remove_prefix(1);
  return std::string(name) + "." + std::string(type);
}

// The registry keeps bare addresses and hands them out again without retaining, so the object must
// be permanent before it is stored there.
GuestAddr make_bundle(Environment& env, GuestAddr cls) {
  GuestAddr obj = objc_alloc_instance(env, cls);
  objc_make_permanent(env, obj);
  return obj;
}

GuestAddr main_bundle(Environment& env, GuestAddr cls) {
  BundleRegistry& r = registry(env);
  // No NsBundleState is attached, and that absence is what marks the object as the main bundle.
  // The class of the first request decides the object's class; a later request through a subclass
  // gets the same object.
  if (!r.main_bundle) r.main_bundle = make_bundle(env, cls);
  return registry(env).main_bundle;
}

GuestAddr bundle_for_path(Environment& env, GuestAddr cls, std::string_view path) {
  std::string norm = fs_normalize_path(env.fs, path);
  // The app folder must be caught here, before the map, or it would get a second object with its
  // own state and info dictionary.
  if (norm == env.fs.bundle_path) return main_bundle(env, cls);
  ns_system_bundle_place_for_path(env, norm);
  // This test runs before the map lookup, so a folder that has since vanished answers 0 even
  // though its object is still registered. If the folder comes back, the same object is found
  // again.
  if (!fs_is_dir(env.fs, norm)) return 0;
  if (auto it = registry(env).by_path.find(norm); it != registry(env).by_path.end()) return it->second;
  GuestAddr obj = make_bundle(env, cls);
  // The normalised path serves as both the state's path and the map key, so different spellings of
  // a folder that normalise alike share one bundle.
  objc_host_object_insert_nsbundle(objc_runtime(env), obj, NsBundleState{norm, 0, false});
  registry(env).by_path[norm] = obj;
  return obj;
}

// The result is borrowed: the bundle's state or the registry keeps it, so callers must not release
// it. The first call builds the dictionary and later calls return the same object, so a change to
// Info.plist after that is not seen.
GuestAddr info_dictionary(Environment& env, GuestAddr obj) {
  if (NsBundleState* s = state_of(env, obj)) {
    if (s->info) return s->info;
    std::string path = ns_path_join(s->path, "Info.plist");
    std::optional<MappedPath> host = fs_host_path(env.fs, path);
    GuestAddr dict = 0;
    if (host) {
      PlistResult plist = plist_read_file(host->host, env_guest_file_limit(env));
      if (plist.ok() && plist.value.as_dict()) dict = ns_object_from_plist_value(env, plist.value, false);
    }
    // A missing, unreadable or non-dictionary plist becomes an empty dictionary, which is kept
    // like a real one. Callers thus get an object to query, and the failed read is not repeated.
    if (!dict) dict = ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), {});
    // The state is fetched again because guest objects were created since s was read; the write
    // does not rely on the old pointer still being valid.
    if (NsBundleState* again = state_of(env, obj)) again->info = dict;
    return dict;
  }
  BundleRegistry& r = registry(env);
  if (!r.main_info) {
    // The main bundle's plist is already parsed in env.bundle, so no file is read here.
    GuestAddr dict = ns_object_from_plist_value(env, env.bundle.info_plist, false);
    objc_make_permanent(env, dict);
    registry(env).main_info = dict;
  }
  return registry(env).main_info;
}

// Gives the raw dictionary value without checking its type; callers treat 0 as "key not present".
GuestAddr info_value(Environment& env, GuestAddr self, std::string_view key) {
  GuestAddr info = info_dictionary(env, self);
  return ns_dictionary_get(env, info, ns_string_new_autoreleased(env, key));
}

// ---- class methods ----

GuestAddr NSBundle_class_mainBundle(Environment& env, GuestAddr self, GuestAddr) {
  return main_bundle(env, ns_receiver_class(env, self));
}
GuestAddr NSBundle_class_bundleWithPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  return bundle_for_path(env, ns_receiver_class(env, self), ns_string_to_utf8(env, path));
}
GuestAddr NSBundle_class_bundleWithURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url) {
  GuestAddr path = objc_send_message(env, url, objc_intern_selector(env, "path")).first;
  return bundle_for_path(env, ns_receiver_class(env, self), ns_string_to_utf8(env, path));
}

// ---- instance methods ----

GuestAddr NSBundle_initWithPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  // The class and the path text are read before self is freed, since neither may depend on the
  // freed object. The answer is the shared bundle for the folder, so it differs from the object
  // that was allocated, and it is 0 when the path is no folder.
  GuestAddr cls = ns_receiver_class(env, self);
  std::string text = ns_string_to_utf8(env, path);
  objc_free_object(env, self);
  return bundle_for_path(env, cls, text);
}
GuestAddr NSBundle_bundlePath(Environment& env, GuestAddr self, GuestAddr) {
  return ns_string_new_autoreleased(env, ns_bundle_path(env, self));
}
GuestAddr NSBundle_bundleURL(Environment& env, GuestAddr self, GuestAddr) {
  // The closing slash marks the URL as a folder, so relative URLs resolve inside the bundle and
  // not beside it.
  return file_url(env, ns_bundle_path(env, self) + "/");
}
GuestAddr NSBundle_executablePath(Environment& env, GuestAddr self, GuestAddr) {
  NsBundleState* s = state_of(env, self);
  // The main executable's path is composed from env.fs without asking the host whether the file
  // exists. Other bundles need both a CFBundleExecutable entry and an existing file, and otherwise
  // answer nil.
  if (!s) return ns_string_new_autoreleased(env, env.fs.bundle_path + "/" + env.fs.executable_name);
  // The path is copied out first because info_value may create guest objects, after which s is not
  // used again.
  std::string base = s->path;
  GuestAddr exe = info_value(env, self, "CFBundleExecutable");
  if (!exe) return 0;
  std::string path = ns_path_join(base, ns_string_to_utf8(env, exe));
  return host_exists(env, path) ? ns_string_new_autoreleased(env, path) : 0;
}
GuestAddr NSBundle_pathForResource_ofType(Environment& env, GuestAddr self, GuestAddr, GuestAddr name, GuestAddr type) {
  auto p = ns_bundle_find_resource(env, ns_bundle_path(env, self), ns_string_to_utf8(env, name),
                                   ns_string_to_utf8(env, type), {});
  return p ? ns_string_new_autoreleased(env, *p) : 0;
}
GuestAddr NSBundle_pathForResource_ofType_inDirectory(Environment& env, GuestAddr self, GuestAddr, GuestAddr name,
                                                      GuestAddr type, GuestAddr dir) {
  auto p = ns_bundle_find_resource(env, ns_bundle_path(env, self), ns_string_to_utf8(env, name),
                                   ns_string_to_utf8(env, type), ns_string_to_utf8(env, dir));
  return p ? ns_string_new_autoreleased(env, *p) : 0;
}
GuestAddr NSBundle_pathsForResourcesOfType(Environment& env, GuestAddr self, GuestAddr, GuestAddr type_obj,
                                           GuestAddr dir) {
  // Lists this one folder only; localization folders are not searched, unlike in the
  // single-resource lookups.
  std::string folder = ns_path_join(ns_bundle_path(env, self), ns_string_to_utf8(env, dir));
  std::string_view type;
  std::string type_text = ns_string_to_utf8(env, type_obj);
  type = type_text;
  // Decided before the dots are dropped, so only a truly empty type matches everything. A type of
  // "." is reduced to empty text but still filters, while ".png" and "png" select the same files.
  bool any = type.empty();
  while (!type.empty() && type.front() == '.') type.remove_prefix(1);
  std::vector<std::string> paths;
  for (const std::string& n : list_folder(env, folder)) {
    if (any || ns_path_extension(n) == type) paths.push_back(ns_path_join(folder, n));
  }
  // Sorting gives the guest the same order on every host.
  std::sort(paths.begin(), paths.end());
  return autoreleased_string_array(env, paths);
}
GuestAddr NSBundle_URLForResource(Environment& env, GuestAddr self, GuestAddr, GuestAddr name, GuestAddr ext) {
  auto p = ns_bundle_find_resource(env, ns_bundle_path(env, self), ns_string_to_utf8(env, name),
                                   ns_string_to_utf8(env, ext), {});
  return p ? file_url(env, *p) : 0;
}
GuestAddr NSBundle_infoDictionary(Environment& env, GuestAddr self, GuestAddr) { return info_dictionary(env, self); }
GuestAddr NSBundle_objectForInfoDictionaryKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  return ns_dictionary_get(env, info_dictionary(env, self), key);
}
GuestAddr NSBundle_bundleIdentifier(Environment& env, GuestAddr self, GuestAddr) {
  if (state_of(env, self)) return info_value(env, self, "CFBundleIdentifier");
  return ns_string_new_autoreleased(env, bundle_identifier(env.bundle));
}
GuestAddr NSBundle_localizedStringForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key, GuestAddr value,
                                         GuestAddr table) {
  std::string table_name = table ? ns_string_to_utf8(env, table) : "Localizable";
  std::string key_text = ns_string_to_utf8(env, key);
  // Only the first table file found is consulted: a key missing from it does not lead to a search
  // in another language. The file is read and parsed again on each call.
  std::optional<std::string> path = ns_bundle_find_resource(env, ns_bundle_path(env, self), table_name, "strings", {});
  if (path) {
    if (std::optional<MappedPath> host = fs_host_path(env.fs, *path)) {
      if (std::optional<std::vector<uint8_t>> bytes = env_read_guest_file(env, host->host)) {
        StringsTable t = ns_strings_table_from_bytes(*bytes);
        const PlistValue* v = t.find(key_text);
        if (v && v->as_string()) return ns_string_new_autoreleased(env, *v->as_string());
      }
    }
  }
  // Reached whenever the file, its bytes, the key or a string value is missing. With key "OK" and
  // value "" the answer is "OK"; with value "Okay" it is "Okay". The guest's own object is
  // returned, not a copy.
  if (value && !ns_string_to_utf8(env, value).empty()) return value;
  return key;
}
GuestAddr NSBundle_preferredLocalizations(Environment& env, GuestAddr self, GuestAddr) {
  std::string path = ns_bundle_path(env, self);
  std::vector<std::string> langs = ns_bundle_preferred_languages(env, path);
  // Keeps the answer from being empty. With folders de.lproj and fr.lproj and region "en", no
  // preferred language matches, so the first sorted name, "de", is used; with no localizations at
  // all, the development region stands in.
  if (langs.empty()) {
    std::vector<std::string> all = ns_bundle_localizations(env, path);
    langs.push_back(all.empty() ? development_region(env) : all.front());
  }
  return autoreleased_string_array(env, langs);
}
GuestAddr NSBundle_localizations(Environment& env, GuestAddr self, GuestAddr) {
  return autoreleased_string_array(env, ns_bundle_localizations(env, ns_bundle_path(env, self)));
}
bool NSBundle_load(Environment& env, GuestAddr self, GuestAddr) {
  if (!state_of(env, self)) return true;
  GuestAddr exe = info_value(env, self, "CFBundleExecutable");
  if (exe) {
    env_guest_crash(env, "-[NSBundle load]: loading executable code from bundle " + ns_bundle_path(env, self) + " (" +
                             ns_string_to_utf8(env, exe) + ") is not implemented yet");
  }
  // A bundle that names no executable has no code to bring in, so loading it only records the fact
  // for isLoaded. The state is fetched again because info_value may have built the info dictionary
  // in between.
  if (NsBundleState* s = state_of(env, self)) s->loaded = true;
  return true;
}
// The app's code and the system frameworks' (ours, linked from the start) are always loaded.
bool NSBundle_isLoaded(Environment& env, GuestAddr self, GuestAddr) {
  NsBundleState* s = state_of(env, self);
  // The added "/" limits the match to paths inside the frameworks folder; a sibling folder whose
  // name merely begins with the same text does not count.
  return !s || s->loaded || s->path.starts_with(std::string(kFsSystemFrameworksPath) + "/");
}

GuestAddr plain_array(Environment& env, std::span<const GuestAddr> ids) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
}
GuestAddr NSBundle_class_bundleForClass(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return objc_send_named(env, self, "mainBundle");
}
// The app's own bundle and the system frameworks' bundles are the ones a guest can name by
// identifier.
GuestAddr NSBundle_class_bundleWithIdentifier(Environment& env, GuestAddr self, GuestAddr, GuestAddr identifier) {
  if (!identifier) return 0;
  const std::string text = ns_string_to_utf8(env, identifier);
  // Compared first, so the app's own identifier wins over a system bundle with the same one.
  if (text == bundle_identifier(env.bundle)) return objc_send_named(env, self, "mainBundle");
  std::optional<std::string> path = ns_system_bundle_path(env, text);
  return path ? bundle_for_path(env, self, *path) : 0;
}
GuestAddr NSBundle_class_preferredLocalizationsFromArray(Environment& env, GuestAddr, GuestAddr, GuestAddr array) {
  std::vector<GuestAddr> ids = ns_array_to_vec(env, array);
  std::vector<std::string> texts;
  for (GuestAddr c : ids) texts.push_back(ns_string_to_utf8(env, c));
  std::string region = bundle_info_string(env.bundle, "CFBundleDevelopmentRegion").value_or("en");
  std::optional<size_t> chosen = ns_preferred_localization(texts, region);
  if (!chosen) return plain_array(env, {});
  // The array holds at most one entry, and it is the caller's own string object. For {"fr", "en"}
  // the chosen index is 1, so the result is {"en"}.
  GuestAddr one[1] = {ids[*chosen]};
  return plain_array(env, one);
}

constexpr HostMethod kBundleClassMethods[] = {
    {"mainBundle", host_fn<&NSBundle_class_mainBundle>},
    {"bundleWithPath:", host_fn<&NSBundle_class_bundleWithPath>},
    {"bundleWithURL:", host_fn<&NSBundle_class_bundleWithURL>},
    {"bundleForClass:", host_fn<&NSBundle_class_bundleForClass>},
    {"bundleWithIdentifier:", host_fn<&NSBundle_class_bundleWithIdentifier>},
    {"preferredLocalizationsFromArray:", host_fn<&NSBundle_class_preferredLocalizationsFromArray>},
};
// The lookups are leaves: the argument texts are read before anything the guest can see changes.
constexpr HostMethod kBundleInstanceMethods[] = {
    {"initWithPath:", host_fn<&NSBundle_initWithPath>},
    {"bundlePath", host_fn<&NSBundle_bundlePath>, HostCallKind::leaf},
    {"bundleURL", host_fn<&NSBundle_bundleURL>},
    {"resourcePath", host_fn<&NSBundle_bundlePath>},
    {"executablePath", host_fn<&NSBundle_executablePath>},
    {"pathForResource:ofType:", host_fn<&NSBundle_pathForResource_ofType>, HostCallKind::leaf},
    {"pathForResource:ofType:inDirectory:", host_fn<&NSBundle_pathForResource_ofType_inDirectory>, HostCallKind::leaf},
    {"pathsForResourcesOfType:inDirectory:", host_fn<&NSBundle_pathsForResourcesOfType>},
    {"URLForResource:withExtension:", host_fn<&NSBundle_URLForResource>},
    {"infoDictionary", host_fn<&NSBundle_infoDictionary>},
    {"localizedInfoDictionary", host_fn<&NSBundle_infoDictionary>},
    {"objectForInfoDictionaryKey:", host_fn<&NSBundle_objectForInfoDictionaryKey>},
    {"bundleIdentifier", host_fn<&NSBundle_bundleIdentifier>},
    {"localizedStringForKey:value:table:", host_fn<&NSBundle_localizedStringForKey>},
    {"preferredLocalizations", host_fn<&NSBundle_preferredLocalizations>},
    {"localizations", host_fn<&NSBundle_localizations>},
    {"load", host_fn<&NSBundle_load>},
    {"isLoaded", host_fn<&NSBundle_isLoaded>},
};
// In the instance table, resourcePath shares bundlePath's function because resources lie directly
// in the bundle folder, and localizedInfoDictionary gives the plain info dictionary.
constexpr HostClassDescriptor kBundleClasses[] = {
    {"NSBundle", kBundleClassMethods, kBundleInstanceMethods, "NSObject"},
};

}  // namespace

// The outer loop walks the wanted names, so their order beats the candidates' order: {"fr",
// "Base", "en"} gives 2. Names must match exactly, including case. Without a match the first
// candidate is taken, so a non-empty list always yields a valid index.
std::optional<size_t> ns_preferred_localization(std::span<const std::string> candidates, std::string_view region) {
  if (candidates.empty()) return std::nullopt;
  for (std::string_view want : {std::string_view("en"), std::string_view("English"), std::string_view("en_US"), region,
                                std::string_view("Base")})
    for (size_t i = 0; i < candidates.size(); i++)
      if (candidates[i] == want) return i;
  return 0;
}

// A zero object also yields the main bundle's path. The string is a copy, so callers may hold it
// while creating guest objects.
std::string ns_bundle_path(Environment& env, GuestAddr obj) {
  NsBundleState* s = state_of(env, obj);
  return s ? s->path : env.fs.bundle_path;
}

std::vector<std::string> ns_bundle_localizations(Environment& env, std::string_view bundle_path) {
  std::vector<std::string> out;
  constexpr std::string_view kSuffix = ".lproj";
  for (const std::string& n : list_folder(env, std::string(bundle_path))) {
    // "en.lproj" is recorded as "en". Only the name is tested, not whether the entry is a folder.
    if (n.size() >= kSuffix.size() && n.ends_with(kSuffix)) out.push_back(n.substr(0, n.size() - kSuffix.size()));
  }
  // Both sides lose their trailing slashes, so a caller passing the app folder with a closing "/"
  // still gets the plist's names. Those are added only when no folder gave the same name, and
  // entries that are not strings are skipped.
  if (strip_slashes(bundle_path) == strip_slashes(env.fs.bundle_path)) {
    const PlistDict* info = env.bundle.info_plist.as_dict();
    const PlistValue* v = info ? info->find("CFBundleLocalizations") : nullptr;
    if (v && v->as_array()) {
      for (const PlistValue& e : *v->as_array()) {
        if (e.as_string() && std::find(out.begin(), out.end(), *e.as_string()) == out.end()) out.push_back(*e.as_string());
      }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> ns_bundle_preferred_languages(Environment& env, std::string_view bundle_path) {
  std::vector<std::string> have = ns_bundle_localizations(env, bundle_path);
  std::vector<std::string> out;
  for (const std::string& c : {std::string("en"), std::string("English"), development_region(env), std::string("Base")}) {
    // The second search drops repeats: with region "en" that name comes up twice but is listed
    // once. For a bundle with Base, en and fr and region "fr" the result is {"en", "fr", "Base"}.
    if (std::find(have.begin(), have.end(), c) != have.end() && std::find(out.begin(), out.end(), c) == out.end()) {
      out.push_back(c);
    }
  }
  return out;
}

std::optional<std::string> ns_bundle_find_resource(Environment& env, std::string_view bundle_path,
                                                   std::string_view name, std::string_view type,
                                                   std::string_view subdirectory) {
  std::string file = file_name(name, type);
  // Only an empty name with an empty type gets here. The request then means the folder itself,
  // answered with one closing slash if the host has such a directory.
  if (file.empty()) {
    std::string folder = ns_path_join(bundle_path, subdirectory);
    std::optional<MappedPath> host = fs_host_path(env.fs, folder);
    std::error_code ec;
    if (!host || !std::filesystem::is_directory(host->host, ec)) return std::nullopt;
    return std::string(strip_slashes(folder)) + "/";
  }
  std::string root = ns_path_join(ns_path_join(bundle_path, subdirectory), file);
  // A file in the plain folder wins over a localized one. Existence is all that is tested, so a
  // resource that is itself a folder is found too.
  if (host_exists(env, root)) return root;
  // The preferred languages are the four candidates that have a localization folder; a candidate
  // without one cannot hold the file, so trying the four directly answers the same without
  // listing the bundle folder on every lookup.
  std::vector<std::string> langs = {"en", "English", development_region(env), "Base"};
  for (size_t i = 0; i < langs.size(); ++i) {
    const std::string& lang = langs[i];
    // Skips a language already tried at a lower index, as happens to index 2 when the development
    // region is "en".
    if (std::find(langs.begin(), langs.begin() + i, lang) != langs.begin() + i) continue;
    // The subdirectory goes inside the localization folder: "sub" and "a.txt" are looked for at
    // en.lproj/sub/a.txt under the bundle.
    std::string candidate = ns_path_join(ns_path_join(ns_path_join(bundle_path, lang + ".lproj"), subdirectory), file);
    if (host_exists(env, candidate)) return candidate;
  }
  if (env.options.trace) {
    std::string line = "[trace] resource not found: " + std::string(bundle_path) + "/" + std::string(subdirectory) +
                       "/" + file + "\n";
    std::fputs(line.c_str(), stderr);
  }
  return std::nullopt;
}

std::optional<std::string> ns_bundle_find_main_resource(Environment& env, std::string_view name,
                                                        std::string_view type, std::string_view subdirectory) {
  return ns_bundle_find_resource(env, env.fs.bundle_path, name, type, subdirectory);
}

GuestAddr ns_bundle_resource_url(Environment& env, GuestAddr bundle, GuestAddr name, GuestAddr type,
                                 GuestAddr subdirectory) {
  // Nil must stop here; an empty name is still let through, and together with an empty type it
  // finds the folder itself.
  if (!name) return 0;
  auto p = ns_bundle_find_resource(env, ns_bundle_path(env, bundle), ns_string_to_utf8(env, name),
                                   ns_string_to_utf8(env, type), ns_string_to_utf8(env, subdirectory));
  return p ? file_url(env, *p) : 0;
}

// The table has static storage, so the returned span stays valid for the whole run.
std::span<const HostClassDescriptor> foundation_bundle_classes() { return kBundleClasses; }

}  // namespace vh

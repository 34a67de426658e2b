#include "app/bundle.h"

#include "common/host_file.h"
#include "common/text.h"
#include "common/zip.h"
#include "cpu/guest_addr.h"
#include "macho/macho.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace vh {

namespace fs = std::filesystem;

namespace {

// Whether `path`, with every symbolic link resolved, still lies inside `folder`.
bool resolves_inside(const fs::path& folder, const fs::path& path) {
  std::error_code ec;
  fs::path root = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  fs::path target = fs::weakly_canonical(path, ec);
  if (ec) return false;
  auto [r, t] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  return r == root.end() || (std::next(r) == root.end() && r->empty());
}

}  // namespace

std::optional<fs::path> file_in_folder(const fs::path& folder, std::string_view name) {
  auto safe = zip_safe_name(name);
  if (!safe || safe->empty()) return std::nullopt;
  fs::path path = folder / fs::path(std::string(name));
  if (!resolves_inside(folder, path)) return std::nullopt;
  return path;
}

namespace {

// The name must be usable as exactly one folder inside the sandbox root.
bool is_plain_folder_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

const PlistDict& info_dict(const AppBundle& bundle) {
  static const PlistDict empty;
  const PlistDict* dict = bundle.info_plist.as_dict();
  return dict ? *dict : empty;
}

// The executable's bytes, when it is a regular file no larger than guest memory (no larger one
// can run anyway).
std::optional<std::vector<uint8_t>> read_whole_file(const fs::path& path) {
  auto read = host_read_regular_file(path, kGuestMemorySize);
  if (auto* bytes = std::get_if<std::vector<uint8_t>>(&read)) return std::move(*bytes);
  return std::nullopt;
}

// The last "<?xml " ... "</plist>" of the executable (the code signature's entitlements blob),
// when it is a dictionary that names an application identifier.
std::optional<PlistDict> embedded_entitlements(const fs::path& executable) {
  auto bytes = read_whole_file(executable);
  if (!bytes) return std::nullopt;
  std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  size_t start = data.rfind("<?xml ");
  if (start == std::string_view::npos) return std::nullopt;
  constexpr std::string_view kEnd = "</plist>";
  size_t end = data.find(kEnd, start);
  if (end == std::string_view::npos) return std::nullopt;
  PlistResult parsed = plist_parse(data.substr(start, end + kEnd.size() - start));
  const PlistDict* dict = parsed ? parsed.value.as_dict() : nullptr;
  if (!dict || !dict->contains("application-identifier")) return std::nullopt;
  return *dict;
}

}  // namespace

std::string path_text(const fs::path& path) {
  const std::string& native = path.native();
  return utf8_lossy(native);
}

std::variant<AppBundle, std::string> bundle_open(const fs::path& folder, const fs::path& sandbox_root) {
  fs::path info_path = folder / "Info.plist";
  if (!resolves_inside(folder, info_path)) return path_text(info_path) + ": outside the app folder";
  // A folder without the file is no app at all; a file that is there but cannot be read says why.
  std::error_code ec;
  if (fs::is_directory(folder, ec) && fs::symlink_status(info_path, ec).type() == fs::file_type::not_found)
    return path_text(folder) + " is not an app bundle (no Info.plist)";
  PlistResult info = plist_read_file(info_path);
  if (!info) return path_text(info_path) + ": " + info.error;
  const PlistDict* dict = info.value.as_dict();
  if (!dict) return path_text(info_path) + ": root is not a dictionary";

  const PlistValue* exe_value = dict->find("CFBundleExecutable");
  const std::string* exe_name = exe_value ? exe_value->as_string() : nullptr;
  if (!exe_name) return std::string("Info.plist has no CFBundleExecutable");
  fs::path executable = folder / fs::path(*exe_name);
  auto inside = file_in_folder(folder, *exe_name);
  if (!inside || !fs::is_regular_file(executable, ec)) return "executable missing: " + path_text(executable);

  const PlistValue* id_value = dict->find("CFBundleIdentifier");
  const std::string* id = id_value ? id_value->as_string() : nullptr;
  const std::string& sandbox_name = id ? *id : *exe_name;
  if (!is_plain_folder_name(sandbox_name))
    return "bundle identifier \"" + sandbox_name + "\" cannot name a sandbox folder";

  AppBundle bundle;
  bundle.folder = folder;
  bundle.executable = std::move(executable);
  bundle.info_plist = std::move(info.value);
  bundle.sandbox = sandbox_root / fs::path(sandbox_name);
  return bundle;
}

std::optional<std::string> bundle_info_string(const AppBundle& bundle, std::string_view key) {
  const PlistValue* value = info_dict(bundle).find(key);
  const std::string* text = value ? value->as_string() : nullptr;
  if (!text) return std::nullopt;
  return *text;
}

std::string bundle_identifier(const AppBundle& bundle) {
  return bundle_info_string(bundle, "CFBundleIdentifier").value_or("");
}

std::string bundle_folder_name(const AppBundle& bundle) {
  fs::path p = bundle.folder;
  // "Game.app/" names the folder Game.app too.
  while (p.has_relative_path() && p.filename().empty()) p = p.parent_path();
  return path_text(p.filename());
}

std::optional<PlistDict> bundle_read_entitlements(const AppBundle& bundle) {
  fs::path file = bundle.folder / "Entitlements.plist";
  if (resolves_inside(bundle.folder, file)) {
    PlistResult parsed = plist_read_file(file);
    if (parsed)
      if (const PlistDict* dict = parsed.value.as_dict()) return *dict;
  }
  return embedded_entitlements(bundle.executable);
}

std::optional<std::string> bundle_keychain_access_group(const AppBundle& bundle) {
  auto entitlements = bundle_read_entitlements(bundle);
  if (!entitlements) return std::nullopt;
  if (const PlistValue* groups = entitlements->find("keychain-access-groups"))
    if (const PlistArray* list = groups->as_array(); list && !list->empty())
      if (const std::string* first = list->front().as_string()) return *first;
  if (const PlistValue* app_id = entitlements->find("application-identifier"))
    if (const std::string* text = app_id->as_string()) return *text;
  return std::nullopt;
}

}  // namespace vh

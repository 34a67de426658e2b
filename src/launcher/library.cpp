#include "launcher/library.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "common/data_folder.h"
#include "common/host_file.h"
#include "common/text.h"
#include "macho/macho.h"

namespace vh {
namespace fs = std::filesystem;

namespace {

bool xml_char(uint32_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         (cp >= 0x10000 && cp <= 0x10FFFF);
}

std::string string_of(const fs::path& p) { return launcher_xml_safe(p.native()); }

std::string display(const fs::path& p) {
  const std::string& s = p.native();
  return utf8_lossy(s);
}

uint64_t now_seconds() {
  std::time_t t = std::time(nullptr);
  return t < 0 ? 0 : static_cast<uint64_t>(t);
}

// A name for keeping a library file aside: library.damaged-<seconds>.plist, with "-2", "-3", ...
// before the extension when that name is taken.
fs::path aside_name(const fs::path& folder) {
  std::string base = "library.damaged-" + std::to_string(now_seconds());
  fs::path candidate = folder / (base + ".plist");
  std::error_code ec;
  for (int n = 2; fs::symlink_status(candidate, ec).type() != fs::file_type::not_found; ++n)
    candidate = folder / (base + "-" + std::to_string(n) + ".plist");
  return candidate;
}

}  // namespace

std::string launcher_status_text(const AppStatus& status) {
  switch (status.kind) {
    case AppStatusKind::New: return "new";
    case AppStatusKind::Played: return "played";
    case AppStatusKind::Unsupported: return "unsupported:" + status.reason;
    case AppStatusKind::Crashed: return "crashed:" + status.reason;
    case AppStatusKind::Damaged: return "damaged";
  }
  return "new";
}

AppStatus launcher_status_read(std::string_view text) {
  if (text.starts_with("unsupported:")) return {AppStatusKind::Unsupported, std::string(text.substr(12))};
  if (text.starts_with("crashed:")) return {AppStatusKind::Crashed, std::string(text.substr(8))};
  if (text == "played") return {AppStatusKind::Played, {}};
  if (text == "damaged") return {AppStatusKind::Damaged, {}};
  return {};
}

fs::path launcher_data_dir() { return vornhaven_data_folder().value_or(fs::path(".") / "Vornhaven"); }

std::string launcher_sanitize_file_name(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    uint32_t cp = 0;
    if (!utf8_next_valid(text, i, cp)) ++i;  // a byte that is no character counts as one
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    out.push_back(keep ? static_cast<char>(c) : '_');
  }
  return out;
}

fs::path launcher_log_path(const LibraryEntry& entry, const fs::path& data_folder) {
  return data_folder / "logs" / (launcher_sanitize_file_name(entry.bundle_id) + ".log");
}

fs::path launcher_icon_path(const LibraryEntry& entry, const fs::path& data_folder) {
  return data_folder / "icons" / (launcher_sanitize_file_name(entry.bundle_id) + ".png");
}

std::string launcher_dict_string(const PlistDict& dict, std::string_view key) {
  const PlistValue* v = dict.find(key);
  const std::string* s = v ? v->as_string() : nullptr;
  return s ? *s : std::string();
}

uint64_t launcher_dict_integer(const PlistDict& dict, std::string_view key) {
  const PlistValue* v = dict.find(key);
  const PlistInteger* i = v ? v->as_integer() : nullptr;
  if (!i) return 0;
  if (i->is_unsigned) return i->as_unsigned();
  return i->as_signed() < 0 ? 0 : i->as_unsigned();
}

std::string launcher_xml_safe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    uint32_t cp = 0;
    if (!utf8_next_valid(text, i, cp)) {
      ++i;
      cp = 0xFFFD;
    } else if (xml_char(cp)) {
      out.append(text.substr(start, i - start));
      continue;
    }
    utf8_append(out, 0xFFFD);
  }
  return out;
}

bool launcher_path_storable(const fs::path& path) { return launcher_xml_safe(path.native()) == path.native(); }

PlistDict launcher_entry_dictionary(const LibraryEntry& e) {
  PlistDict d;
  d.set("path", string_of(e.path));
  d.set("name", launcher_xml_safe(e.name));
  d.set("bundle_id", launcher_xml_safe(e.bundle_id));
  d.set("version", launcher_xml_safe(e.version));
  d.set("min_os", launcher_xml_safe(e.min_os));
  d.set("icon", e.icon ? string_of(*e.icon) : std::string());
  d.set("added", PlistValue::unsigned_integer(e.added));
  d.set("last_played", PlistValue::unsigned_integer(e.last_played));
  d.set("status", launcher_xml_safe(launcher_status_text(e.status)));
  d.set("checked_with", launcher_xml_safe(e.checked_with));
  d.set("file_stamp", launcher_xml_safe(e.file_stamp));
  return d;
}

LibraryLoad launcher_load_library(const fs::path& data_folder) {
  LibraryLoad load;
  fs::path file = data_folder / "library.plist";
  std::error_code ec;
  if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) return load;

  PlistResult r = plist_read_file(file);
  std::string reason = !r ? r.error : !r.value.as_array() ? "its root is not an array" : "";
  size_t skipped = 0;
  if (reason.empty()) {
    for (const PlistValue& v : *r.value.as_array()) {
      const PlistDict* d = v.as_dict();
      if (!d) {
        ++skipped;
        continue;
      }
      LibraryEntry e;
      e.path = launcher_dict_string(*d, "path");
      e.name = launcher_dict_string(*d, "name");
      e.bundle_id = launcher_dict_string(*d, "bundle_id");
      e.version = launcher_dict_string(*d, "version");
      e.min_os = launcher_dict_string(*d, "min_os");
      if (std::string icon = launcher_dict_string(*d, "icon"); !icon.empty()) e.icon = icon;
      e.added = launcher_dict_integer(*d, "added");
      e.last_played = launcher_dict_integer(*d, "last_played");
      e.status = launcher_status_read(launcher_dict_string(*d, "status"));
      e.checked_with = launcher_dict_string(*d, "checked_with");
      e.file_stamp = launcher_dict_string(*d, "file_stamp");
      load.entries.push_back(std::move(e));
    }
    if (skipped == 0) return load;
  }

  // Keep what could not be used: renamed when nothing of it was read, copied when a part was.
  fs::path aside = aside_name(data_folder);
  if (reason.empty()) {
    fs::copy_file(file, aside, ec);
    std::string n = std::to_string(skipped);
    reason = n + (skipped == 1 ? " element is" : " elements are") + " not a dictionary";
  } else {
    load.entries.clear();
    fs::rename(file, aside, ec);
  }
  if (ec) {
    load.save_blocked = true;
    load.notice = "the library file could not be read (" + reason + "); " + std::string(kLibraryBlockedText) +
                  ", so changes are not saved";
  } else {
    load.notice = "the library file could not be read (" + reason + "); it was kept as " + display(aside.filename());
  }
  return load;
}

std::optional<std::string> launcher_write_file_atomic(const fs::path& path, std::string_view bytes) {
  errno = 0;
  if (!host_replace_file(path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())))
    return display(path) + ": " + std::strerror(errno ? errno : EIO);
  // The rename itself reaches the disk with the folder.
  fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return std::nullopt;
}

std::optional<std::string> launcher_save_library(const fs::path& data_folder, const std::vector<LibraryEntry>& entries) {
  std::error_code ec;
  fs::create_directories(data_folder, ec);
  if (ec) return display(data_folder) + ": " + ec.message();
  PlistArray array;
  array.reserve(entries.size());
  for (const LibraryEntry& e : entries) array.push_back(launcher_entry_dictionary(e));
  PlistWriteResult xml = plist_write_xml(PlistValue(std::move(array)));
  if (!xml) return xml.error;
  return launcher_write_file_atomic(data_folder / "library.plist",
                                    std::string_view(reinterpret_cast<const char*>(xml.bytes.data()), xml.bytes.size()));
}

}  // namespace vh

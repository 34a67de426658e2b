#include "runtime/core/fs.h"

#include "app/bundle.h"
#include "common/host_file.h"
#include "common/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <system_error>

namespace vh {
namespace fsys = std::filesystem;

namespace {

// Host symbolic links followed while mapping one path before it counts as a loop.
constexpr int kMaxHostLinks = 40;

bool starts_with_dir(std::string_view path, std::string_view dir) {
  return path.size() > dir.size() && path.starts_with(dir) && path[dir.size()] == '/';
}

// The part of a link path before its last "/" (empty when there is none or it is the first).
std::string_view folder_part(std::string_view link) {
  size_t slash = link.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : link.substr(0, slash);
}

std::string_view name_part(std::string_view link) {
  size_t slash = link.rfind('/');
  return slash == std::string_view::npos ? link : link.substr(slash + 1);
}

void strip_trailing_slashes(std::string& s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
}

}  // namespace

// The "symlinks" file is a journal: each link made appends "link<TAB>destination", each link
// removed appends the link path alone (link paths hold no tab), and the later line wins. A last
// line without its line feed is what an interrupted append left and counts for nothing.
FsLinkJournal fs_parse_link_journal(std::string_view text) {
  FsLinkJournal journal;
  while (!text.empty()) {
    size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      journal.compact = false;
      break;
    }
    std::string_view line = text.substr(0, end);
    text = text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    size_t tab = line.find('\t');
    size_t before = journal.table.size();
    if (tab == std::string_view::npos) {
      journal.table.erase(std::string(line));
      journal.compact = false;
      continue;
    }
    journal.table.insert_or_assign(std::string(line.substr(0, tab)), std::string(line.substr(tab + 1)));
    if (journal.table.size() == before) journal.compact = false;  // a line overridden
  }
  return journal;
}

std::string fs_link_journal_text(const std::map<std::string, std::string>& table) {
  std::string text;
  for (const auto& [link, dest] : table) text += link + '\t' + dest + '\n';
  return text;
}

namespace {

// The whole file, or nothing when it is missing, not a regular file, unreasonably large or cannot
// be read.
std::optional<std::string> read_whole_file(const fsys::path& file) {
  std::optional<std::vector<uint8_t>> bytes = host_read_own_file(file);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// Rewrites the "symlinks" file whole (host_replace_file), one line per link, so a failed write
// leaves the previous file whole.
bool rewrite_symlinks(const GuestFileSystem& fs) {
  std::string text = fs_link_journal_text(fs.symlinks);
  return host_replace_file(fs.symlinks_file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The table of the journal; one that holds removals, overridden lines or an interrupted last
// line is compacted into one line per link at once, so appends always start on a line of their
// own. A file that is no UTF-8 text holds no links and is emptied likewise.
std::map<std::string, std::string> load_symlinks(const GuestFileSystem& fs) {
  auto text = read_whole_file(fs.symlinks_file);
  if (!text) return {};
  FsLinkJournal journal;
  if (utf8_is_valid(*text)) journal = fs_parse_link_journal(*text);
  else journal.compact = false;
  if (!journal.compact) {
    GuestFileSystem settled;
    settled.symlinks_file = fs.symlinks_file;
    settled.symlinks = journal.table;
    rewrite_symlinks(settled);
  }
  return std::move(journal.table);
}

// Appends one journal line, so the change is in the file when the call returns and outlasts the
// process however it ends. It is not synced to the device (the phone's own symlink does not wait
// for that either, and a sync per link costs milliseconds on a busy disk). An append that fails
// part way is cut off again (a later line must not continue it) and the file is rewritten whole
// from the table instead; failures are ignored beyond that: the table in memory stays
// authoritative until the process ends.
void journal_symlink(const GuestFileSystem& fs, const std::string& line) {
  int fd = ::open(fs.symlinks_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  struct stat st;
  bool ok = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const bool opened = ok;
  ok = ok && host_write_all(fd, reinterpret_cast<const uint8_t*>(line.data()), line.size());
  if (opened && !ok) (void)::ftruncate(fd, st.st_size);
  if (fd >= 0) ok = ::close(fd) == 0 && ok;
  if (!ok) rewrite_symlinks(fs);
}

// The non-empty pieces of a text split at "/".
std::vector<std::string> split_slashes(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i <= s.size()) {
    size_t j = s.find('/', i);
    if (j == std::string_view::npos) j = s.size();
    if (j > i) out.emplace_back(s.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// The pieces of a mapped path's rest; nothing when one is not a plain host file name ("." and
// ".." would move, a NUL would cut the host path short).
std::optional<std::vector<std::string>> plain_pieces(std::string_view rest) {
  std::vector<std::string> pieces = split_slashes(rest);
  for (const auto& piece : pieces)
    if (piece == "." || piece == ".." || piece.find('\0') != std::string::npos) return std::nullopt;
  return pieces;
}

// Walks `pieces` beneath `root` the way the host would, but without ever leaving it: host
// symbolic links are read and followed by hand, a relative one or ".." that climbs above the
// root, or an absolute one that points outside the root's real location, makes the path
// unmappable. Once a piece does not exist there is nothing left to follow and the rest is taken
// by name. The result holds no symbolic link and no ".." below the root.
std::optional<fsys::path> resolve_beneath(const fsys::path& root, const std::vector<std::string>& pieces) {
  std::deque<std::string> todo(pieces.begin(), pieces.end());
  std::vector<std::string> done;
  fsys::path here = root;  // root joined with `done`
  bool missing = false;
  int links = 0;
  auto rebuild = [&] {
    here = root;
    for (const auto& d : done) here /= d;
  };
  while (!todo.empty()) {
    std::string piece = std::move(todo.front());
    todo.pop_front();
    if (piece.empty() || piece == ".") continue;
    if (piece == "..") {
      if (done.empty()) return std::nullopt;
      done.pop_back();
      rebuild();
      missing = false;  // what follows may exist again and is checked afresh
      continue;
    }
    fsys::path next = here / piece;
    struct stat st;
    if (!missing && ::lstat(next.c_str(), &st) != 0) {
      if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
      missing = true;
    }
    if (missing || !S_ISLNK(st.st_mode)) {
      done.push_back(std::move(piece));
      here = std::move(next);
      continue;
    }
    if (++links > kMaxHostLinks) return std::nullopt;
    std::string target(PATH_MAX, '\0');
    ssize_t n = ::readlink(next.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) return std::nullopt;
    target.resize(static_cast<size_t>(n));
    if (target.starts_with('/')) {
      char* real = ::realpath(root.c_str(), nullptr);
      if (!real) return std::nullopt;
      std::string real_root = real;
      std::free(real);
      if (target != real_root && !starts_with_dir(target, real_root) && real_root != "/") return std::nullopt;
      target.erase(0, real_root == "/" ? 1 : real_root.size());
      done.clear();
    }
    std::vector<std::string> more = split_slashes(target);
    todo.insert(todo.begin(), more.begin(), more.end());
    rebuild();
  }
  return here;
}

bool storable_text(std::string_view key, std::string_view destination) {
  auto bad_line = [](std::string_view s) {
    return s.find('\n') != std::string_view::npos || s.ends_with('\r') || !utf8_is_valid(s);
  };
  return key.find('\t') == std::string_view::npos && !bad_line(key) && !bad_line(destination);
}

// Whether two host paths name one folder as written (a trailing "/" aside).
bool same_folder(const fsys::path& a, const fsys::path& b) {
  std::string_view x = a.native(), y = b.native();
  while (x.size() > 1 && x.ends_with('/')) x.remove_suffix(1);
  while (y.size() > 1 && y.ends_with('/')) y.remove_suffix(1);
  return x == y;
}

}  // namespace

bool fs_is_own_file_name(std::string_view name) {
  for (std::string_view own : kFsOwnFiles)
    if (name == own || host_is_temporary_of(name, own)) return true;
  return false;
}

bool fs_is_home(const GuestFileSystem& fs, std::string_view dir_path) {
  std::string d = fs_resolve_symlinks(fs, fs_normalize_path(fs, dir_path));
  strip_trailing_slashes(d);
  return d == fs.home_path;
}

void fs_remove_stale_temporaries(const GuestFileSystem& fs) {
  for (std::string_view own : kFsOwnFiles) host_remove_stale_temporaries(fs.sandbox_folder, own);
  // The preferences domains are rewritten whole as well, one "<domain>.plist" each.
  host_remove_stale_temporaries(fs.sandbox_folder / "Library" / "Preferences", ".plist");
}

GuestFileSystem fs_new(const fsys::path& app_folder, const fsys::path& sandbox_folder,
                       std::string_view app_folder_name, std::string_view executable_name) {
  GuestFileSystem fs;
  fs.home_path = "/var/mobile/Applications/" + std::string(kFsContainerId);
  fs.bundle_path = fs.home_path + "/" + std::string(app_folder_name);
  for (const char* sub : {"Documents", "Library/Caches", "Library/Preferences", "tmp"}) {
    std::error_code ec;
    fsys::create_directories(sandbox_folder / sub, ec);
  }
  fs.symlinks_file = sandbox_folder / "symlinks";
  fs.symlinks = load_symlinks(fs);
  fs.app_folder = app_folder;
  fs.sandbox_folder = sandbox_folder;
  fs.system_frameworks_folder = fs_system_frameworks_folder(sandbox_folder);
  fs_remove_stale_temporaries(fs);
  fs.executable_name = executable_name;
  fs.current_dir = "/";
  return fs;
}

fsys::path fs_system_frameworks_folder(const fsys::path& sandbox_folder) {
  const fsys::path sandboxes = sandbox_folder.parent_path();
  if (sandbox_folder.filename().empty() || sandboxes.filename() != "sandbox" || sandboxes.parent_path().empty() ||
      sandboxes.parent_path() == sandboxes.root_path())
    return {};
  return sandboxes.parent_path() / "system" / "Frameworks";
}

GuestFileSystem fs_new(const AppBundle& bundle) {
  return fs_new(bundle.folder, bundle.sandbox, bundle_folder_name(bundle),
                bundle_info_string(bundle, "CFBundleExecutable").value_or(""));
}

std::string fs_normalize_path(const GuestFileSystem& fs, std::string_view path) {
  std::string full;
  if (path.starts_with('/')) {
    full = path;
  } else {
    full = fs.current_dir;
    strip_trailing_slashes(full);
    full += '/';
    full += path;
  }
  std::vector<std::string_view> kept;
  std::string_view rest = full;
  while (true) {
    size_t sep = rest.find_first_of("/\\");
    std::string_view piece = rest.substr(0, sep);
    if (piece == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (!piece.empty() && piece != ".") {
      kept.push_back(piece);
    }
    if (sep == std::string_view::npos) break;
    rest.remove_prefix(sep + 1);
  }
  if (kept.empty()) return "/";
  std::string out;
  for (auto piece : kept) {
    out += '/';
    out += piece;
  }
  return out;
}

// The link that applies is the first in the table's order that is the path or one of its folders:
// of those, the shortest, so the path's own prefixes are looked up from the shortest on.
std::string fs_resolve_symlinks(const GuestFileSystem& fs, std::string_view path) {
  std::string current(path);
  for (int pass = 0; pass < kFsMaxLinkSubstitutions && !fs.symlinks.empty(); ++pass) {
    auto match = fs.symlinks.end();
    for (size_t end = current.find('/', 1);; end = current.find('/', end + 1)) {
      const std::string prefix = current.substr(0, end);
      if (auto it = fs.symlinks.find(prefix); it != fs.symlinks.end()) {
        match = it;
        break;
      }
      if (end == std::string::npos) break;
    }
    if (match == fs.symlinks.end()) break;
    const auto& [link, dest] = *match;
    std::string target = dest.starts_with('/') ? dest : std::string(folder_part(link)) + "/" + dest;
    target += std::string_view(current).substr(link.size());
    current = fs_normalize_path(fs, target);
  }
  return current;
}

std::string fs_normalize_link_path(const GuestFileSystem& fs, std::string_view path) {
  std::string n = fs_normalize_path(fs, path);
  if (n == "/") return n;
  std::string_view folder = folder_part(n);
  std::string resolved = fs_resolve_symlinks(fs, folder.empty() ? "/" : folder);
  strip_trailing_slashes(resolved);
  return resolved + "/" + std::string(name_part(n));
}

std::optional<MappedPath> fs_map_to_host(const GuestFileSystem& fs, std::string_view path) {
  const fsys::path* root;
  std::string_view rest;
  bool writable;
  if (path == fs.bundle_path || starts_with_dir(path, fs.bundle_path)) {
    root = &fs.app_folder, rest = path.substr(fs.bundle_path.size()), writable = false;
  } else if (path == fs.home_path || starts_with_dir(path, fs.home_path)) {
    root = &fs.sandbox_folder, rest = path.substr(fs.home_path.size()), writable = true;
  } else if (!fs.system_frameworks_folder.empty() &&
             (path == kFsSystemFrameworksPath || starts_with_dir(path, kFsSystemFrameworksPath))) {
    root = &fs.system_frameworks_folder, rest = path.substr(kFsSystemFrameworksPath.size()), writable = false;
  } else {
    return std::nullopt;
  }
  auto pieces = plain_pieces(rest);
  if (!pieces) return std::nullopt;
  auto host = resolve_beneath(*root, *pieces);
  if (!host) return std::nullopt;
  // The emulator's own files beside the home's folders do not exist for the guest.
  if (writable && same_folder(host->parent_path(), fs.sandbox_folder) && fs_is_own_file_name(host->filename().native()))
    return std::nullopt;
  return MappedPath{std::move(*host), writable};
}

std::optional<MappedPath> fs_host_path(const GuestFileSystem& fs, std::string_view path) {
  if (path.empty()) return std::nullopt;
  return fs_map_to_host(fs, fs_resolve_symlinks(fs, fs_normalize_path(fs, path)));
}

bool fs_is_dir(const GuestFileSystem& fs, std::string_view path) {
  if (path.empty()) return false;
  std::string p = fs_resolve_symlinks(fs, fs_normalize_path(fs, path));
  if (p == "/" || starts_with_dir(fs.home_path, p) || starts_with_dir(fs.bundle_path, p)) return true;
  if (!fs.system_frameworks_folder.empty() && starts_with_dir(kFsSystemFrameworksPath, p)) return true;
  auto mapped = fs_map_to_host(fs, p);
  std::error_code ec;
  return mapped && fsys::is_directory(mapped->host, ec);
}

bool fs_symlink_text_storable(const GuestFileSystem& fs, std::string_view link_path,
                              std::string_view destination) {
  return storable_text(fs_normalize_link_path(fs, link_path), destination);
}

bool fs_create_symlink(GuestFileSystem& fs, std::string_view link_path, std::string_view destination) {
  std::string key = fs_normalize_link_path(fs, link_path);
  if (!storable_text(key, destination) || fs.symlinks.contains(key)) return false;
  auto mapped = fs_map_to_host(fs, key);
  if (!mapped || !mapped->writable) return false;
  std::error_code ec;
  if (fsys::exists(fsys::symlink_status(mapped->host, ec))) return false;
  journal_symlink(fs, key + '\t' + std::string(destination) + '\n');
  fs.symlinks.emplace(std::move(key), std::string(destination));
  return true;
}

bool fs_remove_symlink(GuestFileSystem& fs, std::string_view link_path) {
  std::string key = fs_normalize_link_path(fs, link_path);
  if (fs.symlinks.erase(key) == 0) return false;
  journal_symlink(fs, key + '\n');
  return true;
}

std::optional<std::string> fs_read_link(const GuestFileSystem& fs, std::string_view link_path) {
  auto it = fs.symlinks.find(fs_normalize_link_path(fs, link_path));
  if (it == fs.symlinks.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> fs_symlink_names_in_dir(const GuestFileSystem& fs, std::string_view dir_path) {
  std::string d = fs_resolve_symlinks(fs, fs_normalize_path(fs, dir_path));
  strip_trailing_slashes(d);
  std::vector<std::string> names;
  for (const auto& [link, dest] : fs.symlinks) {
    if (link.rfind('/') != std::string::npos && folder_part(link) == d) names.emplace_back(name_part(link));
  }
  return names;
}

}  // namespace vh

#include "app/app.h"

#include "common/host_file.h"
#include "common/zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

namespace vh {

namespace fs = std::filesystem;

namespace {

AppInputError io_error(const std::string& text) { return {AppInputError::Kind::Io, text}; }
AppInputError message(std::string text) { return {AppInputError::Kind::Message, std::move(text)}; }

bool is_folder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// The path's last component, ignoring trailing separators ("Game.app/" is Game.app).
fs::path last_component(fs::path p) {
  while (p.has_relative_path() && p.filename().empty()) p = p.parent_path();
  return p.filename();
}

bool is_utf8(const std::string& s) {
  return path_text(fs::path(s)) == s;
}

std::string ascii_lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The stem names one folder of the work folder, beside the sandbox root.
bool is_usable_stem(const std::string& stem) {
  if (stem.empty() || stem == "." || stem == ".." || stem == "sandbox") return false;
  return stem.find_first_of("/\\") == std::string::npos;
}

// Creates the folders of `relative` below `root`, one component at a time, refusing to pass
// through anything that is not a real folder (a symbolic link above all).
std::optional<AppInputError> make_folders(const fs::path& root, const fs::path& relative) {
  fs::path at = root;
  for (const fs::path& part : relative) {
    if (part.empty()) continue;
    at /= part;
    if (::mkdir(at.c_str(), 0755) == 0) continue;
    int err = errno;
    struct stat st;
    if (err == EEXIST && ::lstat(at.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    if (err == EEXIST) return io_error(path_text(at) + ": " + std::strerror(ENOTDIR));
    return io_error(path_text(at) + ": " + std::strerror(err));
  }
  return std::nullopt;
}

// Writes one entry's data into a file as it is decompressed, never through a symbolic link.
std::optional<AppInputError> write_entry(const ZipArchive& archive, const ZipEntry& entry, const fs::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return io_error(path_text(path) + ": " + std::strerror(errno));
  int write_error = 0;
  std::optional<ZipError> read_error = archive.read_to(entry, [&](std::span<const uint8_t> piece) {
    for (size_t done = 0; done < piece.size();) {
      ssize_t n = ::write(fd, piece.data() + done, piece.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        write_error = n < 0 ? errno : EIO;
        return false;
      }
      done += static_cast<size_t>(n);
    }
    return true;
  });
  if (::close(fd) != 0 && !write_error) write_error = errno;
  if (write_error) return io_error(path_text(path) + ": " + std::strerror(write_error));
  if (read_error) {
    auto kind = read_error->kind == ZipErrorKind::Io ? AppInputError::Kind::Io : AppInputError::Kind::Zip;
    return AppInputError{kind, read_error->text};
  }
  return std::nullopt;
}

// Bounds on what an archive may unpack to, so that a small hostile .ipa can neither fill the disk
// nor the memory: an entry at most 1 GiB and at most 1000 times its compressed size (beyond what
// deflate reaches on real data), the whole archive at most 4 GiB. The sizes are the declared
// ones; the reader refuses data that inflates beyond them.
constexpr uint64_t kMaxEntryBytes = uint64_t(1) << 30;
constexpr uint64_t kMaxEntryRatio = 1000;
constexpr uint64_t kMaxArchiveBytes = uint64_t(4) << 30;

std::optional<AppInputError> check_unpacked_sizes(const ZipArchive& archive) {
  uint64_t total = 0;
  for (const ZipEntry& entry : archive.entries()) {
    if (entry.is_directory()) continue;
    const uint64_t limit = std::min(kMaxEntryBytes, kMaxEntryRatio * std::max<uint64_t>(entry.compressed_size, 1));
    if (entry.uncompressed_size > limit)
      return io_error(entry.name + ": unpacks to " + std::to_string(entry.uncompressed_size) + " bytes from " +
                      std::to_string(entry.compressed_size) + ", more than an app's file may");
    total += entry.uncompressed_size;
    if (total > kMaxArchiveBytes)
      return io_error("the archive unpacks to more than " + std::to_string(kMaxArchiveBytes) + " bytes");
  }
  return std::nullopt;
}

// Writes every entry of the archive below `root`. Entry names are made safe first; a symbolic
// link entry becomes an ordinary file holding its target, so nothing unpacked points elsewhere.
std::optional<AppInputError> unpack_into(const ZipArchive& archive, const fs::path& root) {
  if (auto e = check_unpacked_sizes(archive)) return e;
  for (const ZipEntry& entry : archive.entries()) {
    auto safe = zip_safe_name(entry.name);
    if (!safe) return message("bad zip path");
    fs::path relative(*safe);
    if (entry.is_directory()) {
      if (auto e = make_folders(root, relative)) return e;
      continue;
    }
    if (safe->empty()) return message("bad zip path");  // a file cannot be the destination itself
    if (auto e = make_folders(root, relative.parent_path())) return e;
    if (auto e = write_entry(archive, entry, root / relative)) return e;
  }
  return std::nullopt;
}

// Moves what was unpacked at `from` to `to`. A missing target takes the whole tree in one
// rename; an existing real folder takes the children one by one (at the top, Payload last);
// a file replaces a file. Existing symbolic links are never followed: one in the way of a folder
// is a conflict, and a file replaces the link itself.
std::optional<AppInputError> move_into(const fs::path& from, const fs::path& to, bool payload_last) {
  std::error_code ec;
  fs::file_status target = fs::symlink_status(to, ec);
  bool from_folder = fs::is_directory(fs::symlink_status(from, ec));
  if (!fs::exists(target) || (!from_folder && !fs::is_directory(target))) {
    fs::rename(from, to, ec);
    if (ec) return io_error(path_text(to) + ": " + ec.message());
    return std::nullopt;
  }
  if (!from_folder || !fs::is_directory(target))
    return io_error(path_text(to) + ": " + std::strerror(EEXIST));
  std::vector<fs::path> children;
  for (fs::directory_iterator it(from, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    children.push_back(it->path().filename());
  if (ec) return io_error(path_text(from) + ": " + ec.message());
  if (payload_last)
    std::stable_partition(children.begin(), children.end(), [](const fs::path& c) { return c != "Payload"; });
  for (const fs::path& child : children)
    if (auto e = move_into(from / child, to / child, false)) return e;
  return std::nullopt;
}

// The file beside the Payload folder that says which archive it was unpacked from: written once
// the unpacking is complete, so a folder without it (or with another archive's) is unpacked again.
constexpr const char* kSourceFile = ".vornhaven-unpacked";

// What an unpacking is reused for: the archive's size and modification time, and a digest of its
// central directory (every entry's name, method, flags, CRC-32, sizes, offset and attributes), so
// that a replaced archive is noticed even when its size and time come out the same.
constexpr uint64_t kDigestStart = 0xcbf29ce484222325ull;  // FNV-1a

void digest_mix(uint64_t& digest, const void* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    digest ^= static_cast<const uint8_t*>(data)[i];
    digest *= 0x100000001b3ull;
  }
}

std::string source_stamp(const struct stat& st, const ZipArchive& archive) {
  uint64_t digest = kDigestStart;
  auto mix = [&](const void* data, size_t size) { digest_mix(digest, data, size); };
  for (const ZipEntry& e : archive.entries()) {
    uint64_t n = e.name.size();
    mix(&n, sizeof n);
    mix(e.name.data(), e.name.size());
    uint64_t fields[] = {e.method, e.flags, e.crc32, e.compressed_size, e.uncompressed_size, e.local_header_offset,
                         e.made_by, e.external_attributes};
    mix(fields, sizeof fields);
  }
  char text[160];
  std::snprintf(text, sizeof text, "size %llu\nmodified %lld.%09ld\nentries %zu\ndirectory %016llx\n",
                static_cast<unsigned long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
                static_cast<long>(st.st_mtim.tv_nsec), archive.entries().size(),
                static_cast<unsigned long long>(digest));
  return text;
}

bool same_source(const fs::path& destination, const std::string& stamp) {
  auto bytes = host_read_own_file(destination / kSourceFile);
  return bytes && std::string(bytes->begin(), bytes->end()) == stamp;
}

// Unpacks the .ipa into a fresh folder beside `destination` and moves it into place only when
// every entry was written, so a failed unpacking never leaves a Payload folder to be reused.
// What fails to unpack is removed with the fresh folder; nothing outside it is ever deleted. An
// earlier unpacking's Payload folder (of another archive, or unfinished) goes first, so that none
// of its files outlives it; the source file is written last.
std::optional<AppInputError> unpack(const ZipArchive& archive, const fs::path& destination, const std::string& stamp) {
  std::error_code ec;
  fs::path work = destination.parent_path();
  if (!work.empty()) {
    fs::create_directories(work, ec);
    if (ec) return io_error(path_text(work) + ": " + ec.message());
  }
  std::string pattern = (work / ("." + destination.filename().native() + ".unpacking-XXXXXX")).native();
  if (!::mkdtemp(pattern.data())) return io_error(path_text(pattern) + ": " + std::strerror(errno));
  struct RemoveWhenDone {
    fs::path path;
    ~RemoveWhenDone() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } temp{pattern};

  if (auto e = unpack_into(archive, temp.path)) return e;
  ::chmod(temp.path.c_str(), 0755);  // mkdtemp made it private to the user
  ::unlink((destination / kSourceFile).c_str());
  fs::path old_payload = destination / "Payload";
  if (fs::is_directory(fs::symlink_status(old_payload, ec))) {  // a link in its place is never followed
    fs::remove_all(old_payload, ec);
    if (ec) return io_error(path_text(old_payload) + ": " + ec.message());
  }
  if (auto e = move_into(temp.path, destination, true)) {
    // Another start may have finished the same unpacking meanwhile.
    if (is_folder(destination / "Payload") && same_source(destination, stamp)) return std::nullopt;
    return e;
  }
  // Without the source file the next start unpacks again, which costs time but nothing else.
  host_replace_file(destination / kSourceFile, std::span(reinterpret_cast<const uint8_t*>(stamp.data()), stamp.size()));
  return std::nullopt;
}

AppInputError unsupported(const fs::path& input) {
  return message("unsupported input " + path_text(input) + " (expected .ipa or .app)");
}

}  // namespace

std::string AppInputError::display() const {
  switch (kind) {
    case Kind::Io: return "io: " + text;
    case Kind::Zip: return "zip: " + text;
    case Kind::Message: break;
  }
  return text;
}

std::string app_input_stamp(const fs::path& input) {
  struct stat st = {};
  if (::stat(input.c_str(), &st) != 0) return {};
  if (!S_ISDIR(st.st_mode)) {
    auto opened = ZipArchive::open(input);
    if (!opened) return {};
    return source_stamp(st, *opened.archive);
  }
  // An app folder changes through the files in it: the executable and Info.plist sit at its top.
  // Each entry's name, size and time, in name order, go into one digest.
  std::vector<std::string> lines;
  std::error_code ec;
  for (fs::directory_iterator it(input, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    struct stat child = {};
    if (::lstat(it->path().c_str(), &child) != 0) continue;
    char text[96];
    std::snprintf(text, sizeof text, "/%llu/%lld.%09ld", static_cast<unsigned long long>(child.st_size),
                  static_cast<long long>(child.st_mtim.tv_sec), static_cast<long>(child.st_mtim.tv_nsec));
    lines.push_back(it->path().filename().native() + text);
  }
  std::sort(lines.begin(), lines.end());
  uint64_t digest = kDigestStart;
  for (const std::string& line : lines) digest_mix(digest, line.c_str(), line.size() + 1);
  char text[160];
  std::snprintf(text, sizeof text, "folder modified %lld.%09ld\nentries %zu\ndirectory %016llx\n",
                static_cast<long long>(st.st_mtim.tv_sec), static_cast<long>(st.st_mtim.tv_nsec), lines.size(),
                static_cast<unsigned long long>(digest));
  return text;
}

fs::path app_sandbox_root(const fs::path& work) { return work / "sandbox"; }

std::variant<fs::path, AppInputError> app_open_input(const fs::path& input, const fs::path& work) {
  fs::path name = last_component(input);
  std::string extension = name.extension().native();
  if (extension.size() <= 1 || !is_utf8(extension)) return unsupported(input);
  extension = ascii_lower(extension.substr(1));

  std::error_code ec;
  if (extension == "app") {
    if (is_folder(input)) return input;
    if (!fs::exists(input, ec)) return message("the folder " + path_text(input) + " does not exist");
    return message(path_text(input) + " is a file, not an app folder");
  }
  if (extension != "ipa") return unsupported(input);

  std::string stem = path_text(name.stem());
  if (!is_usable_stem(stem))
    return message("cannot unpack " + path_text(input) + ": its name \"" + stem + "\" cannot name a work folder");
  // The archive is read whenever it is named: an earlier unpacking is used only when it came from
  // this archive as it is now.
  struct stat st = {};
  if (::stat(input.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
    return message("the file " + path_text(input) + " does not exist");
  auto opened = ZipArchive::open(input);
  if (!opened) {
    auto kind = opened.error.kind == ZipErrorKind::Io ? AppInputError::Kind::Io : AppInputError::Kind::Zip;
    return AppInputError{kind, opened.error.text};
  }
  fs::path destination = work / fs::path(stem);
  fs::path payload = destination / "Payload";
  std::string stamp = source_stamp(st, *opened.archive);
  if (!is_folder(payload) || !same_source(destination, stamp)) {
    if (auto e = unpack(*opened.archive, destination, stamp)) return *e;
  }
  if (!is_folder(payload)) return message("IPA missing Payload/");

  fs::directory_iterator it(payload, ec);
  if (ec) return io_error(path_text(payload) + ": " + ec.message());
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& entry = it->path();
    if (entry.filename().extension() == ".app") return payload / entry.filename();
  }
  if (ec) return io_error(path_text(payload) + ": " + ec.message());
  return message("no .app in Payload");
}

std::optional<std::string> app_check_sandbox(const AppBundle& bundle, bool make) {
  // The sandbox name is one folder name of the host's, at most 255 bytes; the phone keeps an
  // app's data under its identifier the same way.
  constexpr size_t kMaxName = 255;
  std::string name = path_text(bundle.sandbox.filename());
  if (bundle.sandbox.filename().native().size() > kMaxName) {
    size_t characters = 0;
    for (char c : name) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return "the bundle identifier is too long (" + std::to_string(characters) + " characters)";
  }
  if (!make) return std::nullopt;
  std::error_code ec;
  fs::create_directories(bundle.sandbox, ec);
  if (ec || !is_folder(bundle.sandbox)) {
    std::string reason = ec ? ec.message() : std::strerror(ENOTDIR);
    return "cannot make the sandbox folder " + path_text(bundle.sandbox) + ": " + reason;
  }
  if (::access(bundle.sandbox.c_str(), W_OK | X_OK) != 0)
    return "cannot write in the sandbox folder " + path_text(bundle.sandbox) + ": " + std::strerror(errno);
  return std::nullopt;
}

std::variant<AppBundle, std::string> app_open_bundle(const fs::path& input, const fs::path& work) {
  auto folder = app_open_input(input, work);
  if (auto* e = std::get_if<AppInputError>(&folder)) return e->display();
  auto bundle = bundle_open(std::get<fs::path>(folder), app_sandbox_root(work));
  if (auto* text = std::get_if<std::string>(&bundle)) return *text;
  if (auto refused = app_check_sandbox(std::get<AppBundle>(bundle), false)) return *refused;
  return bundle;
}

std::string app_executable_error(const AppBundle& bundle, const MachOError& error) {
  if (error.kind == MachOError::Kind::Arm64Only) return macho_arm64_refusal(path_text(bundle.executable));
  return macho_error_display(error);
}

std::variant<LoadedApp, std::string> app_load(const fs::path& input, const fs::path& work) {
  auto bundle = app_open_bundle(input, work);
  if (auto* text = std::get_if<std::string>(&bundle)) return *text;
  AppBundle& opened = std::get<AppBundle>(bundle);
  auto image = macho_parse(opened.executable);
  if (!image) return app_executable_error(opened, image.error());
  return LoadedApp{std::move(opened), std::move(*image)};
}

}  // namespace vh

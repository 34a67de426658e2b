// The program's side of the run module: finding and loading it, and the host functions that the
// runtime calls, each passed on to the module's own.
#include "host/run_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <future>
#include <utility>
#include <variant>

#include "common/host_file.h"
#include "common/panic.h"
#include "host/start_marks.h"

namespace vh {

namespace {

// The module lies beside the program (the folder of /proc/self/exe, links resolved, as $ORIGIN).
std::optional<std::string> module_path() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return std::nullopt;
  std::string exe(buf, static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  return exe.substr(0, slash + 1) + kHostRunModuleFile;
}

void import_panic(std::string message, std::source_location where) { panic(std::move(message), where); }

struct Loaded {
  const HostRunModule* module = nullptr;
  std::string error;
};

std::atomic<const HostRunModule*> loaded_module{nullptr};

const std::string kWhat = "cannot load the window, audio and notification module ";
const std::string kFolderUnknown = kWhat + kHostRunModuleFile + ": the program's own folder is unknown";

std::string another_build(const std::string& path) { return kWhat + path + ": it belongs to another build of vornhaven"; }

Loaded load() {
  std::optional<std::string> path = module_path();
  if (!path) return {nullptr, kFolderUnknown};
  void* handle = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return {nullptr, kWhat + "(" + (why ? why : *path) + ")"};
  }
  auto entry = reinterpret_cast<HostRunModuleEntry>(dlsym(handle, kHostRunModuleEntry));
  static const HostRunImports imports{&import_panic, &panic_raised};
  const HostRunModule* module = entry ? entry(&imports) : nullptr;
  if (!module || module->version != kHostRunModuleVersion || module->size != sizeof(HostRunModule)) {
    dlclose(handle);
    return {nullptr, another_build(*path)};
  }
  // The handle stays open for the rest of the process, as a linked library would.
  loaded_module.store(module, std::memory_order_release);
  host_start_mark(HostStartStep::module_loaded);
  return {module, {}};
}

const Loaded& loaded() {
  static const Loaded once = load();
  return once;
}

}  // namespace

std::optional<std::string> host_run_check() {
  if (host_run_loaded()) return std::nullopt;
  std::optional<std::string> path = module_path();
  if (!path) return kFolderUnknown;
  // The module is some hundreds of KiB; a file far larger than that is not it.
  auto read = host_read_regular_file(*path, uint64_t(64) << 20);
  if (const std::string* why = std::get_if<std::string>(&read)) return kWhat + "(" + *path + ": " + *why + ")";
  const std::vector<uint8_t>& bytes = std::get<std::vector<uint8_t>>(read);
  // The mark lies 4-byte aligned in the module's data. Its text alone stands in the program too,
  // so the version and size after it are compared as numbers.
  const std::string_view file(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::string_view text(kHostRunModuleMark.text, sizeof(kHostRunModuleMark.text));
  for (size_t at = file.find(text); at != std::string_view::npos; at = file.find(text, at + 1)) {
    if (at % alignof(HostRunModuleMark) || file.size() - at < sizeof(HostRunModuleMark)) continue;
    HostRunModuleMark mark;
    std::memcpy(&mark, file.data() + at, sizeof(mark));
    if (mark.version == kHostRunModuleMark.version && mark.size == kHostRunModuleMark.size) return std::nullopt;
  }
  return another_build(*path);
}

const HostRunModule& host_run() {
  if (const HostRunModule* m = loaded_module.load(std::memory_order_acquire)) [[likely]]
    return *m;
  const Loaded& l = loaded();
  if (!l.module) panic(l.error);
  return *l.module;
}

bool host_run_loaded() { return loaded_module.load(std::memory_order_acquire) != nullptr; }

namespace {

// The preparation host_start_preparing_display started; the window's opening waits for its end.
std::future<void>& display_preparation() {
  static std::future<void> f;
  return f;
}

}  // namespace

void host_start_preparing_display() {
  std::future<void>& f = display_preparation();
  if (f.valid()) return;
  host_keep_general_rasterizer();  // before the other thread exists
  // A module that does not load is reported where the program first needs it, as without this.
  f = std::async(std::launch::async, [] {
    if (const HostRunModule* m = loaded().module) {
      m->host_prepare_display();
      host_start_mark(HostStartStep::display_ready);
    }
  });
}

void host_finish_preparing_display() {
  if (std::future<void>& f = display_preparation(); f.valid()) f.wait();
}

HostWindowOpen host_open_window(std::string title, uint32_t width, uint32_t height, bool full_size) {
  host_start_mark(HostStartStep::window_asked);
  if (std::future<void>& f = display_preparation(); f.valid()) f.wait();
  HostWindowOpen opened = host_run().host_open_window(std::move(title), width, height, full_size);
  if (opened.window) host_start_mark(HostStartStep::window_open);
  return opened;
}

namespace {
std::atomic<bool> presented{false};  // the first frame was presented
}  // namespace

void host_present(HostWindow& w) {
  host_run().host_present(w);
  if (!presented.load(std::memory_order_relaxed)) [[unlikely]] {
    presented.store(true, std::memory_order_relaxed);
    host_start_mark(HostStartStep::first_frame);
    host_start_report();
  }
}

void host_resize_window(HostWindow& w, uint32_t width, uint32_t height) {
  host_run().host_resize_window(w, width, height);
}

void host_set_window_title(HostWindow& w, std::string_view title) { host_run().host_set_window_title(w, title); }

std::optional<std::string> host_set_window_icon(HostWindow& w, std::span<const uint8_t> rgba, uint32_t width,
                                                uint32_t height) {
  return host_run().host_set_window_icon(w, rgba, width, height);
}

HostDrawableSize host_drawable_size(const HostWindow& w) { return host_run().host_drawable_size(w); }

bool host_window_takes_row_copies(HostWindow& w) { return host_run().host_window_takes_row_copies(w); }
bool host_window_keeps_frame(HostWindow& w) { return host_run().host_window_keeps_frame(w); }

bool host_store_window_order_renderbuffer(HostWindow& w, int32_t width, int32_t height, uint32_t* texture) {
  return host_run().host_store_window_order_renderbuffer(w, width, height, texture);
}

std::vector<uint8_t> host_read_pixels(HostWindow& w) { return host_run().host_read_pixels(w); }

bool host_take_redraw_request(HostWindow& w) { return host_run().host_take_redraw_request(w); }

std::vector<HostEvent> host_poll_events(HostWindow& w) { return host_run().host_poll_events(w); }

void host_show_notification(std::string_view app_name, std::string_view title, std::string_view body,
                            std::optional<std::string_view> image_path) {
  host_run().host_show_notification(app_name, title, body, image_path);
}

HostAudioDevice host_audio_device_open(void (*fill)(void* user, uint8_t* bytes, int length), void* user) {
  return host_run().host_audio_device_open(fill, user);
}

void host_audio_device_start(uint32_t id) { host_run().host_audio_device_start(id); }

void host_audio_device_close(uint32_t id) { host_run().host_audio_device_close(id); }

}  // namespace vh

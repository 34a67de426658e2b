// The run module: the window, its GL context and input, the audio device and the desktop
// notifications live in libvornhaven_run.so beside the program, which alone links the window
// system's, the audio device's and the notification service's libraries. `info`, `check` and
// help never load it, so they start without those libraries; `run` checks that it is there before
// it builds the process, and the host functions of window.h, notification.h and audio.h reach it
// through the table below (the first such call loads it).
#pragma once
#include <cstdint>
#include <optional>
#include <source_location>
#include <string>

#include "host/notification.h"
#include "host/window.h"

namespace vh {

// The audio device the module opened: its id (0 when none opened) and the format it plays.
struct HostAudioDevice {
  uint32_t id = 0;
  uint32_t rate = 44100;
  int channels = 2;
  uint32_t buffer_frames = 0;
};

// Opens the default output device (or the dummy driver's) paused, for interleaved 32-bit floats
// that `fill` writes on the device's thread: fill(user, bytes, length in bytes).
HostAudioDevice host_audio_device_open(void (*fill)(void* user, uint8_t* bytes, int length), void* user);
void host_audio_device_start(uint32_t id);
void host_audio_device_close(uint32_t id);

// The module's functions, one entry per host function the program calls.
#define VH_HOST_RUN_FUNCTIONS(X)             \
  X(host_open_window)                        \
  X(host_present)                            \
  X(host_resize_window)                      \
  X(host_set_window_title)                   \
  X(host_set_window_icon)                    \
  X(host_drawable_size)                      \
  X(host_window_takes_row_copies)            \
  X(host_window_keeps_frame)                 \
  X(host_prepare_display)                    \
  X(host_store_window_order_renderbuffer)    \
  X(host_read_pixels)                        \
  X(host_take_redraw_request)                \
  X(host_poll_events)                        \
  X(host_show_notification)                  \
  X(host_audio_device_open)                  \
  X(host_audio_device_start)                 \
  X(host_audio_device_close)

// Bumped whenever the table or a type it passes changes, so that a module left from another
// build is refused instead of called.
inline constexpr uint32_t kHostRunModuleVersion = 2;

struct HostRunModule {
  uint32_t version = 0;
  uint32_t size = 0;
#define VH_HOST_RUN_SLOT(name) decltype(&::vh::name) name = nullptr;
  VH_HOST_RUN_FUNCTIONS(VH_HOST_RUN_SLOT)
#undef VH_HOST_RUN_SLOT
};

// What the module takes from the program: its one fatal path, so that a panic raised in the
// module is reported by the program's hook and counted by the program's panic_raised.
struct HostRunImports {
  void (*panic)(std::string message, std::source_location where) = nullptr;
  bool (*panic_raised)() = nullptr;
};

// The mark the module carries in its data, so that the program can tell this build's module from
// any other file without loading it (and with it the libraries it links).
struct HostRunModuleMark {
  char text[24];
  uint32_t version;
  uint32_t size;
};
// This build's mark: a text to find it by, then the table's version and size.
inline constexpr HostRunModuleMark kHostRunModuleMark = {"vornhaven run module", kHostRunModuleVersion,
                                                         uint32_t(sizeof(HostRunModule))};

// The module's one exported symbol.
inline constexpr const char* kHostRunModuleEntry = "vornhaven_run_module";
inline constexpr const char* kHostRunModuleFile = "libvornhaven_run.so";
using HostRunModuleEntry = const HostRunModule* (*)(const HostRunImports* imports);

// Whether the program's own folder holds this build's module, read as a file and not loaded:
// nothing when it does, else the text of the "error: " line (the module missing, unreadable or
// from another build). A run checks it first and loads the module only when the app first asks
// for the window, the sound device or a notification, so that a run that needs none of them
// starts without their libraries.
std::optional<std::string> host_run_check();

// The loaded module, loading it first; a module that cannot be loaded stops the emulation.
const HostRunModule& host_run();

// Whether the module has been loaded in this process.
bool host_run_loaded();

}  // namespace vh

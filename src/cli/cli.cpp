#include "cli/cli.h"

#include "cli/emulator.h"
#include "cli/options.h"
#include "app/app.h"
#include "common/panic.h"
#include "common/text.h"
#include "runtime/uikit/device_family.h"
#include "runtime/uikit/screen.h"

#include <execinfo.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

namespace vh {

namespace {

bool backtrace_enabled() {
  const char* v = std::getenv("VORNHAVEN_BACKTRACE");
  return v && *v && std::strcmp(v, "0") != 0;
}

// A host exception that no emulation code stopped: reported like any fatal error of the
// emulation, in the crash report's form the launcher reads.
int cli_host_failure(const std::string& what) {
  std::cout.flush();
  std::fputs(("vornhaven: guest crash: " + what + "\n").c_str(), stderr);
  std::fflush(stderr);
  return 101;
}

}  // namespace

std::optional<std::string> cli_check_taps(const std::vector<ScriptedTap>& taps, bool ipad) {
  UiScreenGeometry g = ui_screen_geometry(ipad, 1);
  for (const ScriptedTap& t : taps) {
    if (cli_tap_fits_screen(t, g.portrait_width, g.portrait_height)) continue;
    auto number = [](double v) {
      std::ostringstream s;
      s << v;
      return s.str();
    };
    return "the tap at " + number(t.x) + "," + number(t.y) + " (" + number(t.seconds) + " s) lies outside the " +
           number(g.portrait_width) + " x " + number(g.portrait_height) + " point screen, upright and turned";
  }
  return std::nullopt;
}

void cli_panic_hook(const Panic& panic) {
  std::string line = panic_line(panic) + "\n";
  std::fflush(stdout);
  std::fputs(line.c_str(), stderr);
  if (backtrace_enabled()) {
    void* frames[128];
    int n = backtrace(frames, 128);
    std::fflush(stderr);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
    std::fputs("\n", stderr);
  }
  std::fflush(stderr);
}

void cli_print_info(const LoadedApp& app, std::ostream& out) {
  const AppBundle& b = app.bundle;
  const MachOImage& m = app.image;
  out << "bundle: " << path_text(b.folder) << "\n";
  out << "identifier: " << bundle_identifier(b) << "\n";
  out << "version: " << bundle_info_string(b, "CFBundleVersion").value_or("") << "\n";
  out << "minimum os: " << bundle_info_string(b, "MinimumOSVersion").value_or("") << "\n";
  out << "executable: " << path_text(b.executable) << "\n";
  out << "cpu: " << macho_cpu_type_display(m.cpu) << "\n";
  out << "entry: " << hex_text(m.entry) << "\n";
  for (const MachOSegment& s : m.segments) {
    // Padded to 16 characters, not bytes: a repaired name holds three-byte U+FFFD characters.
    std::string name = s.name;
    size_t chars = 0;
    for (char c : name) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    if (chars < 16) name.append(16 - chars, ' ');
    out << "segment " << name << " " << hex_text(s.vmaddr, 8) << " size " << hex_text(s.vmsize) << "\n";
  }
  for (const MachODylib& d : m.dylibs) out << "dylib " << d.name << "\n";
  size_t imports = 0;
  for (const MachOSymbol& s : m.symbols) imports += s.is_import() ? 1 : 0;
  out << "symbols: " << m.symbols.size() << " (" << imports << " imported), binds " << m.binds.size()
      << ", lazy binds " << m.lazy_binds.size() << "\n";
}

int cli_execute(const CliOptions& options, std::ostream& out, std::ostream& err) {
  auto fail = [&](const std::string& text) {
    out.flush();
    err << "error: " << text << "\n";
    err.flush();
    return 1;
  };
  auto loaded = app_load(options.input, options.work);
  if (auto* text = std::get_if<std::string>(&loaded)) return fail(*text);
  LoadedApp& app = std::get<LoadedApp>(loaded);
  if (options.command == CliCommand::Run)
    if (auto refused = cli_check_taps(options.taps, ui_info_plist_device_family(app.bundle.info_plist))) {
      fail(*refused);
      return 2;  // a command-line value that the app's screen cannot take
    }
  if (options.command != CliCommand::Info)
    if (auto refused = app_check_sandbox(app.bundle, true)) return fail(*refused);

  std::optional<std::string> failure;
  switch (options.command) {
    case CliCommand::Info:
      cli_print_info(app, out);
      break;
    case CliCommand::Check:
      failure = cli_check_app(std::move(app), out);
      break;
    case CliCommand::Run:
      failure = cli_run_app(std::move(app), options);
      break;
  }
  out.flush();
  if (failure) return fail(*failure);
  return 0;
}

int cli_main(int argc, char** argv) {
  set_panic_hook(cli_panic_hook);
  try {
    std::vector<std::string> args(argv, argv + argc);
    CliParse parsed = cli_parse_args(args, std::cout, std::cerr);
    if (!parsed.options) return parsed.status;
    return cli_execute(*parsed.options, std::cout, std::cerr);
  } catch (const Panic&) {
    // The hook has printed the panic line already.
    std::cout.flush();
    return 101;
  } catch (const std::bad_alloc& e) {
    return cli_host_failure("host out of memory (" + std::string(e.what()) + ")");
  } catch (const std::exception& e) {
    return cli_host_failure("host failure (" + std::string(e.what()) + ")");
  }
}

}  // namespace vh

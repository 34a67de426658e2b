// The emulator's command line as parsed: the subcommand, the app to load, the work folder and
// the options of `run`. The parser itself lives in options.cpp so that only it sees CLI11.
#pragma once
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vh {

enum class CliCommand { Info, Check, Run };

// One scripted tap of `run --tap X,Y,SECONDS`: a press at (x, y) in screen points at `seconds`
// after start, lifted 0.1 s later by the UIKit frame tick.
struct ScriptedTap {
  float x = 0;
  float y = 0;
  double seconds = 0;
};

inline constexpr std::string_view kDefaultWorkFolder = ".vornhaven-work";
inline constexpr uint64_t kDefaultScreenshotFrame = 120;

struct CliOptions {
  CliCommand command = CliCommand::Info;
  std::filesystem::path input;
  std::filesystem::path work{kDefaultWorkFolder};
  // Only `run` sets these.
  bool trace = false;
  bool stats = false;
  bool profile = false;
  std::optional<std::filesystem::path> screenshot;
  uint64_t screenshot_frame = kDefaultScreenshotFrame;
  std::vector<ScriptedTap> taps;
};

// One `--tap` value: three comma-separated numbers, white space around each allowed, each finite
// and not negative. On failure the reason the parser reports: "expected x,y,seconds in screen
// points", or which number of which tap is wrong and why ("cannot parse float from empty
// string", "invalid float literal", "must be a finite number, 0 or more").
std::variant<ScriptedTap, std::string> cli_parse_tap(std::string_view text);

// Whether the tap's point lies on a screen of width x height points held upright or turned.
bool cli_tap_fits_screen(const ScriptedTap& tap, float width, float height);

// Why a screenshot cannot be written at `path`: it is empty, or its folder does not exist or is not
// writable.
// Whether the file itself can be written is known only when it is.
std::optional<std::string> cli_check_screenshot_path(const std::filesystem::path& path);

// The outcome of parsing: options for a command to carry out, or the exit status the process
// ends with because the parser answered itself (help: 0 with the text on `out`; a refused
// command line, or none at all: 2 with the message or the help text on `err`).
struct CliParse {
  std::optional<CliOptions> options;
  int status = 0;
};

// `args` is the whole argument vector, the program's name first.
CliParse cli_parse_args(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace vh

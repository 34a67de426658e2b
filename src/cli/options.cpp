#include "cli/options.h"

#include "app/bundle.h"

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <system_error>

namespace vh {

namespace {

constexpr const char* kAbout = "Vornhaven: high-level emulator for 32-bit iPhone OS apps";

// A decimal float: optional sign, then inf, infinity or nan in any case, or digits with an
// optional fraction (at least one digit on either side of the point) and an optional exponent.
bool is_float_literal(std::string_view s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  std::string lower = CLI::detail::to_lower(std::string(s));
  if (lower == "inf" || lower == "infinity" || lower == "nan") return true;
  size_t i = 0;
  auto digits = [&] {
    size_t start = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return i - start;
  };
  size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == s.size();
}

// Reads one part of a tap; on failure the reason. Out-of-range values round to infinity or
// zero as the C library's conversion does (the process keeps the "C" numeric locale).
template <class Float>
std::optional<std::string> read_float(std::string_view part, Float& out) {
  if (part.empty()) return "cannot parse float from empty string";
  if (!is_float_literal(part)) return "invalid float literal";
  std::string text(part);
  if constexpr (sizeof(Float) == sizeof(float))
    out = std::strtof(text.c_str(), nullptr);
  else
    out = std::strtod(text.c_str(), nullptr);
  return std::nullopt;
}

// Strictly decimal digits that fit in 64 bits (no sign, no base prefix, no white space).
std::string check_frame_number(std::string& text) {
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      !std::isdigit(static_cast<unsigned char>(text[0])))
    return "expected an unsigned 64-bit decimal number, got \"" + text + "\"";
  return {};
}

// The work folder holds the unpacked apps and the sandboxes: an empty path would put them in the
// current folder without saying so.
std::string check_work(std::string& text) {
  if (text.empty()) return "the path is empty";
  return {};
}

std::string check_tap(std::string& text) {
  auto parsed = cli_parse_tap(text);
  if (auto* reason = std::get_if<std::string>(&parsed)) return *reason;
  return {};
}

std::string check_screenshot(std::string& text) {
  if (auto reason = cli_check_screenshot_path(text)) return *reason;
  return {};
}

// The parser's own help layout, with a subcommand's usage line that spells out its arguments: an
// option that takes one value each time and may be given again shows as "[--tap X,Y,SECONDS]...".
class UsageFormatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App* app, std::string name) const override {
    if (app->get_parent() == nullptr) return CLI::Formatter::make_usage(app, std::move(name));
    std::string out = get_label("Usage") + ": " + name;
    for (const CLI::Option* opt : app->get_options([](const CLI::Option* o) { return o->get_positional(); }))
      out += " " + make_option_usage(opt);
    for (const CLI::Option* opt : app->get_options([](const CLI::Option* o) { return o->nonpositional(); })) {
      if (opt == app->get_help_ptr()) continue;
      std::string value = opt->get_type_name();
      out += " [" + opt->get_name(false, true) + (value.empty() ? "" : " " + value) + "]";
      if (opt->get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll) out += "...";
    }
    return out + "\n";
  }
};

// The arguments every subcommand takes: INPUT and --work.
void add_common(CLI::App& sub, CliOptions& o) {
  sub.add_option("INPUT", o.input)->required()->type_name("");
  sub.add_option("--work", o.work)->type_name("WORK")->check(CLI::Validator(check_work, ""));
}

}  // namespace

std::variant<ScriptedTap, std::string> cli_parse_tap(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 3) return std::string("expected x,y,seconds in screen points");
  ScriptedTap tap;
  auto part = [&](int i) { return CLI::detail::trim_copy(std::string(parts[i])); };
  // A refusal names the number and the tap it belongs to, so one of several taps is found.
  auto refuse = [&](const char* which, const std::string& reason) {
    return std::string(which) + " of the tap \"" + std::string(text) + "\": " + reason;
  };
  if (auto reason = read_float(part(0), tap.x)) return refuse("x", *reason);
  if (auto reason = read_float(part(1), tap.y)) return refuse("y", *reason);
  if (auto reason = read_float(part(2), tap.seconds)) return refuse("seconds", *reason);
  // A point is on the screen and a time after the start: both are finite and not negative.
  constexpr const char* kRange = "must be a finite number, 0 or more";
  if (!std::isfinite(tap.x) || tap.x < 0) return refuse("x", kRange);
  if (!std::isfinite(tap.y) || tap.y < 0) return refuse("y", kRange);
  if (!std::isfinite(tap.seconds) || tap.seconds < 0) return refuse("seconds", kRange);
  return tap;
}

bool cli_tap_fits_screen(const ScriptedTap& tap, float width, float height) {
  bool portrait = tap.x <= width && tap.y <= height;
  bool landscape = tap.x <= height && tap.y <= width;
  return portrait || landscape;
}

std::optional<std::string> cli_check_screenshot_path(const std::filesystem::path& path) {
  if (path.empty()) return "the path is empty";
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return "the path " + path_text(path) + " is a folder";
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  if (!std::filesystem::is_directory(folder, ec)) return "the folder " + path_text(folder) + " does not exist";
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return "the folder " + path_text(folder) + " is not writable";
  return std::nullopt;
}

CliParse cli_parse_args(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  CLI::App app{kAbout, "vornhaven"};
  app.formatter(std::make_shared<UsageFormatter>());
  // At most one subcommand; a command line without one is refused after parsing, so that
  // stray words are reported by name.
  app.require_subcommand(0, 1);

  CliOptions info, check, run;
  CLI::App* info_cmd = app.add_subcommand("info");
  add_common(*info_cmd, info);
  CLI::App* check_cmd = app.add_subcommand("check");
  add_common(*check_cmd, check);
  CLI::App* run_cmd = app.add_subcommand("run");
  add_common(*run_cmd, run);
  run_cmd->add_flag("--trace", run.trace);
  run_cmd->add_flag("--stats", run.stats);
  run_cmd->add_flag("--profile", run.profile);
  std::string screenshot;
  run_cmd->add_option("--screenshot", screenshot)
      ->type_name("SCREENSHOT")
      ->check(CLI::Validator(check_screenshot, ""));
  std::string frame;
  run_cmd->add_option("--screenshot-frame", frame)
      ->type_name("SCREENSHOT_FRAME")
      ->check(CLI::Validator(check_frame_number, ""));
  std::vector<std::string> taps;
  // One tap per --tap, as often as there are taps.
  run_cmd->add_option("--tap", taps)
      ->type_name("X,Y,SECONDS")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->allow_extra_args(false)
      ->check(CLI::Validator(check_tap, ""));

  // `help [SUBCOMMAND]` prints the same text as the help option.
  CLI::App* help_cmd = app.add_subcommand("help", "Print this message or the help of the given subcommand");
  std::string help_topic;
  help_cmd->add_option("SUBCOMMAND", help_topic)->type_name("");

  auto main_help = [&] { return app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal); };

  // An empty command line shows the help, as an error.
  if (args.size() <= 1) {
    err << main_help();
    return {std::nullopt, 2};
  }

  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e, out, err);
    return {std::nullopt, code == 0 ? 0 : 2};
  }
  if (app.get_subcommands().empty()) {
    err << "A subcommand is required\nRun with --help for more information.\n";
    return {std::nullopt, 2};
  }

  if (help_cmd->parsed()) {
    if (help_topic.empty()) {
      out << main_help();
      return {std::nullopt, 0};
    }
    for (CLI::App* sub : {info_cmd, check_cmd, run_cmd}) {
      if (sub->get_name() == help_topic) {
        out << sub->help(app.get_name());
        return {std::nullopt, 0};
      }
    }
    err << "error: unrecognized subcommand '" << help_topic << "'\n";
    return {std::nullopt, 2};
  }

  CliOptions o;
  if (info_cmd->parsed()) {
    o = std::move(info);
    o.command = CliCommand::Info;
  } else if (check_cmd->parsed()) {
    o = std::move(check);
    o.command = CliCommand::Check;
  } else {
    o = std::move(run);
    o.command = CliCommand::Run;
    if (run_cmd->count("--screenshot")) o.screenshot = std::filesystem::path(screenshot);
    if (!frame.empty()) o.screenshot_frame = std::stoull(frame);
    for (const auto& t : taps) o.taps.push_back(std::get<ScriptedTap>(cli_parse_tap(t)));
  }
  return {std::move(o), 0};
}

}  // namespace vh

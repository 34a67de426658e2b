// App loading: turns the path named on the command line (an .ipa archive or an .app folder) into
// a LoadedApp, unpacking an .ipa once into the work folder, then opening the bundle and parsing
// its executable.
#pragma once
#include "app/bundle.h"
#include "macho/macho.h"

#include <filesystem>
#include <string>
#include <variant>

namespace vh {

struct LoadedApp {
  AppBundle bundle;
  MachOImage image;
};

struct AppInputError {
  enum class Kind { Io, Zip, Message };
  Kind kind = Kind::Message;
  std::string text;
  // "io: <host text>", "zip: <reader text>" or the message itself.
  std::string display() const;
};

// The work folder's sandbox root, the parent of every app's sandbox folder.
std::filesystem::path app_sandbox_root(const std::filesystem::path& work);

// Finds the app folder: an existing .app folder in place, or an .ipa unpacked into
// work/<stem> and the first *.app in its Payload. An unpacking is reused while it came whole from
// the archive as it is now (its size, modification time and central directory); otherwise the
// archive is unpacked again, in place of the earlier Payload. A path that does not exist is said
// to be missing, also when an earlier unpacking of it remains.
std::variant<std::filesystem::path, AppInputError> app_open_input(const std::filesystem::path& input,
                                                                  const std::filesystem::path& work);

// What an unpacking is reused for, as text: an .ipa's size, modification time and central
// directory; for a folder, the size and modification time of the folder and of each entry in it.
// Two readings of an input differ when it changed in between. Empty when the input cannot be read.
std::string app_input_stamp(const std::filesystem::path& input);

// The start-up check of the app's sandbox: its name (the bundle identifier) must fit one host
// folder name ("the bundle identifier is too long (N characters)"), and with `make` the sandbox
// folder is made in the work folder and must take files. The error text. App loading checks the
// name; `check` and `run` make the folder before anything else, so that an unusable work folder
// is named at once instead of failing the app's saves unseen.
std::optional<std::string> app_check_sandbox(const AppBundle& bundle, bool make);

// app_open_input, bundle_open and the sandbox name's check; on failure the error text.
std::variant<AppBundle, std::string> app_open_bundle(const std::filesystem::path& input,
                                                     const std::filesystem::path& work);

// The error text of an executable that macho_parse refused: a 64-bit one is named by its path.
std::string app_executable_error(const AppBundle& bundle, const MachOError& error);

// app_open_bundle and macho_parse in turn; on failure the error text to print after "error: ".
std::variant<LoadedApp, std::string> app_load(const std::filesystem::path& input,
                                              const std::filesystem::path& work);

}  // namespace vh

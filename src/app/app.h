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
// work/<stem> (reused whenever work/<stem>/Payload exists) and the first *.app in its Payload.
std::variant<std::filesystem::path, AppInputError> app_open_input(const std::filesystem::path& input,
                                                                  const std::filesystem::path& work);

// app_open_input, bundle_open and macho_parse in turn; on failure the error text to print after
// "error: ".
std::variant<LoadedApp, std::string> app_load(const std::filesystem::path& input,
                                              const std::filesystem::path& work);

}  // namespace vh

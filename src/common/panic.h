// The one fatal path of the emulator: panic() reports through the process-wide hook, then throws
// Panic, which unwinds every host frame up to the command line's entry (exit status 101).
#pragma once
#include <exception>
#include <source_location>
#include <string>

namespace vh {

struct Panic : std::exception {
  std::string message;
  std::string file;
  unsigned line = 0;
  Panic(std::string m, std::string f, unsigned l) : message(std::move(m)), file(std::move(f)), line(l) {}
  const char* what() const noexcept override { return message.c_str(); }
};

// The hook sees the panic before it unwinds; the command line installs one that prints
// "vornhaven: <message> (<file>:<line>)". Without a hook panics are silent until caught.
using PanicHook = void (*)(const Panic&);
void set_panic_hook(PanicHook hook);

[[noreturn]] void panic(std::string message, std::source_location where = std::source_location::current());

// Whether any panic has been raised in this process: a fatal report is under way, and whatever
// ends the process meanwhile ends it with the emulation's fatal status.
bool panic_raised();

// The line the command line's hook prints for a panic.
std::string panic_line(const Panic& p);

}  // namespace vh

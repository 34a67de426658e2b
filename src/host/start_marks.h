// The moments of a run's start, for `--stats`: each step on the way to the first composed frame
// marks when it ended, on whatever thread it ran, and the line of them is written at the first
// frame (or, by the run's end, when the process ends before one).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vh {

enum class HostStartStep : uint8_t {
  module_loaded,  // the run module is loaded
  process_built,  // the app's process is built, before its code runs
  display_ready,  // the GL display is initialized (its driver loaded)
  window_asked,   // the app asks for the window
  window_open,    // the window is open with its GL context current
  first_frame,    // the first frame is presented
  count
};

// Records the step's wall and CPU time since the process started; a step already marked keeps
// its first moment. Safe on any thread.
void host_start_mark(HostStartStep step);

// "[stats] start module=W/C process=W/C ...\n": each marked step with the milliseconds of wall
// and CPU time since the process started; steps not reached are left out.
std::string host_start_line();

// Where the first frame's mark writes the line (a run with --stats); nothing is written without.
void host_start_report_to(void (*write)(std::string_view text));
// Writes the line where host_start_report_to said, once: at the first frame, or when the run
// ends before it.
void host_start_report();

}  // namespace vh

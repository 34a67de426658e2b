// The X display the windows live on: whether it can be opened at all, asked before the window
// library starts (which would otherwise try other window systems and print their complaints), and
// the end of a run whose display goes away: one line and status 1, not a silent exit.
#pragma once
#include <optional>
#include <string>

namespace vh {

// Nothing when the display that DISPLAY names accepts a connection; otherwise the text of the one
// line to print after "error: ": "no X display (...)" without DISPLAY, "cannot open the X display
// NAME (...)" when it names none that answers.
std::optional<std::string> host_check_display();

// From now on, a lost connection to the X display ends the process with "error: lost the
// connection to the X display " + the display's name and status 1; while a fatal report is under
// way (a panic was raised) it ends with the emulation's fatal status 101 instead.
void host_report_lost_display();

}  // namespace vh

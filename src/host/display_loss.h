// The end of a run whose X display goes away: one line and status 1, not a silent exit.
#pragma once

namespace vh {

// From now on, a lost connection to the X display ends the process with "error: lost the
// connection to the X display " + the display's name and status 1; while a fatal report is under
// way (a panic was raised) it ends with the emulation's fatal status 101 instead.
void host_report_lost_display();

}  // namespace vh

/*
 * Feeds emulator output as text to launcher_build_report and compares the missing items, the
 * message and the two flags of the report. Lines that name something missing become items, and the
 * message then names the one item or counts several. Without items the message comes from the
 * first line that marks a stop, or from a fixed sentence when no line does. The last test feeds
 * bytes that are not valid text.
 */
#include "launcher/report.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

// One output and the report expected from it. The unsupported flag has no field here, since it
// must follow from whether there are items.
struct ReportCase {
  const char* output;
  std::vector<std::string> items;
  const char* message;
  bool damaged = false;
};

TEST(LauncherReport, MarkersGiveItemsAndTheMessage) {
  // Items keep the order of the output and repeats merge: both MapKit classes give one Framework
  // item because the whole framework is absent, so with UIFoo the count is 2. Leading underscores
  // go from function names, as __Z3foov gives Z3foov(). Of two stop lines the first wins, whether
  // marked "error:" or "guest crash:". Space around a message is trimmed, the em space included.
  const ReportCase cases[] = {
      {"guest crash: called unimplemented function __Z3foov from 0x1000\n", {"Function Z3foov()"},
       "The app needs the function Z3foov(), which this system does not have yet."},
      {"called unimplemented function _iconv_open", {"Function iconv_open()"},
       "The app needs the function iconv_open(), which this system does not have."},
      {"called unimplemented function f from a\ncalled unimplemented function f from b\n", {"Function f()"},
       "The app needs the function f(), which this system does not have yet."},
      {"missing Objective-C class UIFoo needed by x\n", {"Class UIFoo"},
       "The app needs the class UIFoo, which this system does not have yet."},
      {"error: unresolved imports:\n"
       "  missing class MKAnnotationView (MapKit): the system has no MapKit, so the app cannot start\n"
       "  missing class MKPinAnnotationView (MapKit): the system has no MapKit, so the app cannot start\n"
       "  missing class UIFoo (UIKit): the system's UIKit has no UIFoo, so the app cannot start\n",
       {"Framework MapKit", "Class UIFoo"}, "The app needs 2 things this system does not have."},
      {"guest crash: reason: '-[NSObject fooBar:]: unrecognized selector sent to instance 0x10'\n",
       {"Method -[NSObject fooBar:]"}, "The app needs the method -[NSObject fooBar:], which this system does not answer yet."},
      // The app's own class: no missing feature, the app's own stop.
      {"guest crash: Terminating app due to uncaught exception 'NSInvalidArgumentException', reason: '-[Foo bar]: "
       "unrecognized selector sent to instance 0x10'; the app's own class Foo does not answer it\n",
       {}, "Terminating app due to uncaught exception 'NSInvalidArgumentException', reason: '-[Foo bar]: "
       "unrecognized selector sent to instance 0x10'; the app's own class Foo does not answer it"},
      {"x -[A b]: unrecognized selector sent to instance 0x10\n", {"Method x -[A b]"},
       "The app needs the method x -[A b], which this system does not answer yet."},
      {"guest crash: CFLocale is not implemented yet\nmissing Objective-C class A\ncalled unimplemented function g\n",
       {"CFLocale is not implemented yet", "Class A", "Function g()"},
       "The app needs 3 things this system does not have yet."},
      {"guest crash: the app file is damaged: class at 0x10\n", {},
       "The app file is damaged (its code does not match its headers). Try another copy of this app.", true},
      {"guest memory fault: access of 4 bytes at 0x00000010\nguest crash: later\n", {},
       "memory fault: access of 4 bytes at 0x00000010"},
      {"error: could not start the emulator: No such file or directory", {},
       "could not start the emulator: No such file or directory"},
      {"error: first\nguest crash: boom\n", {}, "first"},
      {"guest crash: boom\nerror: after\n", {}, "boom"},
      {"error:\n", {}, "The emulator stopped without a report"},
      {"  error: padded  \r\n", {}, "padded"},
      {"\xe2\x80\x83guest crash: em space\xe2\x80\x83\n", {}, "em space"},
      {"", {}, "The emulator stopped without a report"},
      {"could not query the emulator process: x", {}, "The emulator stopped without a report"},
      // A fatal stop without a guest report: the panic line, not the host frames after it.
      {"vornhaven: guest heap exhausted allocating 16 bytes (src/runtime/alloc/heap.cpp:42)\n"
       "vornhaven:   in malloc called from 0x1234\n",
       {}, "guest heap exhausted allocating 16 bytes"},
      // A marker with no reason after it: the whole line is the message, never an empty one.
      {"vornhaven:  (a:1)\n", {}, "vornhaven:  (a:1)"},
  };
  // The output is printed with each failed check, as nothing else names the row.
  for (const ReportCase& c : cases) {
    EmulatorReport r = launcher_build_report(c.output);
    EXPECT_EQ(r.items, c.items) << c.output;
    EXPECT_EQ(r.message, c.message) << c.output;
    EXPECT_EQ(r.unsupported, !c.items.empty()) << c.output;
    EXPECT_EQ(r.damaged, c.damaged) << c.output;
  }
  // The emulator's refusal of a 64-bit app says what the app's card says.
  EmulatorReport wide = launcher_build_report(
      "error: /a/Game is a 64-bit (arm64) executable: only 32-bit ARM apps (armv6, armv7, armv7s) run\n");
  EXPECT_TRUE(wide.items.empty());
  EXPECT_EQ(wide.message, kLauncher64BitReason);
  // The refusal names no missing feature, so the flag stays false and the list empty although the
  // app cannot run.
  EXPECT_FALSE(wide.unsupported);
}

TEST(LauncherReport, BytesThatAreNoTextDoNotStopIt) {
  // The marker is found in the middle of the line, after two bytes that form no character, and the
  // broken byte behind it is passed on unchanged. The stray byte on the next line carries no
  // marker and adds nothing.
  EmulatorReport r = launcher_build_report("\xff\xfe guest crash: \xc3\n\x80");
  EXPECT_EQ(r.message, "\xc3");
}

}  // namespace
}  // namespace vh

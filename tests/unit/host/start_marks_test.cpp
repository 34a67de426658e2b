// The start line: the marked steps alone, in the steps' order, each at its first moment, timed
// from the process's start (which this test's process passed well under a minute ago).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>

#include "host/start_marks.h"

namespace vh {
namespace {

TEST(StartMarks, LineHoldsTheMarkedStepsAtTheirFirstMoment) {
  host_start_mark(HostStartStep::first_frame);
  std::thread([] { host_start_mark(HostStartStep::module_loaded); }).join();
  const std::string first = host_start_line();
  std::smatch m;
  ASSERT_TRUE(std::regex_match(first, m, std::regex(R"(\[stats\] start module=(\d+)/(\d+) frame=(\d+)/(\d+) \(.*\)\n)")))
      << first;
  for (size_t i = 1; i < m.size(); ++i) EXPECT_LT(std::stoll(m[i]), 60'000) << first;
  EXPECT_LE(std::stoll(m[3]), std::stoll(m[1]));  // the frame was marked first
  // A second mark of a step keeps its first moment.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  host_start_mark(HostStartStep::first_frame);
  EXPECT_EQ(host_start_line(), first);
}

}  // namespace
}  // namespace vh

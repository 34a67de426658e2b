// What the launcher's unit tests share: a fresh folder per test, hex for the test child's steps and
// a poll of a condition.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vh::test {

// Removes the folders fresh_folder made once the test that made them ends, passed or failed.
class FreshFolders : public ::testing::EmptyTestEventListener {
 public:
  static FreshFolders& get() {
    // GoogleTest owns the listener from here on and tells it of the end of the running test.
    static FreshFolders* folders = [] {
      auto* f = new FreshFolders;
      ::testing::UnitTest::GetInstance()->listeners().Append(f);
      return f;
    }();
    return *folders;
  }
  void add(const std::filesystem::path& p) { made_.push_back(p); }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::error_code ignored;
    for (const auto& p : made_) std::filesystem::remove_all(p, ignored);
    made_.clear();
  }

 private:
  std::vector<std::filesystem::path> made_;
};

inline std::filesystem::path fresh_folder(const std::string& name) {
  std::filesystem::path p = std::filesystem::temp_directory_path() / ("vh_launcher_" + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  FreshFolders::get().add(p);
  return p;
}

inline std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

// Polls until the condition holds, `tries` times `step` apart at most (by default a minute: a
// loaded machine is slow, never that slow); whether it held.
inline bool await_true(const std::function<bool()>& done,
                       std::chrono::milliseconds step = std::chrono::milliseconds(20), int tries = 3000) {
  for (int i = 0; i < tries; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(step);
  }
  return done();
}

}  // namespace vh::test

#include "common/host_file.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vh {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

class HostReplaceFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vh_host_file_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(HostReplaceFile, CreatesAndReplacesLeavingNoTemporary) {
  const fs::path file = dir_ / "d.plist";
  ASSERT_TRUE(host_replace_file(file, bytes_of("first")));
  ASSERT_TRUE(host_replace_file(file, bytes_of("second, longer")));
  EXPECT_EQ(host_read_own_file(file), bytes_of("second, longer"));
  ASSERT_TRUE(host_replace_file(file, {}));
  EXPECT_EQ(host_read_own_file(file), std::vector<uint8_t>());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// A write that fails midway (the file-size limit stops it after 4 KiB) leaves the previous file.
TEST_F(HostReplaceFile, FailedWriteKeepsThePreviousFile) {
  const fs::path file = dir_ / "d.plist";
  ASSERT_TRUE(host_replace_file(file, bytes_of("previous")));
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool ok = host_replace_file(file, std::vector<uint8_t>(100000, 'x'));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(host_read_own_file(file), bytes_of("previous"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(HostReplaceFile, MissingFolderFails) {
  EXPECT_FALSE(host_replace_file(dir_ / "no" / "d.plist", bytes_of("x")));
}

}  // namespace
}  // namespace vh

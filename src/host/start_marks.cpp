#include "host/start_marks.h"

#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vh {

namespace {

struct Moment {
  std::atomic<int64_t> wall_ns{0}, cpu_ns{0};  // wall on the boot clock; 0 while unmarked
};

std::array<Moment, size_t(HostStartStep::count)> moments;
std::atomic<void (*)(std::string_view)> report_writer{nullptr};
std::atomic<bool> reported{false};

int64_t clock_ns(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The process's start on the boot clock: /proc/self/stat's start time (field 22, in clock ticks
// since boot), after the command's name, which may hold spaces and parentheses; 0 when unread.
int64_t process_start_ns() {
  std::FILE* f = std::fopen("/proc/self/stat", "r");
  if (!f) return 0;
  char text[1024];
  size_t n = std::fread(text, 1, sizeof(text) - 1, f);
  std::fclose(f);
  text[n] = '\0';
  const char* p = std::strrchr(text, ')');
  if (!p) return 0;
  // Fields 3 to 21 stand between the name and the start time.
  for (int field = 3; field <= 22 && *p; ++field) {
    p = std::strchr(p + 1, ' ');
    if (!p) return 0;
  }
  long ticks_per_second = sysconf(_SC_CLK_TCK);
  if (ticks_per_second <= 0) return 0;
  unsigned long long ticks = std::strtoull(p + 1, nullptr, 10);
  return int64_t(ticks) * (1'000'000'000 / ticks_per_second);
}

constexpr const char* kNames[] = {"module", "process", "display", "window", "opened", "frame"};
static_assert(std::size(kNames) == size_t(HostStartStep::count));

}  // namespace

void host_start_mark(HostStartStep step) {
  Moment& m = moments[size_t(step)];
  int64_t unmarked = 0;
  const int64_t cpu = clock_ns(CLOCK_PROCESS_CPUTIME_ID);
  if (m.wall_ns.compare_exchange_strong(unmarked, clock_ns(CLOCK_BOOTTIME))) m.cpu_ns.store(cpu);
}

std::string host_start_line() {
  const int64_t start = process_start_ns();
  std::string line = "[stats] start";
  for (size_t i = 0; i < moments.size(); ++i) {
    const int64_t wall = moments[i].wall_ns.load();
    if (wall == 0) continue;
    char item[64];
    std::snprintf(item, sizeof item, " %s=%lld/%lld", kNames[i], (long long)((wall - start) / 1'000'000),
                  (long long)(moments[i].cpu_ns.load() / 1'000'000));
    line += item;
  }
  return line + " (ms of wall/CPU time since the process started)\n";
}

void host_start_report_to(void (*write)(std::string_view text)) { report_writer.store(write); }

void host_start_report() {
  void (*write)(std::string_view) = report_writer.load();
  if (write && !reported.exchange(true)) write(host_start_line());
}

}  // namespace vh

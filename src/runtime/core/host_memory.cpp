#include "runtime/core/host_memory.h"

#include "common/host_file.h"
#include "runtime/core/env.h"

namespace vh {

uint64_t env_guest_file_limit(Environment& env) {
  const uint64_t heap = uint64_t(kHeapEnd) - kHeapBase;
  const uint64_t live = env.heap.live_bytes();
  return live < heap ? heap - live : 0;
}

std::variant<std::vector<uint8_t>, std::string> env_read_guest_file_or_error(Environment& env,
                                                                            const std::filesystem::path& host) {
  return host_read_regular_file(host, env_guest_file_limit(env));
}

std::optional<std::vector<uint8_t>> env_read_guest_file(Environment& env, const std::filesystem::path& host) {
  return host_read_regular_file_or_none(host, env_guest_file_limit(env));
}

namespace {

// The Environment's count (made on the first charge).
struct HostBudget {
  std::shared_ptr<HostBudgetCount> count = std::make_shared<HostBudgetCount>();
};

}  // namespace

bool env_host_charge(Environment& env, HostCharge& charge, uint64_t bytes) {
  const std::shared_ptr<HostBudgetCount>& count = env_state<HostBudget>(env).count;
  const uint64_t others = count->held.load(std::memory_order_relaxed) - (charge.count_ == count ? charge.bytes_ : 0);
  if (bytes > kHostObjectBudget || others > kHostObjectBudget - bytes) return false;
  charge.reset();
  charge.count_ = count;
  charge.bytes_ = bytes;
  count->held.fetch_add(bytes, std::memory_order_relaxed);
  return true;
}

uint64_t env_host_charged(Environment& env) {
  return env_state<HostBudget>(env).count->held.load(std::memory_order_relaxed);
}

}  // namespace vh

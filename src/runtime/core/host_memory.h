// The host memory the app's doings may take. A guest file is read whole only when the guest could
// hold it; the objects the host keeps for the app (GL textures, buffers and renderbuffers, OpenAL
// buffers, decoded sounds and players, decoded images) share one budget of host bytes.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/host_charge.h"

namespace vh {

struct Environment;

// The most bytes of one guest file the host reads whole: what the guest heap has free, which is
// never more than the heap's 512 MiB.
uint64_t env_guest_file_limit(Environment& env);

// A guest file's bytes, read whole after its size was asked: a regular file within
// env_guest_file_limit. The error text otherwise (missing, a folder, a FIFO, larger, a failed
// read), with errno telling why (EFBIG for a file larger than the limit); the caller answers as
// its API answers an unreadable file.
std::variant<std::vector<uint8_t>, std::string> env_read_guest_file_or_error(Environment& env,
                                                                            const std::filesystem::path& host);
// The same without the text.
std::optional<std::vector<uint8_t>> env_read_guest_file(Environment& env, const std::filesystem::path& host);

// ---- the budget of the app's host objects ----

// The host bytes the app's objects may hold at once: three quarters of the device's 512 MiB, the
// rest being the guest heap's share and the host's own.
inline constexpr uint64_t kHostObjectBudget = 384ull << 20;

// Makes the charge hold `bytes` (more or fewer than it held): true when the other objects' bytes
// and these stay within kHostObjectBudget, false when they would pass it, the charge unchanged.
// Each API turns false into its own out-of-memory answer.
bool env_host_charge(Environment& env, HostCharge& charge, uint64_t bytes);
// The bytes all charges hold now.
uint64_t env_host_charged(Environment& env);

}  // namespace vh

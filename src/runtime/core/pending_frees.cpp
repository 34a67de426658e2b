#include "runtime/core/pending_frees.h"

#include "runtime/alloc/heap.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"

namespace vh {

uint64_t env_queue_guest_free(Environment& env, GuestAddr addr) {
  PendingGuestFrees& p = env_pending_guest_frees(env);
  uint64_t ticket = p.next_ticket++;
  p.entries.emplace(ticket, PendingGuestFrees::Entry{addr, true});
  return ticket;
}

uint64_t env_list_guest_free_in_pool(Environment& env, GuestAddr addr) {
  PendingGuestFrees& p = env_pending_guest_frees(env);
  uint64_t ticket = p.next_ticket++;
  p.entries.emplace(ticket, PendingGuestFrees::Entry{addr, false});
  objc_autorelease_guest_ticket(env, ticket);
  return ticket;
}

void env_queue_guest_ticket(Environment& env, uint64_t ticket) {
  PendingGuestFrees& p = env_pending_guest_frees(env);
  if (auto it = p.entries.find(ticket); it != p.entries.end()) it->second.queued = true;
}

void env_free_guest_ticket(Environment& env, uint64_t ticket) {
  PendingGuestFrees& p = env_pending_guest_frees(env);
  auto it = p.entries.find(ticket);
  if (it == p.entries.end()) return;
  GuestAddr addr = it->second.addr;
  p.entries.erase(it);
  env_heap(env).free(addr);
}

void env_free_pending_guest_frees(Environment& env) {
  PendingGuestFrees& p = env_pending_guest_frees(env);
  std::map<uint64_t, PendingGuestFrees::Entry> kept;
  std::map<uint64_t, PendingGuestFrees::Entry> all = std::exchange(p.entries, {});
  for (auto& [ticket, e] : all) {
    if (e.queued) env_heap(env).free(e.addr);
    else kept.emplace(ticket, e);
  }
  // Nothing the frees do lists new blocks, but keep any that were.
  kept.merge(p.entries);
  p.entries = std::move(kept);
}

}  // namespace vh

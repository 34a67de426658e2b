#include "runtime/core/pending_frees.h"

#include <utility>

#include "runtime/alloc/heap.h"
#include "runtime/core/env_core.h"

namespace vh {

namespace {

uint64_t list(Environment& env, PendingGuestFrees::Entry entry) {
  PendingGuestFrees& p = env_pending_guest_frees(env);
  uint64_t ticket = p.next_ticket++;
  p.entries.emplace(ticket, entry);
  return ticket;
}

PendingGuestFrees::Entry* find(Environment& env, uint64_t ticket) {
  PendingGuestFrees& p = env_pending_guest_frees(env);
  auto it = p.entries.find(ticket);
  return it == p.entries.end() ? nullptr : &it->second;
}

}  // namespace

uint64_t env_queue_guest_free(Environment& env, GuestAddr addr) { return list(env, {addr, true, false, false}); }

uint64_t env_list_guest_free(Environment& env, GuestAddr addr, bool owned) {
  return list(env, {addr, !owned, owned, false});
}

void env_disown_guest_ticket(Environment& env, uint64_t ticket) {
  PendingGuestFrees::Entry* e = find(env, ticket);
  if (!e) return;
  if (e->pool_gone) return env_free_guest_ticket(env, ticket);
  e->owned = false;
  e->queued = true;
}

void env_free_guest_ticket(Environment& env, uint64_t ticket) {
  PendingGuestFrees& p = env_pending_guest_frees(env);
  auto it = p.entries.find(ticket);
  if (it == p.entries.end()) return;
  GuestAddr addr = it->second.addr;
  p.entries.erase(it);
  env_heap(env).free(addr);
}

void env_pool_pop_guest_ticket(Environment& env, uint64_t ticket) {
  PendingGuestFrees::Entry* e = find(env, ticket);
  if (!e) return;
  if (e->owned) e->pool_gone = true;
  else env_free_guest_ticket(env, ticket);
}

void env_free_pending_guest_frees(Environment& env) {
  PendingGuestFrees& p = env_pending_guest_frees(env);
  std::map<uint64_t, PendingGuestFrees::Entry> all = std::exchange(p.entries, {});
  std::map<uint64_t, PendingGuestFrees::Entry> kept;
  for (auto& [ticket, e] : all) {
    if (e.queued) env_heap(env).free(e.addr);
    else kept.emplace(ticket, e);
  }
  kept.merge(p.entries);  // heap frees list nothing new, but keep whatever was
  p.entries = std::move(kept);
}

}  // namespace vh

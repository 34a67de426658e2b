/*
 * Runs guest work handed to the main thread in the order it was appended. The libc_defer functions
 * retain or copy what an entry needs, so the entry owns its references until run_deferred has made
 * the call and drops them. Both counters start at zero and entries leave from the front, so
 * queued_count just after an append and taken_count just after the removal both equal that entry's
 * number. A waiter keeps this number and asks libc_defer_finished about it.
 */
#include "runtime/libc/deferred.h"

#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/libc/dispatch.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"

namespace vh {

DeferredQueue& libc_defer_queue(Environment& env) { return env_state<DeferredQueue>(env); }

namespace {

// The guest call comes first and the done token last, so whoever waits on the group or the token
// finds the work already ended.
void run_deferred(Environment& env, const DeferredWork& w) {
  using K = DeferredWork::Kind;
  switch (w.kind) {
    case K::DispatchBlock:
    case K::GroupBlock:
      env_call_guest(env, objc_block_invoke(env, w.code), {w.code});
      objc_block_release(env, w.code);
      break;
    case K::DispatchFunction:
    case K::GroupFunction:
      env_call_guest(env, w.code, {w.context});
      break;
    case K::BlockWithObjects:
    case K::BlockWithWords: {
      std::vector<uint32_t> args{w.code};
      args.insert(args.end(), w.words.begin(), w.words.end());
      env_call_guest(env, objc_block_invoke(env, w.code), args);
      objc_block_release(env, w.code);
      break;
    }
    case K::MessageSend:
      objc_send_message(env, w.code, w.context, w.words);
      break;
  }
  if (w.kind == K::GroupBlock || w.kind == K::GroupFunction) libdispatch_group_leave(env, w.group);
  for (GuestAddr obj : w.retained)
    if (obj) objc_release(env, obj);
  if (w.dispatch_done) libdispatch_item_done(env, w.dispatch_done);
}

}  // namespace

void libc_defer_append(Environment& env, DeferredWork work) {
  DeferredQueue& q = libc_defer_queue(env);
  q.entries.push_back(std::move(work));
  q.queued_count++;
}

void libc_defer_message_send(Environment& env, GuestAddr receiver, std::string_view selector,
                           std::span<const uint32_t> words, std::span<const GuestAddr> retain) {
  if (!receiver) return;
  DeferredWork w{DeferredWork::Kind::MessageSend, receiver, objc_intern_selector(env, selector), 0,
                 {words.begin(), words.end()}, {}};
  objc_retain(env, receiver);
  for (GuestAddr obj : retain) {
    objc_retain(env, obj);
    w.retained.push_back(obj);
  }
  // The receiver goes in last, so it outlives the release of the other retained objects.
  w.retained.push_back(receiver);
  libc_defer_append(env, std::move(w));
}

void libc_defer_block_call(Environment& env, GuestAddr block, std::span<const uint32_t> words,
                         std::span<const GuestAddr> retain) {
  if (!block) return;
  DeferredWork w{DeferredWork::Kind::BlockWithWords, objc_block_copy(env, block), 0, 0,
                 {words.begin(), words.end()}, {retain.begin(), retain.end()}};
  for (GuestAddr obj : retain) objc_retain(env, obj);
  libc_defer_append(env, std::move(w));
}

void libc_defer_block_call_objects(Environment& env, GuestAddr block, std::span<const GuestAddr> objects) {
  if (!block) return;
  DeferredWork w{DeferredWork::Kind::BlockWithObjects, objc_block_copy(env, block), 0, 0,
                 {objects.begin(), objects.end()}, {objects.begin(), objects.end()}};
  for (GuestAddr obj : objects) objc_retain(env, obj);
  libc_defer_append(env, std::move(w));
}

bool libc_defer_run_queued(Environment& env) {
  DeferredQueue& q = libc_defer_queue(env);
  // The limit is read before the loop: with queued_count 5 and taken_count 3, entries 4 and 5 run,
  // and an entry 6 appended by entry 4 waits for the next call. A nested run raises the same
  // taken_count, so the outer loop then takes correspondingly fewer.
  const uint64_t limit = q.queued_count;
  bool ran = false;
  while (q.taken_count < limit && !q.entries.empty()) {
    // The entry leaves the deque before its call, because guest code may append to or drain the
    // deque meanwhile.
    DeferredWork w = std::move(q.entries.front());
    q.entries.pop_front();
    const uint64_t number = ++q.taken_count;
    auto running = q.running.mark(number);
    run_deferred(env, w);
    ran = true;
  }
  return ran;
}

bool libc_defer_finished(const DeferredQueue& q, uint64_t number) {
  return number <= q.taken_count && !q.running.contains(number);
}

bool libc_defer_pending(Environment& env) { return !libc_defer_queue(env).entries.empty(); }

}  // namespace vh

/*
 * Checks when guest heap blocks queued for a later free are really released. A block gets freed by
 * a run loop pass, by the pop of the autorelease pool it is listed in, or through its ticket. An
 * owner's hold keeps it alive past passes and pops until the ticket is disowned or freed.
 */
#include "runtime/core/pending_frees.h"

#include <gtest/gtest.h>

#include "objc_test_env.h"
#include "runtime/objc/lifecycle.h"

namespace vh {
namespace {

bool live(Environment& env, GuestAddr a) { return env.heap.block_size(a).has_value(); }

TEST(PendingGuestFrees, RunLoopPassFreesQueuedBlocksOnce) {
  ObjcTestEnv env;
  GuestAddr queued = env.heap.alloc(40), owned = env.heap.alloc(40);
  env_queue_guest_free(env, queued);
  uint64_t owned_ticket = objc_list_guest_free_in_pool(env, owned, true);  // no pool: its owner decides
  env_free_pending_guest_frees(env);
  EXPECT_FALSE(live(env, queued));
  EXPECT_TRUE(live(env, owned));
  // Disowning a block that was listed without a pool frees nothing yet; the next pass does.
  env_disown_guest_ticket(env, owned_ticket);
  EXPECT_TRUE(live(env, owned));
  env_free_pending_guest_frees(env);
  EXPECT_FALSE(live(env, owned));
  EXPECT_TRUE(env.pending_frees.entries.empty());
}

TEST(PendingGuestFrees, PoolPopFreesWhatNoOwnerHoldsAndAFreedTicketStaysFreed) {
  ObjcTestEnv env;
  objc_autorelease_pool_push(env);
  GuestAddr outer = env.heap.alloc(24);
  uint64_t outer_ticket = objc_list_guest_free_in_pool(env, outer, true);
  objc_autorelease_pool_push(env);
  GuestAddr loose = env.heap.alloc(24), kept = env.heap.alloc(24);
  uint64_t loose_ticket = objc_list_guest_free_in_pool(env, loose, false);
  uint64_t kept_ticket = objc_list_guest_free_in_pool(env, kept, true);
  objc_autorelease_pool_pop(env);
  EXPECT_FALSE(live(env, loose));
  EXPECT_TRUE(live(env, kept));
  // The heap hands the freed block out again; the old ticket must not touch it.
  GuestAddr reused = env.heap.alloc(24);
  // The stale ticket proves nothing unless the address is the same, so a different one ends the
  // test here.
  ASSERT_EQ(reused, loose);
  env_free_guest_ticket(env, loose_ticket);
  env_free_pending_guest_frees(env);
  EXPECT_TRUE(live(env, reused));
  // Let go of after its pool is gone: freed at once.
  env_disown_guest_ticket(env, kept_ticket);
  EXPECT_FALSE(live(env, kept));
  objc_autorelease_pool_pop(env);
  EXPECT_TRUE(live(env, outer));
  // The outer pool is already popped, so freeing the ticket releases the block without another
  // pass.
  env_free_guest_ticket(env, outer_ticket);
  EXPECT_FALSE(live(env, outer));
  EXPECT_TRUE(env.pending_frees.entries.empty());
}

}  // namespace
}  // namespace vh

#include "runtime/core/pending_frees.h"

#include <gtest/gtest.h>

#include "objc_test_env.h"
#include "runtime/objc/lifecycle.h"

namespace vh {
namespace {

bool live(Environment& env, GuestAddr a) { return env.heap.block_size(a).has_value(); }

TEST(PendingGuestFrees, RunLoopPassFreesQueuedBlocksOnce) {
  Environment env;
  GuestAddr queued = env.heap.alloc(40), owned = env.heap.alloc(40);
  env_queue_guest_free(env, queued);
  uint64_t owned_ticket = env_list_guest_free_in_pool(env, owned);  // no pool: waits for its owner
  env_free_pending_guest_frees(env);
  EXPECT_FALSE(live(env, queued));
  EXPECT_TRUE(live(env, owned));
  EXPECT_EQ(env.pending_frees.entries.size(), 1u);
  env_queue_guest_ticket(env, owned_ticket);
  env_free_pending_guest_frees(env);
  EXPECT_FALSE(live(env, owned));
  EXPECT_TRUE(env.pending_frees.entries.empty());
}

TEST(PendingGuestFrees, PoolPopFreesItsBlocksAndAFreedTicketStaysFreed) {
  Environment env;
  objc_autorelease_pool_push(env);
  GuestAddr outer = env.heap.alloc(24);
  uint64_t outer_ticket = env_list_guest_free_in_pool(env, outer);
  objc_autorelease_pool_push(env);
  GuestAddr inner = env.heap.alloc(24);
  uint64_t inner_ticket = env_list_guest_free_in_pool(env, inner);
  env_queue_guest_ticket(env, inner_ticket);
  objc_autorelease_pool_pop(env);
  EXPECT_FALSE(live(env, inner));
  EXPECT_TRUE(live(env, outer));
  // The heap hands the freed block out again; the old ticket, freed already, must not touch it.
  GuestAddr reused = env.heap.alloc(24);
  ASSERT_EQ(reused, inner);
  env_free_guest_ticket(env, inner_ticket);
  env_free_pending_guest_frees(env);
  EXPECT_TRUE(live(env, reused));
  objc_autorelease_pool_pop(env);
  EXPECT_FALSE(live(env, outer));
  env_free_guest_ticket(env, outer_ticket);
  EXPECT_TRUE(env.pending_frees.entries.empty());
}

}  // namespace
}  // namespace vh

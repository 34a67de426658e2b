/*
 * Runs NSOperation, its invocation and block forms, and NSOperationQueue on host-side records
 * found by object address. A queue lists the operations added to it, and the ready ones are sent
 * -start up to the queue's limit, either by the pump or by the add itself. -start lets -main
 * return into a host trampoline, which finishes the operation and launches its completion block. A
 * later pump pass sees isFinished, drops the queue's references and starts what can run next.
 * Trampoline addresses, return records per thread, live queues and pending waits share one state
 * per environment.
 */
#include "runtime/foundation/ops.h"

#include <algorithm>
#include <cstring>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/dyld.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/core/sched_wait.h"
#include "runtime/core/thread.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/thread.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

OperationRuntimeState& ops(Environment& env) { return env_state<OperationRuntimeState>(env); }
// The key of the per-thread maps in the shared state: main returns, block continuations, pending
// waits, completion blocks and the queue a thread works for.
uint32_t self_id(const Environment& env) { return sched_current_thread_id(env); }

GuestAddr sel(Environment& env, std::string_view name) { return objc_intern_selector(env, name); }
uint32_t send(Environment& env, GuestAddr receiver, std::string_view selector, std::span<const uint32_t> words = {}) {
  return objc_send_message(env, receiver, sel(env, selector), words).first;
}
uint32_t send1(Environment& env, GuestAddr receiver, std::string_view selector, uint32_t word) {
  return send(env, receiver, selector, {&word, 1});
}
// A guest BOOL fills only the low byte of the result word, so the rest is masked off: 0x100 reads
// as NO and 0x101 as YES.
bool send_bool(Environment& env, GuestAddr receiver, std::string_view selector) {
  return (send(env, receiver, selector) & 0xFF) != 0;
}

// ---- operation state

OperationState& op_state(Environment& env, GuestAddr op) {
  // The record is made on first use, so an operation that did not pass through the host -init
  // still gets one. Callers look it up again after sending a message or copying a block, because
  // guest code run in between can add or remove records.
  if (OperationState* s = objc_host_object_get_nsoperation(objc_runtime(env), op)) return *s;
  return objc_host_object_insert_nsoperation(objc_runtime(env), op, {});
}
// Looks without creating a record, for the wait conditions and -dealloc, which should not bring
// one into being.
OperationState* op_state_if_any(Environment& env, GuestAddr op) {
  return objc_host_object_get_nsoperation(objc_runtime(env), op);
}

// Change notices go out as messages, so overrides and observers in the guest see them. Each "will"
// call must be paired with a later "did" call for the same key, with the flag changed in between.
void notify(Environment& env, GuestAddr op, bool did, std::string_view key) {
  send1(env, op, did ? "didChangeValueForKey:" : "willChangeValueForKey:", ns_string_intern(env, key));
}

// Registers the host function once and keeps its guest address in the slot; 0 means not registered
// yet. The slot has to be one in the shared state, so that later calls find the same address.
GuestAddr trampoline(Environment& env, GuestAddr& slot, std::string_view name, HostFn fn) {
  if (!slot) slot = dyld_trampoline_address(dyld_register_host_trampoline(env, name, fn));
  return slot;
}

// Drops the records that a guest exception left behind: those of calls deeper (lower stack
// pointer) than the one returning now.
template <class Record>
void drop_deeper(std::vector<Record>& stack, GuestAddr sp) {
  while (!stack.empty() && stack.back().sp < sp) stack.pop_back();
}

// Continues the guest in the block's invoke function with the block in r0.
void jump_to_block(Environment& env, GuestAddr block) {
  // LR and r1 to r3 are left alone here: the caller sets the block's arguments and return address,
  // and LR decides what runs once the block is done.
  env.cpu->set_reg(0, block);
  env.cpu->set_pc(objc_block_invoke(env, block));
}

// Entered when -main returns, since -start put this function's trampoline in LR. It takes the
// thread's innermost record, finishes that operation and resumes whoever called -start. Records
// form a stack because a -main may itself start another operation on the same thread.
void ns_operation_main_returned(Environment& env) {
  auto& stacks = ops(env).main_returns;
  auto it = stacks.find(self_id(env));
  // The stack grows down, so a record with a lower sp belongs to a deeper call. With records at
  // 0x1000 and 0x0F00 and a return at 0x1000, the second was left by an exception and is dropped,
  // and the first is the match.
  if (it != stacks.end()) drop_deeper(it->second, env.cpu->get_sp());
  if (it == stacks.end() || it->second.empty())
    env_guest_crash(env, "NSOperation -main returned without a matching -start");
  // Copied and popped before finishing, because the notices sent by ns_operation_finish can run
  // guest code that starts another operation and changes this same stack.
  OperationReturnRecord r = it->second.back();
  it->second.pop_back();
  ns_operation_finish(env, r.operation);
  env.cpu->set_pc(r.return_address);
}

// Entered when a block that has others after it returns. With blocks A, B and C, -main enters A
// with next index 1. After A this stores index 2 and enters B with LR on the trampoline again.
// After B nothing follows C, so C gets the original return address and goes straight back to the
// caller of -main.
void ns_block_operation_next_block(Environment& env) {
  auto& stacks = ops(env).block_continuations;
  auto it = stacks.find(self_id(env));
  if (it != stacks.end()) drop_deeper(it->second, env.cpu->get_sp());
  if (it == stacks.end() || it->second.empty())
    env_guest_crash(env, "NSBlockOperation block returned without a pending operation");
  // The block list is read afresh from the operation at each step, so a block added while this
  // continuation was pending is run too.
  BlockContinuationRecord r = it->second.back();
  it->second.pop_back();
  // Skip nil entries: nothing near address 0 is run.
  std::vector<GuestAddr> blocks = op_state(env, r.operation).execution_blocks;
  while (r.next_index < blocks.size() && blocks[r.next_index] == 0) r.next_index++;
  // Reached when only nil entries were left, as with the list A, nil: the chain ends as if the
  // last block had just returned.
  if (r.next_index >= blocks.size()) {
    env.cpu->set_pc(r.return_address);
    return;
  }
  GuestAddr block = blocks[r.next_index];
  if (r.next_index + 1 < blocks.size()) {
    r.next_index++;
    // The record popped above goes back with its index moved on; its return address and sp stay
    // those of the original -main call.
    ops(env).block_continuations[self_id(env)].push_back(r);
    env.cpu->set_lr(ops(env).next_block_trampoline);
  } else {
    env.cpu->set_lr(r.return_address);
  }
  jump_to_block(env, block);
}

// ---- NSOperation

GuestAddr NSOperation_init(Environment& env, GuestAddr self, GuestAddr) {
  op_state(env, self);
  return self;
}
// Starts the work but does not see it end: it marks the operation executing, redirects the return
// of -main and tail-sends -main. ns_operation_main_returned does the rest, so the flags and
// notices for finishing are not handled here.
void NSOperation_start(Environment& env, GuestAddr self, GuestAddr) {
  OperationState& s = op_state(env, self);
  if (s.finished || s.executing)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[NSOperation start]: operation is already executing or finished");
  // An operation cancelled before it starts skips -main but still finishes. Otherwise its
  // dependents would stay unready and its queue would keep it listed.
  if (s.cancelled) {
    ns_operation_finish(env, self);
    return;
  }
  notify(env, self, false, "isExecuting");
  // Looked up again because the notice just sent may have run observers.
  op_state(env, self).executing = true;
  notify(env, self, true, "isExecuting");
  GuestAddr back = trampoline(env, ops(env).main_returned_trampoline, "<NSOperation main returned>",
                              &ns_operation_main_returned);
  // LR must be saved before it is overwritten below: it is the address -start would have returned
  // to. The sp lets drop_deeper tell this call from ones that were abandoned.
  ops(env).main_returns[self_id(env)].push_back({env.cpu->get_lr(), self, env.cpu->get_sp()});
  env.cpu->set_lr(back);
  thread_tail_send_message(env, self, sel(env, "main"), {});
}
// The default work: the invocation if there is one, else the execution blocks in order. A plain
// operation with neither returns at once, and the caller's LR, usually the trampoline set by
// -start, finishes it.
void NSOperation_main(Environment& env, GuestAddr self, GuestAddr) {
  OperationState& s = op_state(env, self);
  if (s.invocation) {
    // A tail send, so -invoke returns directly to the caller of -main and needs no record of its
    // own.
    thread_tail_send_message(env, s.invocation, sel(env, "invoke"), {});
    return;
  }
  std::vector<GuestAddr> blocks = s.execution_blocks;
  std::vector<uint32_t> words = s.block_argument_words;
  size_t first = 0;
  while (first < blocks.size() && blocks[first] == 0) first++;  // nil entries are skipped
  if (first == blocks.size()) return;
  // Argument words come from ns_operation_queue_add_block_call. The block takes r0, so words {a,
  // b} go to r1 and r2, and r3 is the last register available. This path enters a single block and
  // leaves LR as it was.
  if (!words.empty()) {
    for (size_t k = 0; k < words.size() && k < 3; k++) env.cpu->set_reg(unsigned(k + 1), words[k]);
    jump_to_block(env, blocks[first]);
    return;
  }
  // A continuation is needed only when entries follow. For nil, A, B the first block is at index 1
  // and the record starts at 2; a lone block returns straight to the caller of -main.
  if (first + 1 < blocks.size()) {
    GuestAddr next = trampoline(env, ops(env).next_block_trampoline, "<NSBlockOperation next block>",
                                &ns_block_operation_next_block);
    ops(env).block_continuations[self_id(env)].push_back({env.cpu->get_lr(), self, first + 1, env.cpu->get_sp()});
    env.cpu->set_lr(next);
  }
  jump_to_block(env, blocks[first]);
}
// Only raises a flag and sends its notices once; a running -main is not interrupted and has to ask
// isCancelled itself. An operation that has not begun finishes without running when it is sent
// -start.
void NSOperation_cancel(Environment& env, GuestAddr self, GuestAddr) {
  if (op_state(env, self).cancelled) return;
  notify(env, self, false, "isCancelled");
  op_state(env, self).cancelled = true;
  notify(env, self, true, "isCancelled");
}
bool NSOperation_isCancelled(Environment& env, GuestAddr self, GuestAddr) { return op_state(env, self).cancelled; }
bool NSOperation_isExecuting(Environment& env, GuestAddr self, GuestAddr) { return op_state(env, self).executing; }
bool NSOperation_isFinished(Environment& env, GuestAddr self, GuestAddr) { return op_state(env, self).finished; }
bool NSOperation_isConcurrent(Environment&, GuestAddr, GuestAddr) { return false; }
// Asks each dependency by message, so a subclass that keeps its own flags is heard. The list is
// copied because those messages run guest code that may edit it. Cancelling a dependency is not
// enough: it must also report finished. A nil entry counts as unfinished.
bool NSOperation_isReady(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> deps = op_state(env, self).dependencies;
  for (GuestAddr d : deps)
    if (!d || !send_bool(env, d, "isFinished")) return false;
  return true;
}
// Duplicates are kept, each with its own reference; -removeDependency: takes out one entry and
// gives back one reference, so the two stay balanced.
void NSOperation_addDependency(Environment& env, GuestAddr self, GuestAddr, GuestAddr dep) {
  if (dep) objc_retain(env, dep);
  op_state(env, self).dependencies.push_back(dep);
}
void NSOperation_removeDependency(Environment& env, GuestAddr self, GuestAddr, GuestAddr dep) {
  auto& deps = op_state(env, self).dependencies;
  auto it = std::find(deps.begin(), deps.end(), dep);
  if (it == deps.end()) return;
  deps.erase(it);
  if (dep) objc_release(env, dep);
}
// The array is autoreleased, so the callers hand it to the guest without owning it. They pass a
// copied list, which makes the result a snapshot that later changes do not touch.
GuestAddr new_array(Environment& env, const std::vector<GuestAddr>& ids) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
}
GuestAddr NSOperation_dependencies(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> deps = op_state(env, self).dependencies;
  return new_array(env, deps);
}
int32_t NSOperation_queuePriority(Environment& env, GuestAddr self, GuestAddr) {
  return op_state(env, self).queue_priority;
}
void NSOperation_setQueuePriority(Environment& env, GuestAddr self, GuestAddr, int32_t p) {
  op_state(env, self).queue_priority = p;
}
double NSOperation_threadPriority(Environment& env, GuestAddr self, GuestAddr) {
  return op_state(env, self).thread_priority;
}
void NSOperation_setThreadPriority(Environment& env, GuestAddr self, GuestAddr, double p) {
  op_state(env, self).thread_priority = p;
}
GuestAddr NSOperation_completionBlock(Environment& env, GuestAddr self, GuestAddr) {
  return op_state(env, self).completion_block;
}
void NSOperation_setCompletionBlock(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  op_state(env, self);
  // The new block is copied before the record is fetched and the old one is released after the new
  // one is stored. Both steps can run the block's copy and dispose helpers, and this order also
  // works when the block set is the one already held.
  GuestAddr copy = block ? objc_block_copy(env, block) : 0;
  OperationState& s = op_state(env, self);
  GuestAddr old = s.completion_block;
  s.completion_block = copy;
  if (old) objc_block_release(env, old);
}
// Waits for the host flag that ns_operation_finish sets. The condition looks the record up each
// time instead of holding a pointer across the wait.
void NSOperation_waitUntilFinished(Environment& env, GuestAddr self, GuestAddr) {
  sched_block_until(env, "an NSOperation", [self](Environment& e) {
    OperationState* s = op_state_if_any(e, self);
    return s && s->finished;
  });
}
void NSOperation_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (OperationState* p = op_state_if_any(env, self)) {
    // Works on a copy, because the releases below can run other objects' -dealloc and change the
    // record store. The references given back are those taken by the setters, initialisers and add
    // calls. A completion block that was already launched is not among them, since finishing moves
    // it out of the record.
    OperationState s = *p;
    for (GuestAddr d : s.dependencies)
      if (d) objc_release(env, d);
    for (GuestAddr a : s.retained_arguments)
      if (a) objc_release(env, a);
    if (s.invocation) objc_release(env, s.invocation);
    if (s.completion_block) objc_block_release(env, s.completion_block);
    for (GuestAddr b : s.execution_blocks)
      if (b) objc_block_release(env, b);
  }
  objc_free_object(env, self);
}

// ---- NSInvocationOperation

GuestAddr NSInvocationOperation_initWithTarget(Environment& env, GuestAddr self, GuestAddr, GuestAddr target,
                                               GuestAddr selector, GuestAddr object) {
  op_state(env, self);
  GuestAddr signature = send1(env, target, "methodSignatureForSelector:", selector);
  // The target has no such method: the half-made operation is released and nil returned, as a
  // failed initialiser does.
  if (!signature) {
    objc_release(env, self);
    return 0;
  }
  GuestAddr inv = send1(env, objc_class_by_name(env, "NSInvocation"), "invocationWithMethodSignature:", signature);
  send1(env, inv, "setTarget:", target);
  send1(env, inv, "setSelector:", selector);
  // The count includes self and _cmd, so a method without arguments reports 2 and the object is
  // left out. One with an argument reports 3, and its first own argument has index 2.
  if (send(env, signature, "numberOfArguments") > 2) {
    GuestHeap& heap = env_heap(env);
    // -setArgument:atIndex: takes a pointer to the value, so the object's address is put in a
    // guest cell. The invocation copies the value out, which is why the cell can be freed right
    // after.
    GuestAddr block = heap.alloc(4);
    env.mem().write_u32(block, object);
    const uint32_t words[] = {block, 2};
    send(env, inv, "setArgument:atIndex:", words);
    heap.free(block);
  }
  // The operation may run long after this call, so the invocation must hold its target and object.
  // The invocation itself comes autoreleased from its factory method and needs the retain below to
  // outlive the pool.
  send(env, inv, "retainArguments");
  objc_retain(env, inv);
  op_state(env, self).invocation = inv;
  return self;
}
// A nil invocation is accepted; -main then finds no work and returns.
GuestAddr NSInvocationOperation_initWithInvocation(Environment& env, GuestAddr self, GuestAddr, GuestAddr inv) {
  op_state(env, self);
  if (inv) {
    objc_retain(env, inv);
    send(env, inv, "retainArguments");
  }
  op_state(env, self).invocation = inv;
  return self;
}
GuestAddr NSInvocationOperation_invocation(Environment& env, GuestAddr self, GuestAddr) {
  return op_state(env, self).invocation;
}
// Reads the invocation's raw return bytes and turns them into an object according to the type
// encoding: objects and classes pass through, and numbers are boxed in an NSNumber. Without an
// invocation, or once cancelled, the result is nil.
GuestAddr NSInvocationOperation_result(Environment& env, GuestAddr self, GuestAddr) {
  OperationState& s = op_state(env, self);
  if (!s.invocation || s.cancelled) return 0;
  GuestAddr inv = s.invocation;
  GuestAddr signature = send(env, inv, "methodSignature");
  std::string type = env.mem().read_cstring(send(env, signature, "methodReturnType"));
  uint32_t length = send(env, signature, "methodReturnLength");
  GuestHeap& heap = env_heap(env);
  // At least four bytes, because a whole word is read back even when the method returns a char or
  // a short. The casts below keep only the bytes that belong to the type: a low byte of 0xFF gives
  // -1 for 'c' and 255 for 'C'.
  GuestAddr block = heap.alloc(std::max<uint32_t>(length, 4));
  send1(env, inv, "getReturnValue:", block);
  uint32_t w = env.mem().read_u32(block);
  uint64_t d = length >= 8 ? env.mem().read_u64(block) : w;
  heap.free(block);
  // Skips type qualifiers in front of the type itself: "Vv" is a oneway void and yields 'v'.
  size_t k = type.find_first_not_of("rRVNOno");
  char c = k == std::string::npos ? 0 : type[k];
  auto number = [&](const NumberValue& v) { return ns_number_new_autoreleased(env, v); };
  float f;
  double dv;
  switch (c) {
    case '@':
    case '#': return w;
    case 'c':
    case 'B': return number(NumberValue::of_int(int8_t(w)));
    case 's': return number(NumberValue::of_int(int16_t(w)));
    case 'i':
    case 'l': return number(NumberValue::of_int(int32_t(w)));
    case 'q': return number(NumberValue::of_int(int64_t(d)));
    case 'C': return number(NumberValue::of_uint(uint8_t(w)));
    case 'S': return number(NumberValue::of_uint(uint16_t(w)));
    case 'I':
    case 'L': return number(NumberValue::of_uint(w));
    case 'Q': return number(NumberValue::of_uint(d));
    // The bits are copied, not converted: the word already holds the float's representation, and a
    // cast would treat it as an integer.
    case 'f': std::memcpy(&f, &w, 4); return number(NumberValue::of_float(f));
    case 'd': std::memcpy(&dv, &d, 8); return number(NumberValue::of_double(dv));
    // An empty encoding, which left c at 0, is treated like void.
    case 'v':
    case 0:
      objc_raise_exception(env, "NSInvocationOperationVoidResultException",
                           "-[NSInvocationOperation result]: void result");
    default:
      env_guest_crash(env, std::string("-[NSInvocationOperation result] for return type '") + c +
                               "' is not implemented yet");
  }
}

// ---- NSBlockOperation

GuestAddr NSBlockOperation_blockOperationWithBlock(Environment& env, GuestAddr cls, GuestAddr, GuestAddr block) {
  // Allocates the receiving class, so a subclass gets an instance of itself. No -init is sent;
  // op_state makes the record. A nil block is stored as 0, which the run steps skip.
  GuestAddr op = objc_alloc_instance(env, cls);
  GuestAddr copy = block ? objc_block_copy(env, block) : 0;
  op_state(env, op).execution_blocks.push_back(copy);
  return objc_autorelease(env, op);
}
void NSBlockOperation_addExecutionBlock(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  op_state(env, self);
  GuestAddr copy = block ? objc_block_copy(env, block) : 0;
  op_state(env, self).execution_blocks.push_back(copy);
}
GuestAddr NSBlockOperation_executionBlocks(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> blocks = op_state(env, self).execution_blocks;
  // An NSArray cannot hold nil, so the empty entries are left out of what the guest sees.
  std::erase(blocks, GuestAddr(0));
  return new_array(env, blocks);
}

// ---- queues

OperationQueueState* queue_state_if_any(Environment& env, GuestAddr q) {
  return q ? objc_host_object_get_nsoperationqueue(objc_runtime(env), q) : nullptr;
}
OperationQueueState& queue_state(Environment& env, GuestAddr q) {
  if (OperationQueueState* s = queue_state_if_any(env, q)) return *s;
  return objc_host_object_insert_nsoperationqueue(objc_runtime(env), q, {});
}

// Hands the pump to the scheduler, which is how queued work moves on after the add call. It is set
// each time a queue goes live, and repeating it stores the same pointer.
void install_pumps(Environment& env) { env.sched.operation_queues_pump = &ns_operation_queues_pump; }
// The live list holds no reference to the queue, so -dealloc has to take the queue out again.
void make_live(Environment& env, GuestAddr q) {
  install_pumps(env);
  ops(env).live_queues.push_back(q);
}

// Made on first use and kept for good. Its record, marked as main with a limit of one, goes in
// before make_live, because a queue counts as live only when it has both a list entry and a
// record.
GuestAddr main_queue(Environment& env, GuestAddr cls) {
  GuestAddr& q = ops(env).main_queue;
  if (!q) {
    q = objc_alloc_instance(env, cls);
    objc_make_permanent(env, q);
    OperationQueueState s;
    s.is_main = true;
    s.max_concurrent = 1;
    objc_host_object_insert_nsoperationqueue(objc_runtime(env), q, s);
    make_live(env, q);
  }
  return q;
}

GuestAddr NSOperationQueue_mainQueue(Environment& env, GuestAddr cls, GuestAddr) { return main_queue(env, cls); }
// With no guest thread current, the caller is on the main thread and gets the main queue. Other
// threads get the queue noted when start_on_new_thread made them, or nil if no queue did.
GuestAddr NSOperationQueue_currentQueue(Environment& env, GuestAddr cls, GuestAddr) {
  if (!env.current_thread) return send(env, cls, "mainQueue");
  auto& map = ops(env).queue_of_thread;
  auto it = map.find(self_id(env));
  return it == map.end() ? 0 : it->second;
}
GuestAddr NSOperationQueue_init(Environment& env, GuestAddr self, GuestAddr) {
  queue_state(env, self);
  make_live(env, self);
  return self;
}
void NSOperationQueue_addOperation(Environment& env, GuestAddr self, GuestAddr, GuestAddr op) {
  if (op) ns_operation_queue_add(env, self, op);
}
void NSOperationQueue_addOperationWithBlock(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  queue_state(env, self);
  GuestAddr op = objc_alloc_instance(env, objc_class_by_name(env, "NSBlockOperation"));
  op_state(env, op).execution_blocks.push_back(block ? objc_block_copy(env, block) : 0);
  ns_operation_queue_add(env, self, op);
  // Gives back the reference from the allocation; the queue took its own when the operation was
  // added.
  objc_release(env, op);
}
// A waiting call can be run again from its top until the wait is over. The list saved under the
// thread's id marks such a re-run, so the operations are not added twice, which would raise an
// exception because they are already enqueued.
void NSOperationQueue_addOperations(Environment& env, GuestAddr self, GuestAddr, GuestAddr array, uint32_t wait) {
  queue_state(env, self);
  const uint32_t me = self_id(env);
  auto& pending = ops(env).pending_add_waits;
  std::vector<GuestAddr> list;
  if (auto it = pending.find(me); it != pending.end()) {
    list = it->second;  // a re-run of a waiting call: the operations are in already
  } else {
    list = array ? ns_array_to_vec(env, array) : std::vector<GuestAddr>{};
    std::erase(list, GuestAddr(0));
    for (GuestAddr op : list) ns_operation_queue_add(env, self, op);
    if (!wait) return;
    for (GuestAddr op : list) objc_retain(env, op);  // asked until the wait ends
    ops(env).pending_add_waits[me] = list;
  }
  // An operation that keeps its own flags (a concurrent one finishing on a thread of its own)
  // is asked; the host flag answers for the others without a message.
  auto all_finished = [&list](Environment& e) {
    return std::all_of(list.begin(), list.end(), [&e](GuestAddr op) {
      OperationState* s = op_state_if_any(e, op);
      return (s && s->finished) || send_bool(e, op, "isFinished");
    });
  };
  // On false the wait is not over: the saved list and the extra references must stay for the
  // re-run. They are given back only below, after the condition has held.
  if (!sched_block_until(env, "NSOperationQueue operations", all_finished)) return;
  ops(env).pending_add_waits.erase(me);
  for (GuestAddr op : list) objc_release(env, op);
}
GuestAddr NSOperationQueue_operations(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> list = queue_state(env, self).operations;
  return new_array(env, list);
}
uint32_t NSOperationQueue_operationCount(Environment& env, GuestAddr self, GuestAddr) {
  return uint32_t(queue_state(env, self).operations.size());
}
int32_t NSOperationQueue_maxConcurrentOperationCount(Environment& env, GuestAddr self, GuestAddr) {
  return queue_state(env, self).max_concurrent;
}
void NSOperationQueue_setMaxConcurrentOperationCount(Environment& env, GuestAddr self, GuestAddr, int32_t n) {
  OperationQueueState& s = queue_state(env, self);
  // The main queue keeps its limit of one. Other values are stored as given, and
  // ns_operation_queue_start_ready decides what zero and negative ones mean.
  if (!s.is_main) s.max_concurrent = n;
}
bool NSOperationQueue_isSuspended(Environment& env, GuestAddr self, GuestAddr) {
  return queue_state(env, self).suspended;
}
void NSOperationQueue_setSuspended(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  // Only the flag changes. Operations already running go on, and after a resume the waiting ones
  // start the next time the queue is asked for ready work.
  queue_state(env, self).suspended = (flag & 0xFF) != 0;
}
GuestAddr NSOperationQueue_name(Environment& env, GuestAddr self, GuestAddr) { return queue_state(env, self).name; }
void NSOperationQueue_setName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name) {
  queue_state(env, self);
  // -copy is a message and can run guest code, so the record is fetched after it. The old name is
  // released last, once the record no longer refers to it.
  GuestAddr copy = name ? send(env, name, "copy") : 0;
  OperationQueueState& s = queue_state(env, self);
  GuestAddr old = s.name;
  s.name = copy;
  if (old) objc_release(env, old);
}
void NSOperationQueue_cancelAllOperations(Environment& env, GuestAddr self, GuestAddr) {
  // Iterates over a copy, since -cancel notifies observers that may change the queue. Cancelled
  // operations stay listed: those not yet begun are still started when ready, and -start then
  // finishes them without running -main.
  std::vector<GuestAddr> list = queue_state(env, self).operations;
  for (GuestAddr op : list) send(env, op, "cancel");
}
void NSOperationQueue_waitUntilAllOperationsAreFinished(Environment& env, GuestAddr self, GuestAddr) {
  // Main-queue operations run on the main thread, so waiting for them there would block the one
  // thread that can empty the list.
  if (!env.current_thread && queue_state(env, self).is_main) return;
  sched_block_until(env, "NSOperationQueue operations", [self](Environment& e) {
    OperationQueueState* s = queue_state_if_any(e, self);
    return !s || s->operations.empty();
  });
}
void NSOperationQueue_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // Leaves the live list first, so that no step run by the releases below picks this queue for new
  // work. The running list needs no release here: each entry holds a reference to the queue, which
  // the pump gives back when it removes the entry.
  std::erase(ops(env).live_queues, self);
  if (OperationQueueState* p = queue_state_if_any(env, self)) {
    OperationQueueState s = *p;
    for (GuestAddr op : s.operations)
      if (op) objc_release(env, op);
    if (s.name) objc_release(env, s.name);
  }
  objc_free_object(env, self);
}

constexpr HostMethod kOperationMethods[] = {
    {"init", host_fn<&NSOperation_init>},
    {"start", host_fn<&NSOperation_start>},
    {"main", host_fn<&NSOperation_main>},
    {"cancel", host_fn<&NSOperation_cancel>},
    {"isCancelled", host_fn<&NSOperation_isCancelled>},
    {"isExecuting", host_fn<&NSOperation_isExecuting>},
    {"isFinished", host_fn<&NSOperation_isFinished>},
    {"isConcurrent", host_fn<&NSOperation_isConcurrent>},
    {"isReady", host_fn<&NSOperation_isReady>},
    {"addDependency:", host_fn<&NSOperation_addDependency>},
    {"removeDependency:", host_fn<&NSOperation_removeDependency>},
    {"dependencies", host_fn<&NSOperation_dependencies>},
    {"queuePriority", host_fn<&NSOperation_queuePriority>},
    {"setQueuePriority:", host_fn<&NSOperation_setQueuePriority>},
    {"threadPriority", host_fn<&NSOperation_threadPriority>},
    {"setThreadPriority:", host_fn<&NSOperation_setThreadPriority>},
    {"completionBlock", host_fn<&NSOperation_completionBlock>},
    {"setCompletionBlock:", host_fn<&NSOperation_setCompletionBlock>},
    {"waitUntilFinished", host_fn<&NSOperation_waitUntilFinished>},
    {"dealloc", host_fn<&NSOperation_dealloc>},
};
constexpr HostMethod kInvocationOperationMethods[] = {
    {"initWithTarget:selector:object:", host_fn<&NSInvocationOperation_initWithTarget>},
    {"initWithInvocation:", host_fn<&NSInvocationOperation_initWithInvocation>},
    {"invocation", host_fn<&NSInvocationOperation_invocation>},
    {"result", host_fn<&NSInvocationOperation_result>},
};
constexpr HostMethod kBlockOperationClassMethods[] = {
    {"blockOperationWithBlock:", host_fn<&NSBlockOperation_blockOperationWithBlock>},
};
constexpr HostMethod kBlockOperationMethods[] = {
    {"addExecutionBlock:", host_fn<&NSBlockOperation_addExecutionBlock>},
    {"executionBlocks", host_fn<&NSBlockOperation_executionBlocks>},
};
constexpr HostMethod kQueueClassMethods[] = {
    {"mainQueue", host_fn<&NSOperationQueue_mainQueue>},
    {"currentQueue", host_fn<&NSOperationQueue_currentQueue>},
};
constexpr HostMethod kQueueMethods[] = {
    {"init", host_fn<&NSOperationQueue_init>},
    {"addOperation:", host_fn<&NSOperationQueue_addOperation>},
    {"addOperationWithBlock:", host_fn<&NSOperationQueue_addOperationWithBlock>},
    {"addOperations:waitUntilFinished:", host_fn<&NSOperationQueue_addOperations>},
    {"operations", host_fn<&NSOperationQueue_operations>},
    {"operationCount", host_fn<&NSOperationQueue_operationCount>},
    {"maxConcurrentOperationCount", host_fn<&NSOperationQueue_maxConcurrentOperationCount>},
    {"setMaxConcurrentOperationCount:", host_fn<&NSOperationQueue_setMaxConcurrentOperationCount>},
    {"isSuspended", host_fn<&NSOperationQueue_isSuspended>},
    {"setSuspended:", host_fn<&NSOperationQueue_setSuspended>},
    {"name", host_fn<&NSOperationQueue_name>},
    {"setName:", host_fn<&NSOperationQueue_setName>},
    {"cancelAllOperations", host_fn<&NSOperationQueue_cancelAllOperations>},
    {"waitUntilAllOperationsAreFinished", host_fn<&NSOperationQueue_waitUntilAllOperationsAreFinished>},
    {"dealloc", host_fn<&NSOperationQueue_dealloc>},
};
// The invocation and block classes inherit -start, -main, -cancel and -dealloc from NSOperation.
// That is why NSOperation_main and NSOperation_dealloc handle invocations and blocks alike.
constexpr HostClassDescriptor kOpsClasses[] = {
    {"NSOperation", {}, kOperationMethods, "NSObject"},
    {"NSInvocationOperation", {}, kInvocationOperationMethods, "NSOperation"},
    {"NSBlockOperation", kBlockOperationClassMethods, kBlockOperationMethods, "NSOperation"},
    {"NSOperationQueue", kQueueClassMethods, kQueueMethods, "NSObject"},
};

// Sends start to a main-queue operation through the guest's objc_msgSend, so the registers the
// host -start sets take effect; the operation normally runs to its end inside this call.
void start_on_main_thread(Environment& env, GuestAddr op) {
  env_call_guest(env, objc_guest_msgsend_address(env, "NSOperationQueue"), {op, sel(env, "start")});
}

void start_on_new_thread(Environment& env, GuestAddr queue, GuestAddr op) {
  GuestAddr thread = objc_alloc_instance(env, objc_class_by_name(env, "NSThread"));
  // This reference is for the thread record below, which names the operation as its target. It is
  // separate from the one the queue's running list holds.
  objc_retain(env, op);
  NSThreadState s;
  s.target = op;
  s.selector = sel(env, "start");
  objc_host_object_insert_nsthread(objc_runtime(env), thread, s);
  ns_thread_start(env, thread);
  objc_release(env, thread);
  // Finds the guest thread just made by its NSThread object, to note which queue it works for;
  // +currentQueue reads that. The object was released above, so its address is only compared here.
  for (const GuestThread& t : env.threads)
    if (t.thread_object == thread && !t.finished) ops(env).queue_of_thread[t.id] = queue;
}

// The host function of "<NSOperation completion done>": a completion block returned on its own
// thread, which gives its copy back and ends.
void ns_operation_completion_done(Environment& env) {
  auto& blocks = ops(env).completion_blocks;
  if (auto it = blocks.find(self_id(env)); it != blocks.end()) {
    const GuestAddr block = it->second;
    // The entry goes before the release, as disposing of the block can run guest code.
    blocks.erase(it);
    objc_block_release(env, block);
  }
  if (env.current_thread) sched_finish_current_thread(env, 0);
}

// Runs a completion block on a new detached thread, which takes over the block's copy. Whatever
// thread waits for what the block does (the main one included) is not the one it needs.
void start_completion_thread(Environment& env, GuestAddr block) {
  const GuestAddr done = trampoline(env, ops(env).completion_done_trampoline, "<NSOperation completion done>",
                                    &ns_operation_completion_done);
  const uint32_t args[1] = {block};
  const uint32_t id = sched_spawn_thread(env, objc_block_invoke(env, block), args);
  GuestThread* t = sched_find_thread(env, id);
  // The block's invoke function returns into the host function, which releases the block and ends
  // the thread. LR and the map entry below have to be in place before the thread runs.
  t->context.lr = done;
  t->detached = true;
  ops(env).completion_blocks[id] = block;
}

}  // namespace

// Ends an operation, whether -main ran or a cancelled one was skipped. Both "will" notices precede
// the flag changes and both "did" notices follow them, so observers can compare old and new
// values. The completion block is moved out of the record, so it is launched once and its
// reference passes to the new thread.
void ns_operation_finish(Environment& env, GuestAddr op) {
  notify(env, op, false, "isExecuting");
  notify(env, op, false, "isFinished");
  OperationState& s = op_state(env, op);
  s.executing = false;
  s.finished = true;
  GuestAddr completion = s.completion_block;
  s.completion_block = 0;
  notify(env, op, true, "isExecuting");
  notify(env, op, true, "isFinished");
  if (completion) start_completion_thread(env, completion);
}

// The address is compared with the live list before any record is looked up, so a queue that has
// been deallocated is recognised by its address alone.
bool ns_operation_queue_is_live(Environment& env, GuestAddr queue) {
  auto& live = ops(env).live_queues;
  return std::find(live.begin(), live.end(), queue) != live.end() && queue_state_if_any(env, queue);
}

void ns_operation_queue_add(Environment& env, GuestAddr queue, GuestAddr op) {
  queue_state(env, queue);
  OperationState& s = op_state(env, op);
  // An operation can be queued once in its life: nothing here clears the enqueued flag, even after
  // it has finished and left the queue.
  if (s.enqueued || s.finished || s.executing)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[NSOperationQueue addOperation:]: operation is finished, is executing, or is already in a "
                         "queue");
  s.enqueued = true;
  // This reference belongs to the queue's operation list. The pump gives it back when the
  // operation has finished, or -dealloc does if the queue goes first.
  objc_retain(env, op);
  queue_state(env, queue).operations.push_back(op);
  // On a guest thread the operation is only listed, and a later pump pass starts it. Main-queue
  // operations are also left to the pump, so that they do not run inside the call that adds them.
  if (env.current_thread) return;
  if (queue_state(env, queue).is_main) return;
  if (!ns_operation_queue_is_live(env, queue)) return;
  // Asking operations whether they are ready and starting them runs guest code, which might drop
  // the last other reference to the queue.
  objc_retain(env, queue);
  ns_operation_queue_start_ready(env, queue);
  objc_release(env, queue);
}

// Starts as many ready operations as the queue has free slots, highest priority first. Works on
// copies of both lists, because isReady and -start run guest code that can add operations or even
// end the queue.
void ns_operation_queue_start_ready(Environment& env, GuestAddr queue) {
  OperationQueueState* p = queue_state_if_any(env, queue);
  if (!p || p->suspended) return;
  std::vector<GuestAddr> list = p->operations, running = p->running;
  const bool is_main = p->is_main;
  // A negative limit means up to 8 at once and zero means one. With -1 and three running, five
  // slots are free; with a limit of 3 and three running there are none and nothing starts.
  int64_t limit = p->max_concurrent < 0 ? 8 : p->max_concurrent == 0 ? 1 : p->max_concurrent;
  int64_t free_slots = limit - int64_t(running.size());
  if (free_slots <= 0) return;
  struct Candidate {
    int32_t priority;
    size_t position;
    GuestAddr op;
  };
  std::vector<Candidate> candidates;
  for (size_t pos = 0; pos < list.size(); pos++) {
    GuestAddr op = list[pos];
    if (std::find(running.begin(), running.end(), op) != running.end()) continue;
    if (!op || !send_bool(env, op, "isReady")) continue;
    candidates.push_back({op_state(env, op).queue_priority, pos, op});
  }
  // The sort is stable, so equal priorities keep the order in which they were added: priorities 0,
  // 4, 0 start as the second, first and third.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.priority > b.priority; });
  for (const Candidate& c : candidates) {
    if (free_slots <= 0 || !ns_operation_queue_is_live(env, queue)) break;
    // A running entry owns one reference to its operation and one to its queue, both given back by
    // the pump. The entry is stored before the start, so a nested call made while the operation
    // starts sees it as running and does not start it again.
    objc_retain(env, c.op);
    objc_retain(env, queue);
    queue_state(env, queue).running.push_back(c.op);
    free_slots--;
    if (is_main)
      start_on_main_thread(env, c.op);
    else
      start_on_new_thread(env, queue, c.op);
  }
}

// The regular step of all live queues: first clears out the running operations that have finished,
// then fills the freed slots. It acts only when no guest thread is current, and the main queue is
// passed over unless the caller includes it.
void ns_operation_queues_pump(Environment& env, bool include_main_queue) {
  if (env.current_thread) return;
  // A copy, since the messages sent below can create or end queues. Each one is checked again
  // before it is used.
  std::vector<GuestAddr> live = ops(env).live_queues;
  for (GuestAddr q : live) {
    if (!ns_operation_queue_is_live(env, q)) continue;
    if (!include_main_queue && q == ops(env).main_queue) continue;
    objc_retain(env, q);
    std::vector<GuestAddr> running = queue_state(env, q).running;
    for (GuestAddr op : running) {
      // Asked by message, not by the host flag, so a subclass that reports its own state can end
      // its stay in the queue.
      if (!send_bool(env, op, "isFinished")) continue;
      OperationQueueState* s = queue_state_if_any(env, q);
      if (!s) break;
      if (auto it = std::find(s->running.begin(), s->running.end(), op); it != s->running.end()) s->running.erase(it);
      // Comparing sizes shows whether the operation was still listed, and so whether the list's
      // reference has to be given back besides that of the running entry.
      size_t before = s->operations.size();
      std::erase(s->operations, op);
      bool was_listed = s->operations.size() != before;
      objc_release(env, op);
      if (was_listed) objc_release(env, op);
      // The queue reference taken when the operation started. The retain at the top of the loop
      // keeps the queue alive past this point.
      objc_release(env, q);
      if (!ns_operation_queue_is_live(env, q)) break;
    }
    if (ns_operation_queue_is_live(env, q)) ns_operation_queue_start_ready(env, q);
    objc_release(env, q);
  }
}

// Calls a block with arguments by way of a queue. A nil queue or the main queue goes to the
// deferred block calls and makes no operation; any other queue gets the block wrapped in one. A
// nil block does nothing.
void ns_operation_queue_call_block(Environment& env, GuestAddr queue, GuestAddr block,
                                   std::span<const uint32_t> words, std::span<const GuestAddr> retain) {
  if (!block) return;
  // r0 holds the block itself, which leaves r1 to r3 for arguments.
  if (words.size() > 3) env_guest_crash(env, "NSOperationQueue block call with more than three arguments");
  OperationQueueState* qs = queue_state_if_any(env, queue);
  if (!queue || (qs && qs->is_main)) {
    libc_defer_block_call(env, block, words, retain);
    return;
  }
  objc_release(env, ns_operation_queue_add_block_call(env, queue, block, words, retain));
}

// Returns the operation with a reference that the caller must release, in addition to the queue's
// own. The block copy and the objects in retain are held until the operation is deallocated, so
// the argument words may point to those objects.
GuestAddr ns_operation_queue_add_block_call(Environment& env, GuestAddr queue, GuestAddr block,
                                            std::span<const uint32_t> words, std::span<const GuestAddr> retain) {
  if (words.size() > 3) env_guest_crash(env, "NSOperationQueue block call with more than three arguments");
  GuestAddr op = objc_alloc_instance(env, objc_class_by_name(env, "NSBlockOperation"));
  GuestAddr copy = objc_block_copy(env, block);
  for (GuestAddr o : retain)
    if (o) objc_retain(env, o);
  // The record is filled before the operation is added, because adding can start it at once.
  OperationState& s = op_state(env, op);
  s.execution_blocks.push_back(copy);
  s.block_argument_words.assign(words.begin(), words.end());
  s.retained_arguments.assign(retain.begin(), retain.end());
  ns_operation_queue_add(env, queue, op);
  return op;
}

// Queues a message as an invocation operation, optionally after another operation. Returns 0 if
// the target has no such method, else an operation whose reference the caller must release.
GuestAddr ns_operation_queue_send_message(Environment& env, GuestAddr queue, GuestAddr target, GuestAddr selector,
                                          std::span<const uint32_t> words, GuestAddr after) {
  GuestAddr signature = send1(env, target, "methodSignatureForSelector:", selector);
  if (!signature) return 0;
  GuestAddr inv = send1(env, objc_class_by_name(env, "NSInvocation"), "invocationWithMethodSignature:", signature);
  send1(env, inv, "setTarget:", target);
  send1(env, inv, "setSelector:", selector);
  GuestHeap& heap = env_heap(env);
  GuestAddr cell = heap.alloc(4);
  // Arguments follow self and _cmd, so words[0] goes to index 2 and words[1] to index 3. One cell
  // serves them all, because the invocation copies each value as it is set.
  for (size_t i = 0; i < words.size(); i++) {
    env.mem().write_u32(cell, words[i]);
    const uint32_t args[] = {cell, uint32_t(i + 2)};
    send(env, inv, "setArgument:atIndex:", args);
  }
  heap.free(cell);
  GuestAddr op = objc_alloc_instance(env, objc_class_by_name(env, "NSInvocationOperation"));
  op = send1(env, op, "initWithInvocation:", inv);
  // The dependency has to be set before the add below, which may start a ready operation
  // immediately.
  if (after) send1(env, op, "addDependency:", after);
  ns_operation_queue_add(env, queue, op);
  return op;
}

std::span<const HostClassDescriptor> foundation_ops_classes() { return kOpsClasses; }

}  // namespace vh

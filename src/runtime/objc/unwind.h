// Guest exceptions: throwing Objective-C and C++ exceptions, the two-phase unwinder over the
// guest's SjLj function-context chain, the one personality routine that reads the LSDA of
// Objective-C and C++ frames alike, begin and end catch, rethrow, the exception-type records of
// @catch clauses, and the uncaught path with its termination texts.
//
// Host code raises a platform exception in the guest with
//   objc_raise_exception(env, "NSInvalidArgumentException", reason);   // runtime/objc/raise.h
// or throws an object it has with objc_throw_exception_object. Neither returns: the host frames
// between the raise and the guest handler are left through GuestUnwindSignal (run_loop.h), so
// host code that calls guest code keeps no guest-visible state half-changed across the call.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct Environment;

inline constexpr uint64_t kObjcExceptionClass = 0x4F424A434F424A43ull;
inline constexpr uint64_t kCxxExceptionClass = 0x474E5543432B2B00ull;

// The 48-byte ExceptionHeader's fields. Its first 32 bytes are the unwinder's own exception
// record as the platform lays it out ({class, cleanup, two private words, three reserved}), which
// is all an exception the app raises itself (_Unwind_SjLj_RaiseException, a foreign exception)
// has: what it carries follows it, and a catch (...) of it gets that address.
inline constexpr GuestAddr kExcObject = 32, kExcTypeInfo = 36, kExcDestructor = 40, kExcCatchPointer = 44;
inline constexpr GuestAddr kExcCleanup = 8, kForeignExceptionPayload = 32;
inline constexpr GuestSize kExceptionHeaderSize = 48;

// The guest's SjLj function context, which is also the unwinder's context the personality
// routines are given (_Unwind_GetIP and its kin read it): the next older context, the call site
// (the landing pad's index once one is entered), four data words, the personality routine, the
// LSDA and the jump buffer {r7, resume address, SP}.
inline constexpr GuestAddr kFcPrev = 0, kFcCallSite = 4, kFcData0 = 8, kFcData1 = 12, kFcPersonality = 24,
                           kFcLsda = 28, kFcJbufR7 = 32, kFcJbufPc = 36, kFcJbufSp = 40;
inline constexpr uint32_t kFcDataWords = 4;

struct CaughtException {
  GuestAddr header = 0;
  uint32_t handlers = 0;
  bool rethrown = false;
};

// What belongs to the running guest thread; the scheduler exchanges it at every thread change
// with unwind_swap_thread_state.
struct UnwindThreadState {
  GuestAddr current_exception = 0;
  std::vector<CaughtException> caught;
  uint32_t uncaught = 0;  // exceptions thrown (or rethrown) and not yet caught
  // The thread's C++ exception-globals record {innermost caught header, uncaught count} once the
  // app asked for it (__cxa_get_globals), kept up to date at every throw and catch; 0 before.
  GuestAddr globals_record = 0;
};

struct UnwindState {
  UnwindThreadState thread;
  GuestAddr id_ehtype = 0;         // the record of _OBJC_EHTYPE_id, made on first use
  std::optional<GuestAddr> objc_personality;  // the bound ___objc_personality_v0, looked up once
  GuestAddr own_chain_head_cell = 0;  // the chain head's cell in a process without the C library
  GuestAddr uncaught_handler = 0;  // NSSetUncaughtExceptionHandler's: a guest function taking the exception, or 0
  // objc_setUncaughtExceptionHandler's: it takes the place of the one above, which the system's
  // own handler at this level calls (0 until the app sets one).
  GuestAddr objc_uncaught_handler = 0;
  GuestAddr exception_preprocessor = 0;  // objc_setExceptionPreprocessor's: object -> object thrown
  GuestAddr exception_matcher = 0;       // objc_setExceptionMatcher's: (class, object) -> whether it catches
  GuestAddr ehtype_vtable = 0;           // _objc_ehtype_vtable, made on first use
};

UnwindState& unwind_state(Environment& env);
// Exchanges the running thread's exception state with a parked one (a new thread's is empty).
void unwind_swap_thread_state(Environment& env, UnwindThreadState& parked);

enum class PersonalityKind { None, Cleanup, Handler };

struct PersonalityResult {
  PersonalityKind kind = PersonalityKind::None;
  uint32_t landing_pad = 0;
  int32_t filter = 0;
  GuestAddr catch_pointer = 0;
};

// Throws a guest object as an Objective-C exception; never returns.
[[noreturn]] void objc_throw_exception_object(Environment& env, GuestAddr obj);
// A zero-filled header on the guest heap with the exception class and the thrown object.
GuestAddr unwind_alloc_exception_header(Environment& env, bool is_cxx, GuestAddr object);
// Unwinds the guest to the exception's handler (a cleanup first when one is in the way).
[[noreturn]] void unwind_raise(Environment& env, GuestAddr header);
// A new throw of the header: counted as uncaught until a catch begins, then unwind_raise.
[[noreturn]] void unwind_throw(Environment& env, GuestAddr header);
// _Unwind_SjLj_RaiseException: unwinds to the handler as unwind_raise does, or returns false,
// with nothing changed, when no frame handles the exception.
bool unwind_raise_if_handled(Environment& env, GuestAddr header);
// Whether the header is an exception the app raised itself, neither Objective-C nor C++.
bool unwind_is_foreign(Environment& env, GuestAddr header);
// Rethrows the innermost exception being handled.
[[noreturn]] void unwind_rethrow_current(Environment& env, std::string_view caller);
// What one function context does with the exception.
PersonalityResult unwind_personality(Environment& env, GuestAddr context, bool is_cxx, GuestAddr object,
                                     GuestAddr header);
// One DWARF-encoded pointer at pos, which moves past it.
uint32_t unwind_read_encoded_pointer(Environment& env, GuestAddr& pos, uint8_t encoding);
// Sets r7, SP and PC and leaves the host frames down to the run loop that owns the landing pad.
[[noreturn]] void unwind_resume_landing_pad(Environment& env, uint32_t r7, uint32_t sp, uint32_t pc);
// No handler: the app's uncaught-exception handler (Objective-C), then the termination text.
[[noreturn]] void unwind_terminate_uncaught(Environment& env, bool is_cxx, GuestAddr object);
// The running thread's exception-globals record, made on first use and brought up to date.
GuestAddr unwind_globals_record(Environment& env);
// Begin catch: the caught object (Objective-C) or the catch pointer (C++).
GuestAddr unwind_begin_catch(Environment& env, GuestAddr header);
// Ends the innermost catch; the last end of a C++ catch destroys and frees the exception.
void unwind_end_catch(Environment& env);
// The record an `_OBJC_EHTYPE_$_<name>` import binds to, or nothing for an unknown class.
std::optional<GuestAddr> objc_make_ehtype(Environment& env, std::string_view class_name);
// The record of `_OBJC_EHTYPE_id`, which @catch (id) names: its class word is 0, so the
// personality takes it as the clause that catches every Objective-C exception.
GuestAddr objc_id_ehtype(Environment& env);

// _objc_exception_throw, _objc_begin_catch ..., _objc_terminate.
std::span<const HostFunctionEntry> objc_unwind_functions();
// _OBJC_EHTYPE_id and _objc_ehtype_vtable.
std::span<const DataSymbolEntry> objc_unwind_data_symbols();

}  // namespace vh

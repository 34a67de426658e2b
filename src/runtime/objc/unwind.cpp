#include "runtime/objc/unwind.h"

#include <string>
#include <utility>

#include "common/text.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/core/hooks.h"
#include "runtime/core/run_loop.h"

namespace vh {

namespace {

bool header_is_cxx(Environment& env, GuestAddr header) {
  return env_memory(env).read_u64(header) != kObjcExceptionClass;
}

uint32_t read_uleb(const GuestMemory& mem, GuestAddr& pos) {
  uint32_t v = 0;
  unsigned shift = 0;
  for (;;) {
    uint8_t b = mem.read_u8(pos++);
    if (shift < 32) v |= uint32_t(b & 0x7F) << shift;
    shift += 7;
    if (!(b & 0x80)) return v;
  }
}

int32_t read_sleb(const GuestMemory& mem, GuestAddr& pos) {
  uint32_t v = 0;
  unsigned shift = 0;
  uint8_t b;
  do {
    b = mem.read_u8(pos++);
    if (shift < 32) v |= uint32_t(b & 0x7F) << shift;
    shift += 7;
  } while (b & 0x80);
  if (shift < 32 && (b & 0x40)) v |= ~0u << shift;
  return int32_t(v);
}

std::string hex_byte(uint8_t b) { return hex_text(b); }

// The cell that holds the newest registered function context: the C library's, which its
// registration routines write (a process without one gets a cell of the unwinder's own).
GuestAddr chain_head_cell(Environment& env) {
  if (auto cell = objc_runtime(env).hooks.sjlj_head_cell) return cell(env);
  UnwindState& st = unwind_state(env);
  if (!st.own_chain_head_cell) {
    GuestAddr cell = mem_static_alloc(env, 4);
    unwind_state(env).own_chain_head_cell = cell;
  }
  return unwind_state(env).own_chain_head_cell;
}

// The unwinder's answers to a personality routine and its questions, as the platform numbers them.
constexpr uint32_t kUrcHandlerFound = 6, kUrcInstallContext = 7, kUrcContinueUnwind = 8;
constexpr uint32_t kUaSearchPhase = 1, kUaCleanupPhase = 2, kUaHandlerFrame = 4;

// The personality routine of a context when it is the app's own code rather than one of the
// system's (whose frames the host personality reads), or 0.
GuestAddr guest_personality(Environment& env, GuestAddr context) {
  GuestAddr p = env_memory(env).read_u32(context + kFcPersonality);
  return p && (p < kTrampolineBase || p >= kTrampolineEnd) ? p : 0;
}

// Calls the app's personality routine (version 1, the actions, the exception class, the exception,
// the context) and returns its reason code.
uint32_t call_guest_personality(Environment& env, GuestAddr routine, uint32_t actions, GuestAddr header,
                                GuestAddr context) {
  uint64_t cls = env_memory(env).read_u64(header);
  return uint32_t(objc_call_guest(env, routine, {1, actions, uint32_t(cls), uint32_t(cls >> 32), header, context}));
}

// Whether the context belongs to a function whose personality is the Objective-C one.
bool is_objc_frame(Environment& env, GuestAddr context) {
  UnwindState& st = unwind_state(env);
  if (!st.objc_personality) st.objc_personality = dyld_lookup_symbol(env, "___objc_personality_v0").value_or(0);
  return *st.objc_personality && env_memory(env).read_u32(context + kFcPersonality) == *st.objc_personality;
}

// Whether a catch clause with the type-info address catches the Objective-C exception.
bool objc_clause_matches(Environment& env, bool objc_frame, GuestAddr type_info, GuestAddr object) {
  if (type_info == 0) return true;
  if (!objc_frame) return false;
  GuestAddr cls = env_memory(env).read_u32(type_info + 8);
  if (cls == 0) return true;
  if (GuestAddr matcher = unwind_state(env).exception_matcher)
    return uint32_t(objc_call_guest(env, matcher, {cls, object})) != 0;
  return objc_is_kind_of_class_named(env, object, objc_class_name(objc_runtime(env), cls));
}

[[noreturn]] void unwind_terminate_with_text(Environment& env, bool is_cxx, GuestAddr object) {
  unwind_terminate_uncaught(env, is_cxx, object);
}

}  // namespace

UnwindState& unwind_state(Environment& env) { return objc_runtime(env).unwind.get(); }

void unwind_swap_thread_state(Environment& env, UnwindThreadState& parked) {
  std::swap(unwind_state(env).thread, parked);
}

// ---- throwing ----

void objc_raise_exception(Environment& env, std::string_view name, const std::string& reason) {
  auto make = objc_runtime(env).hooks.new_exception;
  if (!make) env_guest_crash(env, std::string(name) + ": " + reason);
  objc_throw_exception_object(env, make(env, name, reason));
}

void objc_throw_exception_object(Environment& env, GuestAddr obj) {
  if (GuestAddr preprocessor = unwind_state(env).exception_preprocessor)
    obj = uint32_t(objc_call_guest(env, preprocessor, {obj}));
  if (env_trace_enabled(env))
    if (auto summary = hook_or_none(objc_runtime(env).hooks.exception_summary, env, obj))
      env_write_trace(env, "[trace] exception " + *summary + "\n");
  unwind_throw(env, unwind_alloc_exception_header(env, false, obj));
}

GuestAddr unwind_alloc_exception_header(Environment& env, bool is_cxx, GuestAddr object) {
  GuestAddr h = env_heap(env).alloc(kExceptionHeaderSize);
  const GuestMemory& mem = env_memory(env);
  mem.fill(h, 0, kExceptionHeaderSize);
  mem.write_u64(h, is_cxx ? kCxxExceptionClass : kObjcExceptionClass);
  mem.write_u32(h + kExcObject, object);
  return h;
}

namespace {

// Phase 1, the search: the first context on the chain whose frame has a handler, or 0.
GuestAddr find_handler_context(Environment& env, GuestAddr header, GuestAddr cell) {
  const GuestMemory& mem = env_memory(env);
  GuestAddr object = mem.read_u32(header + kExcObject);
  bool is_cxx = header_is_cxx(env, header);
  for (GuestAddr c = mem.read_u32(cell); c; c = mem.read_u32(c + kFcPrev)) {
    if (GuestAddr routine = guest_personality(env, c)) {
      uint32_t r = call_guest_personality(env, routine, kUaSearchPhase, header, c);
      if (r == kUrcHandlerFound) return c;
      if (r != kUrcContinueUnwind)
        env_guest_crash(env, "a personality routine answered " + std::to_string(r) + " in the search phase");
    } else if (unwind_personality(env, c, is_cxx, object, header).kind == PersonalityKind::Handler) {
      return c;
    }
  }
  return 0;
}

[[noreturn, gnu::noinline]] void cleanup_answer_crash(Environment& env, uint32_t answer) {
  env_guest_crash(env, "a personality routine answered " + std::to_string(answer) + " in the cleanup phase");
}

// Phase 2: enters the first frame with work to do, a cleanup or the handler found in phase 1.
// Inlined into its callers and without destructors of its own, so that the host unwinding from
// the landing pad's signal to the run loop crosses no more host frames than it must (each costs
// the host unwinder a table lookup, and a frame with cleanups a personality call).
[[noreturn, gnu::always_inline]] inline void enter_first_frame(Environment& env, GuestAddr header, GuestAddr cell,
                                                              GuestAddr handler) {
  const GuestMemory& mem = env_memory(env);
  GuestAddr object = mem.read_u32(header + kExcObject);
  bool is_cxx = header_is_cxx(env, header);
  for (GuestAddr c = mem.read_u32(cell); c; c = mem.read_u32(c + kFcPrev)) {
    if (GuestAddr routine = guest_personality(env, c)) {
      // The app's routine sets the landing pad and its data words itself (_Unwind_SetIP, _SetGR).
      uint32_t actions = kUaCleanupPhase | (c == handler ? kUaHandlerFrame : 0);
      uint32_t r = call_guest_personality(env, routine, actions, header, c);
      if (r == kUrcContinueUnwind && c != handler) continue;
      if (r != kUrcInstallContext) cleanup_answer_crash(env, r);
      mem.write_u32(cell, c);
    } else {
      PersonalityResult r = unwind_personality(env, c, is_cxx, object, header);
      if (r.kind == PersonalityKind::None) continue;
      int32_t filter = r.kind == PersonalityKind::Handler ? r.filter : 0;
      if (r.kind == PersonalityKind::Handler && is_cxx) mem.write_u32(header + kExcCatchPointer, r.catch_pointer);
      mem.write_u32(cell, c);  // the newer contexts leave the chain
      mem.write_u32(c + kFcData0, header);
      mem.write_u32(c + kFcData1, uint32_t(filter));
      mem.write_u32(c + kFcCallSite, r.landing_pad);
    }
    unwind_resume_landing_pad(env, mem.read_u32(c + kFcJbufR7), mem.read_u32(c + kFcJbufSp),
                              mem.read_u32(c + kFcJbufPc));
  }
  unwind_terminate_with_text(env, is_cxx, mem.read_u32(header + kExcObject));
}

}  // namespace

namespace {

[[noreturn, gnu::always_inline]] inline void raise_header(Environment& env, GuestAddr header) {
  unwind_state(env).thread.current_exception = header;
  GuestAddr cell = chain_head_cell(env);
  GuestAddr handler = find_handler_context(env, header, cell);
  if (!handler) unwind_terminate_with_text(env, header_is_cxx(env, header), env_memory(env).read_u32(header + kExcObject));
  enter_first_frame(env, header, cell, handler);
}

}  // namespace

void unwind_raise(Environment& env, GuestAddr header) { raise_header(env, header); }

namespace {

// Writes the thread's exception-globals record, when the app has one, from the thread's state.
void sync_globals_record(Environment& env) {
  const UnwindThreadState& t = unwind_state(env).thread;
  if (!t.globals_record) return;
  const GuestMemory& mem = env_memory(env);
  mem.write_u32(t.globals_record, t.caught.empty() ? 0 : t.caught.back().header);
  mem.write_u32(t.globals_record + 4, t.uncaught);
}

}  // namespace

GuestAddr unwind_globals_record(Environment& env) {
  if (!unwind_state(env).thread.globals_record) {
    GuestAddr record = env_heap(env).alloc(8);
    unwind_state(env).thread.globals_record = record;
  }
  sync_globals_record(env);
  return unwind_state(env).thread.globals_record;
}

void unwind_throw(Environment& env, GuestAddr header) {
  unwind_state(env).thread.uncaught++;
  sync_globals_record(env);
  raise_header(env, header);
}

bool unwind_raise_if_handled(Environment& env, GuestAddr header) {
  GuestAddr cell = chain_head_cell(env);
  GuestAddr handler = find_handler_context(env, header, cell);
  if (!handler) return false;
  unwind_state(env).thread.current_exception = header;
  enter_first_frame(env, header, cell, handler);
}

bool unwind_is_foreign(Environment& env, GuestAddr header) {
  uint64_t cls = env_memory(env).read_u64(header);
  return cls != kObjcExceptionClass && cls != kCxxExceptionClass;
}

void unwind_rethrow_current(Environment& env, std::string_view caller) {
  auto& caught = unwind_state(env).thread.caught;
  if (caught.empty()) env_guest_crash(env, std::string(caller) + " with no exception being handled (std::terminate)");
  caught.back().rethrown = true;
  unwind_throw(env, caught.back().header);
}

// ---- the personality ----

uint32_t unwind_read_encoded_pointer(Environment& env, GuestAddr& pos, uint8_t encoding) {
  const GuestMemory& mem = env_memory(env);
  GuestAddr start = pos;
  uint32_t value;
  switch (encoding & 0x0F) {
    case 0x0:
    case 0x3:
    case 0xB:
      value = mem.read_u32(pos);
      pos += 4;
      break;
    case 0x1:
      value = read_uleb(mem, pos);
      break;
    case 0x2:
      value = mem.read_u16(pos);
      pos += 2;
      break;
    case 0x9:
      value = uint32_t(read_sleb(mem, pos));
      break;
    case 0xA:
      value = uint32_t(int32_t(int16_t(mem.read_u16(pos))));
      pos += 2;
      break;
    default:
      env_guest_crash(env, "unsupported DWARF pointer encoding " + hex_byte(encoding));
  }
  if (value == 0) return 0;
  switch (encoding & 0x70) {
    case 0x00:
      break;
    case 0x10:
      value += start;
      break;
    default:
      env_guest_crash(env, "unsupported DWARF pointer application " + hex_byte(encoding));
  }
  if (encoding & 0x80) value = mem.read_u32(value);
  return value;
}

PersonalityResult unwind_personality(Environment& env, GuestAddr context, bool is_cxx, GuestAddr object,
                                     GuestAddr header) {
  const GuestMemory& mem = env_memory(env);
  int32_t call_site = int32_t(mem.read_u32(context + kFcCallSite));
  if (call_site < 0) return {};
  if (call_site == 0) env_guest_crash(env, "exception reached a no-throw region (std::terminate)");
  GuestAddr pos = mem.read_u32(context + kFcLsda);
  if (!pos) return {};
  bool objc_frame = is_objc_frame(env, context);

  uint8_t lp_encoding = mem.read_u8(pos++);
  if (lp_encoding != 0xFF) unwind_read_encoded_pointer(env, pos, lp_encoding);
  uint8_t tt_encoding = mem.read_u8(pos++);
  std::optional<GuestAddr> type_table;
  if (tt_encoding != 0xFF) {
    uint32_t offset = read_uleb(mem, pos);
    type_table = pos + offset;
  }
  pos++;  // the call-site encoding: SjLj records are always ULEB128
  uint32_t table_length = read_uleb(mem, pos);
  GuestAddr action_table = pos + table_length;
  uint32_t landing_pad = 0, action = 0;
  for (int32_t k = 1; k <= call_site; k++) {
    if (pos >= action_table) return {};  // a call site past the table: nothing to do here
    landing_pad = read_uleb(mem, pos);
    action = read_uleb(mem, pos);
  }
  if (action == 0) return {PersonalityKind::Cleanup, landing_pad, 0, 0};

  uint32_t entry_size = 4;
  switch (tt_encoding & 0x0F) {
    case 0x2:
    case 0xA:
      entry_size = 2;
      break;
    case 0x4:
    case 0xC:
      entry_size = 8;
      break;
  }
  bool cleanup_seen = false;
  GuestAddr rec = action_table + action - 1;
  for (;;) {
    int32_t filter = read_sleb(mem, rec);
    GuestAddr disp_at = rec;
    int32_t displacement = read_sleb(mem, rec);
    if (filter == 0) {
      cleanup_seen = true;
    } else if (filter > 0) {
      if (!type_table) env_guest_crash(env, "LSDA catch clause without type table");
      GuestAddr entry = *type_table - entry_size * uint32_t(filter);
      GuestAddr type_info = unwind_read_encoded_pointer(env, entry, tt_encoding);
      if (!is_cxx) {
        if (objc_clause_matches(env, objc_frame, type_info, object))
          return {PersonalityKind::Handler, landing_pad, filter, object};
      } else if (unwind_is_foreign(env, header)) {
        // An exception the app raised itself is caught only by catch (...).
        if (type_info == 0) return {PersonalityKind::Handler, landing_pad, filter, header + kForeignExceptionPayload};
      } else if (auto caught = hook_or_none(objc_runtime(env).hooks.cxx_catch, env, header, type_info)) {
        return {PersonalityKind::Handler, landing_pad, filter, *caught};
      }
    }
    if (displacement == 0) break;
    rec = disp_at + GuestAddr(displacement);
  }
  if (cleanup_seen) return {PersonalityKind::Cleanup, landing_pad, 0, 0};
  return {};
}

void unwind_resume_landing_pad(Environment& env, uint32_t r7, uint32_t sp, uint32_t pc) {
  Cpu& cpu = env_cpu(env);
  cpu.set_reg(7, r7);
  cpu.set_sp(sp);
  cpu.set_pc(pc);
  throw GuestUnwindSignal{sp};
}

// ---- catching ----

GuestAddr unwind_begin_catch(Environment& env, GuestAddr header) {
  UnwindThreadState& thread = unwind_state(env).thread;
  if (thread.uncaught > 0) thread.uncaught--;
  auto& caught = thread.caught;
  if (!caught.empty() && caught.back().header == header) {
    caught.back().handlers++;
    caught.back().rethrown = false;
  } else {
    caught.push_back({header, 1, false});
  }
  sync_globals_record(env);
  const GuestMemory& mem = env_memory(env);
  if (unwind_is_foreign(env, header)) return header + kForeignExceptionPayload;
  return mem.read_u32(header + (header_is_cxx(env, header) ? kExcCatchPointer : kExcObject));
}

void unwind_end_catch(Environment& env) {
  auto& caught = unwind_state(env).thread.caught;
  if (caught.empty()) env_guest_crash(env, "__cxa_end_catch with no exception being handled");
  CaughtException& top = caught.back();
  uint32_t before = top.handlers;
  if (top.handlers > 0) top.handlers--;
  if (before > 1) return;
  CaughtException done = top;
  caught.pop_back();
  sync_globals_record(env);
  if (done.rethrown) return;
  // An Objective-C exception's object belongs to the app (the pool that autoreleased it); its
  // header is the unwinder's alone and goes back to the heap with the catch.
  if (!header_is_cxx(env, done.header)) {
    env_heap(env).free(done.header);
    return;
  }
  const GuestMemory& mem = env_memory(env);
  // The app's own exception goes to its own cleanup, with _URC_FOREIGN_EXCEPTION_CAUGHT (1).
  if (unwind_is_foreign(env, done.header)) {
    if (GuestAddr cleanup = mem.read_u32(done.header + kExcCleanup)) objc_call_guest(env, cleanup, {1, done.header});
    return;
  }
  GuestAddr object = mem.read_u32(done.header + kExcObject);
  if (GuestAddr destructor = mem.read_u32(done.header + kExcDestructor)) objc_call_guest(env, destructor, {object});
  env_heap(env).free(object);
  env_heap(env).free(done.header);
}

// ---- no handler ----

namespace {

// The runtime's unrecognized-selector reason ("-[Foo bar]: unrecognized selector sent to ...")
// names the class that did not answer; the fatal line adds whether it is a class of the app's own
// code or one of the system's, since only a system class's missing method is a missing feature.
std::string unanswered_class_note(ObjcRuntime& rt, std::string_view reason) {
  if (reason.size() < 3 || (reason[0] != '-' && reason[0] != '+') || reason[1] != '[' ||
      reason.find("]: unrecognized selector sent to ") == std::string_view::npos)
    return {};
  size_t space = reason.find(' ', 2);
  if (space == std::string_view::npos) return {};
  std::string name(reason.substr(2, space - 2));
  std::optional<GuestAddr> cls = objc_find_class_by_name(rt, name);
  const ClassRecord* record = cls ? rt.record(*cls) : nullptr;
  if (!record) return {};
  return (record->is_host ? "; the system's class " : "; the app's own class ") + name + " does not answer it";
}

}  // namespace

void unwind_terminate_uncaught(Environment& env, bool is_cxx, GuestAddr object) {
  const ObjcHooks& hooks = objc_runtime(env).hooks;
  GuestAddr current = unwind_state(env).thread.current_exception;
  if (is_cxx && current && unwind_is_foreign(env, current))
    env_guest_crash(env, "terminate called after throwing a foreign exception");
  if (is_cxx)
    env_guest_crash(env, "terminate called after throwing " +
                             (hooks.cxx_describe_uncaught
                                  ? hooks.cxx_describe_uncaught(env, unwind_state(env).thread.current_exception)
                                  : std::string("unknown C++ exception")));
  if (GuestAddr handler = unwind_state(env).objc_uncaught_handler) objc_call_guest(env, handler, {object});
  else if (GuestAddr ns_handler = unwind_state(env).uncaught_handler) objc_call_guest(env, ns_handler, {object});
  auto text = [&](GuestAddr s) { return hooks.string_to_utf8 ? hooks.string_to_utf8(env, s) : std::string(); };
  GuestAddr name = objc_send_message(env, object, objc_intern_selector(env, "name")).first;
  std::string name_text = text(name);
  GuestAddr reason = objc_send_message(env, object, objc_intern_selector(env, "reason")).first;
  std::string reason_text = text(reason);
  env_guest_crash(env, "Terminating app due to uncaught exception '" + name_text + "', reason: '" + reason_text + "'" +
                           unanswered_class_note(objc_runtime(env), reason_text));
}

// ---- exception-type records ----

namespace {

// The table every exception-type record points into (at its third word), as the compiler's own
// records for the app's classes do: the unwinder tells the records by their class word alone, so
// its words stay zero.
GuestAddr objc_ehtype_vtable(Environment& env) {
  UnwindState& st = unwind_state(env);
  if (!st.ehtype_vtable) {
    GuestAddr table = mem_static_alloc_read_only(env, 16);
    unwind_state(env).ehtype_vtable = table;
  }
  return unwind_state(env).ehtype_vtable;
}

GuestAddr make_ehtype_record(Environment& env, std::string_view name, GuestAddr cls) {
  GuestAddr rec = mem_static_alloc(env, 12);
  GuestAddr name_copy = mem_static_alloc(env, GuestSize(name.size() + 1));
  const GuestMemory& mem = env_memory(env);
  mem.write_cstr(name_copy, name);
  mem.write_u32(rec, objc_ehtype_vtable(env) + 8);
  mem.write_u32(rec + 4, name_copy);
  mem.write_u32(rec + 8, cls);
  return rec;
}

}  // namespace

std::optional<GuestAddr> objc_make_ehtype(Environment& env, std::string_view class_name) {
  auto cls = objc_find_class_by_name(objc_runtime(env), class_name);
  if (!cls) return std::nullopt;
  return make_ehtype_record(env, class_name, *cls);
}

GuestAddr objc_id_ehtype(Environment& env) {
  UnwindState& st = unwind_state(env);
  if (!st.id_ehtype) {
    GuestAddr rec = make_ehtype_record(env, "id", 0);
    unwind_state(env).id_ehtype = rec;
  }
  return unwind_state(env).id_ehtype;
}

// ---- guest entry points ----

namespace {

void _objc_exception_throw(Environment& env, GuestAddr obj) { objc_throw_exception_object(env, obj); }
void _objc_exception_rethrow(Environment& env) { unwind_rethrow_current(env, "objc_exception_rethrow"); }
GuestAddr _objc_begin_catch(Environment& env, GuestAddr header) { return unwind_begin_catch(env, header); }
void _objc_end_catch(Environment& env) { unwind_end_catch(env); }
void _objc_personality_v0(Environment& env) {
  env_guest_crash(env, "___objc_personality_v0 must only be driven by the SjLj unwinder");
}
// The app's hooks into the exception path; each answers the hook it replaces (0: the system's).
GuestAddr _objc_setUncaughtExceptionHandler(Environment& env, GuestAddr handler) {
  return std::exchange(unwind_state(env).objc_uncaught_handler, handler);
}
GuestAddr _objc_setExceptionPreprocessor(Environment& env, GuestAddr fn) {
  return std::exchange(unwind_state(env).exception_preprocessor, fn);
}
GuestAddr _objc_setExceptionMatcher(Environment& env, GuestAddr fn) {
  return std::exchange(unwind_state(env).exception_matcher, fn);
}
void _objc_terminate(Environment& env) {
  env_guest_crash(env, "objc_terminate: the app terminated because of an uncaught exception");
}

constexpr HostFunctionEntry kUnwindFunctions[] = {
    {"_objc_exception_throw", host_fn<&_objc_exception_throw>},
    {"_objc_exception_rethrow", host_fn<&_objc_exception_rethrow>},
    {"_objc_begin_catch", host_fn<&_objc_begin_catch>},
    {"_objc_end_catch", host_fn<&_objc_end_catch>},
    {"___objc_personality_v0", host_fn<&_objc_personality_v0>},
    {"_objc_terminate", host_fn<&_objc_terminate>},
    {"_objc_setUncaughtExceptionHandler", host_fn<&_objc_setUncaughtExceptionHandler>},
    {"_objc_setExceptionPreprocessor", host_fn<&_objc_setExceptionPreprocessor>},
    {"_objc_setExceptionMatcher", host_fn<&_objc_setExceptionMatcher>},
};

constexpr DataSymbolEntry kUnwindDataSymbols[] = {
    {"_OBJC_EHTYPE_id", &objc_id_ehtype},
    {"_objc_ehtype_vtable", &objc_ehtype_vtable},
};

}  // namespace

std::span<const HostFunctionEntry> objc_unwind_functions() { return kUnwindFunctions; }
std::span<const DataSymbolEntry> objc_unwind_data_symbols() { return kUnwindDataSymbols; }

}  // namespace vh

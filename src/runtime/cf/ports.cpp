// CFSocket, CFMachPort, CFMessagePort and CFFileDescriptor, host classes of their own, as an
// offline device with one process answers them:
// - a socket never binds, connects or sends (kCFSocketError), and nothing ever arrives;
// - a Mach port is a number and its bookkeeping; nothing is ever received;
// - a local message port is registered by name within the app, and a remote port made for that
//   name sends to it by calling its callback at once; a remote port for a name no local port
//   holds is not made (other processes are out of reach);
// - a file descriptor's run-loop source fires its callback when the app's descriptor is
//   readable or writable, as the callbacks it enabled ask; each firing disables that callback
//   until the app enables it again.
// Each object keeps its context (version, info taken through the retain callback, retain,
// release, copyDescription) and gives the info to the release callback when it is invalidated.
#include <poll.h>

#include <array>
#include <map>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/descriptors.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

// What every port-like object keeps.
struct CfPortCommon {
  // Words 0 to 4 are version, info, retain, release and copyDescription. All five stay zero when
  // the app passes no context, so later tests of a word for zero also cover that case.
  std::array<GuestAddr, 5> context{};  // as given, info replaced by the retain callback's answer
  // Zero when the app gave no callback; a message sent to such a local port fails with a transport
  // error, and a ready descriptor calls nothing.
  GuestAddr callout = 0;
  GuestAddr invalidation = 0;  // (object, info)
  // Made at the first ask in source_of and given up in invalidate, which sets it back to zero so
  // that the reference is released once.
  GuestAddr source = 0;        // the run-loop source made for it, retained
  // Goes from true to false in invalidate and is never set back; the object itself lives on until
  // its last release.
  bool valid = true;
};
struct CfSocketState {
  CfPortCommon common;
  // The number the app handed over, or -1 for a socket made by CFSocketCreate.
  int32_t native = -1;
  uint32_t callback_types = 0;
  uint32_t enabled = 0;
  uint32_t flags = 0x83;  // reenable read and accept, reenable data, close on invalidate
};
VH_HOST_STATE_ACCESSORS(CfSocketState, cfsocket)
struct CfMachPortState {
  CfPortCommon common;
  uint32_t port = 0;
};
VH_HOST_STATE_ACCESSORS(CfMachPortState, cfmachport)
struct CfMessagePortState {
  CfPortCommon common;
  // Empty for a port made without a name. A remote port keeps its own copy, which does not follow
  // a later rename of the local port.
  std::string name;
  // Fixed at creation. Remote ports are never in the registry, and only they can send.
  bool remote = false;
  // Held until the remote port's dealloc, not just until its invalidation, so the pointer can
  // still be looked at after either port has become invalid.
  GuestAddr local = 0;  // a remote port's local port, retained
};
VH_HOST_STATE_ACCESSORS(CfMessagePortState, cfmessageport)
struct CfFileDescriptorState {
  CfPortCommon common;
  // The app's descriptor number, not the host's; it is translated each time readiness is polled.
  int32_t fd = -1;
  bool close_on_invalidate = false;
  // Starts at zero, so no callback fires before the app enables one.
  uint32_t enabled = 0;  // kCFFileDescriptorReadCallBack 1, WriteCallBack 2
};
VH_HOST_STATE_ACCESSORS(CfFileDescriptorState, cffiledescriptor)

// The local message ports by name (not retained: a port leaves when invalidated or freed) and
// the Mach port numbers handed out.
struct CfPortRegistry {
  // Because the map holds no reference, each way a local port ends must erase its entry first, or
  // a later lookup would find a freed object.
  std::map<std::string, GuestAddr> local_ports;
  // The next number to hand out. It grows by 0x100 a port: 0x1103, then 0x1203, then 0x1303.
  uint32_t next_mach_port = 0x1103;
};

using namespace cf_detail;

namespace {

constexpr int32_t kSocketSuccess = 0, kSocketError = -1;
constexpr int32_t kMessageSuccess = 0, kMessageIsInvalid = -3, kMessageTransportError = -4;

// Chooses the accessor that matches the state type. The general form has no body, so a new port
// kind needs its own specialization before the shared templates below can work with it. The answer
// is null for a null object, and callers test for that.
template <class State>
State* state_of(Environment& env, GuestAddr obj);
template <>
CfSocketState* state_of(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_cfsocket(objc_runtime(env), obj) : nullptr;
}
template <>
CfMachPortState* state_of(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_cfmachport(objc_runtime(env), obj) : nullptr;
}
template <>
CfMessagePortState* state_of(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_cfmessageport(objc_runtime(env), obj) : nullptr;
}
template <>
CfFileDescriptorState* state_of(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_cffiledescriptor(objc_runtime(env), obj) : nullptr;
}
// Gives the shared templates the common part of any port kind. The pointer leads into the object's
// own state, so it must not be used once the object may have been freed.
template <class State>
CfPortCommon* common_of(Environment& env, GuestAddr obj) {
  State* s = state_of<State>(env, obj);
  return s ? &s->common : nullptr;
}

// The context's five words, the info through its retain callback.
CfPortCommon common_from(Environment& env, GuestAddr callout, GuestAddr context) {
  // Callers run this before the object exists, so the retain callback cannot see a half-made port.
  // Once it has run, the info it took is owed a release, which invalidate pays.
  CfPortCommon c;
  c.callout = callout;
  // Guest words are four bytes wide, so the five are read at offsets 0, 4, 8, 12 and 16.
  if (context)
    for (size_t i = 0; i < c.context.size(); ++i) c.context[i] = mem(env).read_u32(context + 4 * uint32_t(i));
  // The retain callback may answer with a different pointer than it was given. That answer is what
  // the callbacks and the release callback receive from then on. Without info or without a retain
  // callback, the word stays as given.
  if (c.context[1] && c.context[2]) c.context[1] = GuestAddr(env_call_guest(env, c.context[2], {c.context[1]}));
  return c;
}
template <class State>
void get_context(Environment& env, GuestAddr obj, GuestAddr out) {
  // Hands back the stored words, so the app sees the info as the retain callback returned it. This
  // also works on an invalid object; with a null out pointer nothing is written.
  CfPortCommon* c = common_of<State>(env, obj);
  if (!c || !out) return;
  std::array<GuestAddr, 5> words = c->context;
  for (size_t i = 0; i < words.size(); ++i) mem(env).write_u32(out + 4 * uint32_t(i), words[i]);
}
template <class State>
bool is_valid(Environment& env, GuestAddr obj) {
  CfPortCommon* c = common_of<State>(env, obj);
  return c && c->valid;
}
template <class State>
GuestAddr new_object(Environment& env, std::string_view cls, State state) {
  // The class is looked up by name and must be one of those in kPortClasses. The state is moved in
  // right after allocation, before any app code can reach the object, and the new reference goes
  // to the caller.
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, cls));
  objc_host_object_insert<State>(objc_runtime(env), obj, std::move(state));
  return obj;
}
// Marks the object invalid, invalidates its source, then calls the invalidation callback and
// the context's release with the info; false when it was invalid already. Outside its dealloc
// the object is held while the app's callbacks run.
template <class State>
bool invalidate(Environment& env, GuestAddr obj, bool dealloc = false) {
  CfPortCommon* c = common_of<State>(env, obj);
  if (!c || !c->valid) return false;
  // Cleared before any app code runs: a callback that invalidates the same object again finds it
  // invalid and returns at once, so the info is released only once.
  c->valid = false;
  // Everything needed below is copied out first, because the app's callbacks may change the
  // object's state. Taking the source out of the state leaves no pointer behind to a released
  // source.
  GuestAddr source = std::exchange(c->source, 0), callback = c->invalidation, info = c->context[1],
            release = c->context[3];
  // A callback may drop the app's last reference, and this one keeps the object alive until the
  // end. During dealloc the object is already on its way out, so it is neither retained nor
  // released.
  if (!dealloc) objc_retain(env, obj);
  // The source goes first, so the run loop is done with this object before the app hears of the
  // invalidation.
  if (source) {
    cf_run_loop_source_invalidate(env, source);
    objc_release(env, source);
  }
  // Comes before the release callback, so the info is still held while the invalidation callback
  // uses it.
  if (callback) env_call_guest(env, callback, {obj, info});
  if (release && info) env_call_guest(env, release, {info});
  if (!dealloc) objc_release(env, obj);
  return true;
}
template <class State>
void set_invalidation(Environment& env, GuestAddr obj, GuestAddr callback) {
  CfPortCommon* c = common_of<State>(env, obj);
  if (!c) return;
  // Stored even for an invalid object, so get_invalidation reports the callback last set.
  c->invalidation = callback;
  // An object already invalid calls the new callback at once.
  if (!c->valid && callback) env_call_guest(env, callback, {obj, c->context[1]});
}
template <class State>
GuestAddr get_invalidation(Environment& env, GuestAddr obj) {
  CfPortCommon* c = common_of<State>(env, obj);
  return c ? c->invalidation : 0;
}
// The object's one source (+1 each ask), or NULL for an invalid object.
template <class State>
GuestAddr source_of(Environment& env, GuestAddr obj, int32_t order, CfHostSourceHooks hooks) {
  // Order and hooks count only at the first ask. A second ask with another order returns the same
  // source, still with the first order.
  CfPortCommon* c = common_of<State>(env, obj);
  if (!c || !c->valid) return 0;
  if (!c->source) {
    GuestAddr source = cf_run_loop_source_new_host(env, order, obj, hooks);
    // Looked up again instead of trusting a pointer taken before the call that made the source.
    c = common_of<State>(env, obj);
    c->source = source;
  }
  // The object keeps the creating reference and the caller gets one of its own, so the app's
  // release does not take the source away from the port.
  return objc_retain(env, c->source);
}
template <class State>
void dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // An object the app never invalidated still gets its callbacks and its info release here. For
  // one that is already invalid this does nothing, and just the freeing remains.
  invalidate<State>(env, self, true);
  objc_free_object(env, self);
}

// ---- sockets

GuestAddr new_socket(Environment& env, int32_t native, uint32_t types, GuestAddr callout, GuestAddr context) {
  CfSocketState s;
  s.common = common_from(env, callout, context);
  s.native = native;
  // All the callback types asked for start out enabled; CFSocketEnableCallBacks and
  // CFSocketDisableCallBacks then change only the enabled set.
  s.callback_types = s.enabled = types;
  return new_object(env, "__CFSocket", std::move(s));
}
GuestAddr CFSocketCreate(Environment& env, GuestAddr, int32_t, int32_t, int32_t, uint32_t types, GuestAddr callout,
                         GuestAddr context) {
  // The three integers that describe the socket are ignored, as no descriptor is opened for it.
  return new_socket(env, -1, types, callout, context);
}
GuestAddr CFSocketCreateWithNative(Environment& env, GuestAddr, int32_t native, uint32_t types, GuestAddr callout,
                                   GuestAddr context) {
  return new_socket(env, native, types, callout, context);
}
// Binding and connecting need the network: no socket.
GuestAddr CFSocketCreateWithSocketSignature(Environment&, GuestAddr, GuestAddr, uint32_t, GuestAddr, GuestAddr) {
  // The context is not touched: no retain callback runs, so the app owes and is owed no release.
  return 0;
}
GuestAddr CFSocketCreateConnectedToSocketSignature(Environment&, GuestAddr, GuestAddr, uint32_t, GuestAddr, GuestAddr,
                                                   double) {
  return 0;
}
int32_t CFSocketConnectToAddress(Environment&, GuestAddr, GuestAddr, double) { return kSocketError; }
int32_t CFSocketSetAddress(Environment&, GuestAddr, GuestAddr) { return kSocketError; }
int32_t CFSocketSendData(Environment&, GuestAddr, GuestAddr, GuestAddr, double) { return kSocketError; }
GuestAddr CFSocketCopyAddress(Environment&, GuestAddr) { return 0; }
GuestAddr CFSocketCopyPeerAddress(Environment&, GuestAddr) { return 0; }
int32_t CFSocketGetNative(Environment& env, GuestAddr socket) {
  CfSocketState* s = state_of<CfSocketState>(env, socket);
  return s ? s->native : -1;
}
uint32_t CFSocketGetSocketFlags(Environment& env, GuestAddr socket) {
  CfSocketState* s = state_of<CfSocketState>(env, socket);
  return s ? s->flags : 0;
}
void CFSocketSetSocketFlags(Environment& env, GuestAddr socket, uint32_t flags) {
  // Replaces the whole set; an app that wants to change one flag reads the others first and passes
  // them back.
  if (CfSocketState* s = state_of<CfSocketState>(env, socket)) s->flags = flags;
}
void CFSocketEnableCallBacks(Environment& env, GuestAddr socket, uint32_t types) {
  // Adds to what is enabled: with 1 enabled, types 2 gives 3, and disabling 1 then leaves 2.
  if (CfSocketState* s = state_of<CfSocketState>(env, socket)) s->enabled |= types;
}
void CFSocketDisableCallBacks(Environment& env, GuestAddr socket, uint32_t types) {
  if (CfSocketState* s = state_of<CfSocketState>(env, socket)) s->enabled &= ~types;
}
GuestAddr CFSocketCreateRunLoopSource(Environment& env, GuestAddr, GuestAddr socket, int32_t order) {
  // The hooks are empty, since a socket here never has anything to report. The source still exists
  // so that the app can add it to a run loop and remove it.
  return source_of<CfSocketState>(env, socket, order, {});
}
void CFSocketInvalidate(Environment& env, GuestAddr socket) { invalidate<CfSocketState>(env, socket); }

// ---- Mach ports

GuestAddr new_mach_port(Environment& env, uint32_t port, GuestAddr callout, GuestAddr context, GuestAddr free_out) {
  CfMachPortState s;
  s.common = common_from(env, callout, context);
  s.port = port;
  // A zero byte tells the app that its context info was taken over and need not be freed.
  if (free_out) mem(env).write_u8(free_out, 0);
  return new_object(env, "__CFMachPort", std::move(s));
}
GuestAddr CFMachPortCreate(Environment& env, GuestAddr, GuestAddr callout, GuestAddr context, GuestAddr free_out) {
  // The number is taken and the counter moved on before the retain callback can run, so a port
  // created inside that callback gets a different number.
  uint32_t port = env_state<CfPortRegistry>(env).next_mach_port;
  env_state<CfPortRegistry>(env).next_mach_port += 0x100;
  return new_mach_port(env, port, callout, context, free_out);
}
GuestAddr CFMachPortCreateWithPort(Environment& env, GuestAddr, uint32_t port, GuestAddr callout, GuestAddr context,
                                   GuestAddr free_out) {
  // The app's number is kept as given, and the counter does not move.
  return new_mach_port(env, port, callout, context, free_out);
}
uint32_t CFMachPortGetPort(Environment& env, GuestAddr port) {
  CfMachPortState* s = state_of<CfMachPortState>(env, port);
  return s ? s->port : 0;
}
GuestAddr CFMachPortCreateRunLoopSource(Environment& env, GuestAddr, GuestAddr port, int32_t order) {
  return source_of<CfMachPortState>(env, port, order, {});
}
void CFMachPortInvalidate(Environment& env, GuestAddr port) { invalidate<CfMachPortState>(env, port); }

// ---- message ports

std::map<std::string, GuestAddr>& local_ports(Environment& env) { return env_state<CfPortRegistry>(env).local_ports; }
void unregister_local(Environment& env, GuestAddr port) {
  // Matches by port instead of by name, so it needs no name and does nothing for a port that was
  // never registered.
  std::erase_if(local_ports(env), [port](const auto& entry) { return entry.second == port; });
}
// A name no local port holds: the port is registered under it (a NULL name registers nothing);
// a taken name makes no port.
GuestAddr CFMessagePortCreateLocal(Environment& env, GuestAddr, GuestAddr name, GuestAddr callout, GuestAddr context,
                                   GuestAddr free_out) {
  std::string text = name ? ns_string_to_utf8(env, name) : std::string();
  // Written before the name is checked, so the app gets a defined byte even when no port is made.
  if (free_out) mem(env).write_u8(free_out, 0);
  // Must come before common_from: a refused port then takes no hold on the context's info, and
  // there is nothing to undo.
  if (name && local_ports(env).contains(text)) return 0;
  CfMessagePortState s;
  s.common = common_from(env, callout, context);
  s.name = text;
  GuestAddr port = new_object(env, "__CFMessagePort", std::move(s));
  // Registered only once the object exists. No reference is taken, so the registry alone never
  // keeps a port alive.
  if (name) local_ports(env)[text] = port;
  return port;
}
GuestAddr CFMessagePortCreateRemote(Environment& env, GuestAddr, GuestAddr name) {
  if (!name) return 0;
  std::string text = ns_string_to_utf8(env, name);
  auto it = local_ports(env).find(text);
  // Only names within this app are known, so the local port has to be created before its remote.
  if (it == local_ports(env).end()) return 0;
  CfMessagePortState s;
  s.name = text;
  s.remote = true;
  // Keeps the local port's memory valid for as long as the remote one exists. It does not keep the
  // local port usable: the app may still invalidate it, which sending checks for.
  s.local = objc_retain(env, it->second);
  return new_object(env, "__CFMessagePort", std::move(s));
}
bool CFMessagePortIsRemote(Environment& env, GuestAddr port) {
  CfMessagePortState* s = state_of<CfMessagePortState>(env, port);
  return s && s->remote;
}
GuestAddr CFMessagePortGetName(Environment& env, GuestAddr port) {
  CfMessagePortState* s = state_of<CfMessagePortState>(env, port);
  // A nameless port answers NULL, not an empty string.
  return s && !s->name.empty() ? ns_string_intern(env, s->name) : 0;
}
// A local port takes a name no other local port holds.
bool CFMessagePortSetName(Environment& env, GuestAddr port, GuestAddr name) {
  CfMessagePortState* s = state_of<CfMessagePortState>(env, port);
  // Remote and invalid ports are refused, as neither may have a registry entry; for an invalid
  // port nothing would remove it later.
  if (!s || s->remote || !s->common.valid || !name) return false;
  std::string text = ns_string_to_utf8(env, name);
  auto& ports = local_ports(env);
  // Asking for the name the port already has succeeds and changes nothing; a name held by another
  // port fails and leaves the old name in place.
  if (auto it = ports.find(text); it != ports.end()) return it->second == port;
  // The old name is given up first, so a port has at most one entry. Renaming "a" to "b" frees "a"
  // for another port, while remote ports already made still reach this one, as they hold the port
  // and not the name.
  unregister_local(env, port);
  ports[text] = port;
  state_of<CfMessagePortState>(env, port)->name = text;
  return true;
}
// The local port's callback (local, msgid, data, info) answers at once; its data is the reply
// when the app asks for one (a reply mode and an out pointer), else released.
int32_t CFMessagePortSendRequest(Environment& env, GuestAddr remote, int32_t msgid, GuestAddr data, double, double,
                                 GuestAddr reply_mode, GuestAddr reply_out) {
  CfMessagePortState* r = state_of<CfMessagePortState>(env, remote);
  // A local port passed in place of a remote one is also answered as invalid.
  if (!r || !r->remote || !r->common.valid) return kMessageIsInvalid;
  GuestAddr local = r->local;
  CfMessagePortState* l = state_of<CfMessagePortState>(env, local);
  // Invalidating a local port leaves its remote ports valid, so its own state has to be checked at
  // each send.
  if (!l || !l->common.valid) return kMessageIsInvalid;
  if (!l->common.callout) return kMessageTransportError;
  // Read before the call, as the callback may invalidate the local port or change its state.
  GuestAddr callout = l->common.callout, info = l->common.context[1];
  // The callback may release the app's last reference to the local port, or the remote port that
  // holds it; this reference keeps the port alive until the callback returns.
  objc_retain(env, local);
  // Runs to its end inside the send, so the two time limits are never needed and the local port's
  // run-loop source plays no part.
  GuestAddr reply = GuestAddr(env_call_guest(env, callout, {local, uint32_t(msgid), data, info}));
  objc_release(env, local);
  // Both must be given for a reply to be wanted. The callback's reference then passes to the app,
  // and a callback without an answer stores NULL there.
  if (reply_mode && reply_out) {
    mem(env).write_u32(reply_out, reply);
  } else if (reply) {
    // Nobody else will take the unwanted reply, so its reference is dropped here to avoid a leak.
    objc_release(env, reply);
  }
  return kMessageSuccess;
}
GuestAddr CFMessagePortCreateRunLoopSource(Environment& env, GuestAddr, GuestAddr port, int32_t order) {
  // No hooks: messages reach the callback directly from the send, whether or not this source is in
  // a run loop.
  return source_of<CfMessagePortState>(env, port, order, {});
}
void invalidate_message_port(Environment& env, GuestAddr port, bool dealloc) {
  CfMessagePortState* s = state_of<CfMessagePortState>(env, port);
  if (!s || !s->common.valid) return;
  // The name is freed before the app's callbacks run, so an invalidation callback can already
  // create a new local port under the same name.
  if (!s->remote) unregister_local(env, port);
  invalidate<CfMessagePortState>(env, port, dealloc);
}
void CFMessagePortInvalidate(Environment& env, GuestAddr port) { invalidate_message_port(env, port, false); }
void MessagePort_dealloc(Environment& env, GuestAddr self, GuestAddr sel) {
  // The registry entry has to go before the object is freed, which the shared dealloc alone would
  // not do.
  invalidate_message_port(env, self, true);
  CfMessagePortState* s = state_of<CfMessagePortState>(env, self);
  // Released only after invalidation and while the state still exists, since the shared dealloc
  // below frees the object. That dealloc finds the port already invalid, so no callback runs
  // twice.
  if (GuestAddr local = s ? std::exchange(s->local, 0) : 0) objc_release(env, local);
  dealloc<CfMessagePortState>(env, self, sel);
}

// ---- file descriptors

GuestAddr CFFileDescriptorCreate(Environment& env, GuestAddr, int32_t fd, bool close_on_invalidate, GuestAddr callout,
                                 GuestAddr context) {
  // Refused before the context is read, so its retain callback does not run for a descriptor that
  // gets no object.
  if (fd < 0) return 0;
  CfFileDescriptorState s;
  s.common = common_from(env, callout, context);
  s.fd = fd;
  s.close_on_invalidate = close_on_invalidate;
  return new_object(env, "__CFFileDescriptor", std::move(s));
}
int32_t CFFileDescriptorGetNativeDescriptor(Environment& env, GuestAddr f) {
  CfFileDescriptorState* s = state_of<CfFileDescriptorState>(env, f);
  return s ? s->fd : -1;
}
void CFFileDescriptorEnableCallBacks(Environment& env, GuestAddr f, uint32_t types) {
  // Only the two known bits are kept: types 6 enables just the write callback, 2. Disabling needs
  // no such mask, as clearing bits that are never set changes nothing.
  if (CfFileDescriptorState* s = state_of<CfFileDescriptorState>(env, f)) s->enabled |= types & 3;
}
void CFFileDescriptorDisableCallBacks(Environment& env, GuestAddr f, uint32_t types) {
  if (CfFileDescriptorState* s = state_of<CfFileDescriptorState>(env, f)) s->enabled &= ~types;
}
// The enabled callbacks whose condition holds now: the descriptor's host file polled without
// waiting; the console's descriptors and sockets never are.
uint32_t ready_types(Environment& env, GuestAddr f) {
  CfFileDescriptorState* s = state_of<CfFileDescriptorState>(env, f);
  // With nothing enabled there is nothing to ask for, and the poll is skipped.
  if (!s || !s->common.valid || !s->enabled) return 0;
  int host = libc_descriptor_host_fd(env, s->fd);
  if (host < 0) return 0;
  // Asks only for what is enabled: 1 polls for reading, 2 for writing, 3 for both.
  pollfd p{host, short((s->enabled & 1 ? POLLIN : 0) | (s->enabled & 2 ? POLLOUT : 0)), 0};
  // The zero timeout keeps the run loop from blocking here. A failed poll counts as not ready.
  if (::poll(&p, 1, 0) <= 0) return 0;
  uint32_t ready = 0;
  // A hang-up counts as readable, so a reader is woken to find the end of its data.
  if (p.revents & (POLLIN | POLLHUP)) ready |= 1;
  if (p.revents & POLLOUT) ready |= 2;
  // The host reports a hang-up even when it was not asked for. With only the write callback
  // enabled, 2, a hang-up sets ready to 1, and the mask turns that into 0.
  return ready & s->enabled;
}
bool descriptor_ready(Environment& env, GuestAddr f) { return ready_types(env, f) != 0; }
// Each callback fires once per enabling, with the types that are ready.
void descriptor_perform(Environment& env, GuestAddr f) {
  // Polled afresh instead of reusing the answer of descriptor_ready, since the descriptor or the
  // enabled set may have changed since then.
  uint32_t types = ready_types(env, f);
  CfFileDescriptorState* s = state_of<CfFileDescriptorState>(env, f);
  if (!s || !types) return;
  // Cleared before the callback, so that a callback which enables itself again keeps that setting;
  // clearing afterwards would undo it. With 3 enabled and only reading possible, types is 1 and
  // the write callback, 2, stays enabled.
  s->enabled &= ~types;
  if (GuestAddr callout = s->common.callout) env_call_guest(env, callout, {f, types, s->common.context[1]});
}
GuestAddr CFFileDescriptorCreateRunLoopSource(Environment& env, GuestAddr, GuestAddr f, int32_t order) {
  // The only port kind here whose source has hooks: the first says whether a callback is due, the
  // second delivers it.
  return source_of<CfFileDescriptorState>(env, f, order, {&descriptor_ready, &descriptor_perform});
}
void invalidate_descriptor(Environment& env, GuestAddr f, bool dealloc) {
  CfFileDescriptorState* s = state_of<CfFileDescriptorState>(env, f);
  // Ends a second invalidation before it reaches the close. By then the same number could belong
  // to another open file.
  if (!s || !s->common.valid) return;
  // Both values are copied out now, because the object may be freed by the time invalidate
  // returns.
  const int32_t fd = s->fd;
  const bool close = s->close_on_invalidate;
  invalidate<CfFileDescriptorState>(env, f, dealloc);
  // Closed last, so the descriptor is still open while the app's invalidation and release
  // callbacks run.
  if (close) libc_close_descriptor(env, fd);
}
void CFFileDescriptorInvalidate(Environment& env, GuestAddr f) { invalidate_descriptor(env, f, false); }
void FileDescriptor_dealloc(Environment& env, GuestAddr self, GuestAddr sel) {
  // Does the closing that the shared dealloc knows nothing of; the shared one then finds the
  // object invalid and just frees it.
  invalidate_descriptor(env, self, true);
  dealloc<CfFileDescriptorState>(env, self, sel);
}

// Guest symbol names with the host functions that answer them. The leaf socket entries defined
// above return a constant and touch neither guest memory nor app callbacks.
constexpr HostFunctionEntry kPortFunctions[] = {
    {"_CFSocketGetTypeID", host_fn<&cf_type_id<kCfSocketTypeId>>, HostCallKind::leaf},
    {"_CFSocketCreate", host_fn<&CFSocketCreate>},
    {"_CFSocketCreateWithNative", host_fn<&CFSocketCreateWithNative>},
    {"_CFSocketCreateWithSocketSignature", host_fn<&CFSocketCreateWithSocketSignature>, HostCallKind::leaf},
    {"_CFSocketCreateConnectedToSocketSignature", host_fn<&CFSocketCreateConnectedToSocketSignature>, HostCallKind::leaf},
    {"_CFSocketConnectToAddress", host_fn<&CFSocketConnectToAddress>, HostCallKind::leaf},
    {"_CFSocketSetAddress", host_fn<&CFSocketSetAddress>, HostCallKind::leaf},
    {"_CFSocketSendData", host_fn<&CFSocketSendData>, HostCallKind::leaf},
    {"_CFSocketCopyAddress", host_fn<&CFSocketCopyAddress>, HostCallKind::leaf},
    {"_CFSocketCopyPeerAddress", host_fn<&CFSocketCopyPeerAddress>, HostCallKind::leaf},
    {"_CFSocketGetNative", host_fn<&CFSocketGetNative>},
    {"_CFSocketGetSocketFlags", host_fn<&CFSocketGetSocketFlags>},
    {"_CFSocketSetSocketFlags", host_fn<&CFSocketSetSocketFlags>},
    {"_CFSocketEnableCallBacks", host_fn<&CFSocketEnableCallBacks>},
    {"_CFSocketDisableCallBacks", host_fn<&CFSocketDisableCallBacks>},
    {"_CFSocketGetContext", host_fn<&get_context<CfSocketState>>},
    {"_CFSocketCreateRunLoopSource", host_fn<&CFSocketCreateRunLoopSource>},
    {"_CFSocketInvalidate", host_fn<&CFSocketInvalidate>},
    {"_CFSocketIsValid", host_fn<&is_valid<CfSocketState>>},
    {"_CFMachPortGetTypeID", host_fn<&cf_type_id<kCfMachPortTypeId>>, HostCallKind::leaf},
    {"_CFMachPortCreate", host_fn<&CFMachPortCreate>},
    {"_CFMachPortCreateWithPort", host_fn<&CFMachPortCreateWithPort>},
    {"_CFMachPortGetPort", host_fn<&CFMachPortGetPort>},
    {"_CFMachPortGetContext", host_fn<&get_context<CfMachPortState>>},
    {"_CFMachPortCreateRunLoopSource", host_fn<&CFMachPortCreateRunLoopSource>},
    {"_CFMachPortInvalidate", host_fn<&CFMachPortInvalidate>},
    {"_CFMachPortIsValid", host_fn<&is_valid<CfMachPortState>>},
    {"_CFMachPortGetInvalidationCallBack", host_fn<&get_invalidation<CfMachPortState>>},
    {"_CFMachPortSetInvalidationCallBack", host_fn<&set_invalidation<CfMachPortState>>},
    {"_CFMessagePortGetTypeID", host_fn<&cf_type_id<kCfMessagePortTypeId>>, HostCallKind::leaf},
    {"_CFMessagePortCreateLocal", host_fn<&CFMessagePortCreateLocal>},
    {"_CFMessagePortCreateRemote", host_fn<&CFMessagePortCreateRemote>},
    {"_CFMessagePortIsRemote", host_fn<&CFMessagePortIsRemote>},
    {"_CFMessagePortGetName", host_fn<&CFMessagePortGetName>},
    {"_CFMessagePortSetName", host_fn<&CFMessagePortSetName>},
    {"_CFMessagePortSendRequest", host_fn<&CFMessagePortSendRequest>},
    {"_CFMessagePortGetContext", host_fn<&get_context<CfMessagePortState>>},
    {"_CFMessagePortCreateRunLoopSource", host_fn<&CFMessagePortCreateRunLoopSource>},
    {"_CFMessagePortInvalidate", host_fn<&CFMessagePortInvalidate>},
    {"_CFMessagePortIsValid", host_fn<&is_valid<CfMessagePortState>>},
    {"_CFMessagePortGetInvalidationCallBack", host_fn<&get_invalidation<CfMessagePortState>>},
    {"_CFMessagePortSetInvalidationCallBack", host_fn<&set_invalidation<CfMessagePortState>>},
    {"_CFFileDescriptorGetTypeID", host_fn<&cf_type_id<kCfFileDescriptorTypeId>>, HostCallKind::leaf},
    {"_CFFileDescriptorCreate", host_fn<&CFFileDescriptorCreate>},
    {"_CFFileDescriptorGetNativeDescriptor", host_fn<&CFFileDescriptorGetNativeDescriptor>},
    {"_CFFileDescriptorGetContext", host_fn<&get_context<CfFileDescriptorState>>},
    {"_CFFileDescriptorEnableCallBacks", host_fn<&CFFileDescriptorEnableCallBacks>},
    {"_CFFileDescriptorDisableCallBacks", host_fn<&CFFileDescriptorDisableCallBacks>},
    {"_CFFileDescriptorCreateRunLoopSource", host_fn<&CFFileDescriptorCreateRunLoopSource>},
    {"_CFFileDescriptorInvalidate", host_fn<&CFFileDescriptorInvalidate>},
    {"_CFFileDescriptorIsValid", host_fn<&is_valid<CfFileDescriptorState>>},
};

// Sockets and Mach ports have nothing beyond the common part to give up, so the shared dealloc is
// enough; the two kinds below need steps of their own first.
constexpr HostMethod kSocketMethods[] = {{"dealloc", host_fn<&dealloc<CfSocketState>>}};
constexpr HostMethod kMachPortMethods[] = {{"dealloc", host_fn<&dealloc<CfMachPortState>>}};
constexpr HostMethod kMessagePortMethods[] = {{"dealloc", host_fn<&MessagePort_dealloc>}};
constexpr HostMethod kFileDescriptorMethods[] = {{"dealloc", host_fn<&FileDescriptor_dealloc>}};
// The names must match those passed to new_object, which finds the class by this text.
constexpr HostClassDescriptor kPortClasses[] = {
    {"__CFSocket", {}, kSocketMethods, "NSObject"},
    {"__CFMachPort", {}, kMachPortMethods, "NSObject"},
    {"__CFMessagePort", {}, kMessagePortMethods, "NSObject"},
    {"__CFFileDescriptor", {}, kFileDescriptorMethods, "NSObject"},
};

}  // namespace

// Both tables are constants that last as long as the program, so the returned spans stay valid.
std::span<const HostFunctionEntry> cf_port_functions() { return kPortFunctions; }
std::span<const HostClassDescriptor> cf_port_classes() { return kPortClasses; }

}  // namespace vh

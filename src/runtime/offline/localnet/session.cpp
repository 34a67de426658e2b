// GKSession and GKVoiceChatService: a session with its own peer ID that never finds a peer, and a
// shared voice chat service that is never available.
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/string.h"
#include "runtime/offline/localnet/localnet.h"
#include "runtime/offline/localnet/localnet_internal.h"
#include "runtime/libc/stdlib.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/owned_state.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

constexpr std::string_view kSessionDomain = "com.apple.gamekit.GKSessionErrorDomain";
constexpr std::string_view kVoiceChatDomain = "com.apple.gamekit.GKVoiceChatServiceErrorDomain";
constexpr int32_t kPeerUnavailable = 30501;
constexpr int32_t kVoiceChatUnavailable = 32002;
constexpr std::string_view kPeerNotAvailable = "The peer is not available.";
constexpr std::string_view kPeerNotConnected = "The peer is not connected.";
constexpr std::string_view kNoVoiceChat = "Voice chat is not available on this device.";

// Writes a new error through the out-parameter unless it is NULL; answers NO.
bool fail_with(Environment& env, GuestAddr error_out, std::string_view domain, int32_t code,
               std::string_view text) {
  if (error_out) env_cpu(env).memory().write_u32(error_out, ns_error_new(env, domain, code, text));
  return false;
}

// ---- GKSession ----

GkSessionState& session_state(Environment& env, GuestAddr self) {
  return objc_host_object_get_or_insert<GkSessionState>(objc_runtime(env), self);
}

GuestAddr GKSession_init(Environment& env, GuestAddr self, GuestAddr, GuestAddr session_id, GuestAddr display_name,
                         int32_t mode) {
  session_state(env, self);
  if (!session_id) {
    GuestAddr bundle = objc_send_class_message(env, "NSBundle", "mainBundle", {}).first;
    session_id = localnet_send(env, bundle, "bundleIdentifier");
  }
  GuestAddr id_copy = objc_copy(env, session_id);
  GuestAddr name_copy;
  if (display_name) {
    name_copy = objc_copy(env, display_name);
  } else {
    GuestAddr device = objc_autorelease(env, ns_string_from_utf8(env, env.ipad ? "iPad" : "iPhone"));
    name_copy = objc_copy(env, device);
  }
  GuestAddr peer = ns_string_from_utf8(env, std::to_string(gk_session_draw_peer_number(env)));
  // The copies may have run guest code: look the state up again. An earlier initialisation's
  // strings are not released.
  GkSessionState& s = session_state(env, self);
  s.session_id = id_copy;
  s.display_name = name_copy;
  s.peer_id = peer;
  s.session_mode = mode;
  return self;
}
GuestAddr GKSession_displayName(Environment& env, GuestAddr self, GuestAddr) {
  return session_state(env, self).display_name;
}
GuestAddr GKSession_peerID(Environment& env, GuestAddr self, GuestAddr) { return session_state(env, self).peer_id; }
GuestAddr GKSession_delegate(Environment& env, GuestAddr self, GuestAddr) { return session_state(env, self).delegate; }
bool GKSession_isAvailable(Environment& env, GuestAddr self, GuestAddr) { return session_state(env, self).available; }
double GKSession_disconnectTimeout(Environment& env, GuestAddr self, GuestAddr) {
  return session_state(env, self).disconnect_timeout;
}
void GKSession_setDisconnectTimeout(Environment& env, GuestAddr self, GuestAddr, double timeout) {
  session_state(env, self).disconnect_timeout = timeout;
}
void GKSession_setDataReceiveHandler(Environment& env, GuestAddr self, GuestAddr, GuestAddr handler, uint32_t context) {
  GkSessionState& s = session_state(env, self);
  s.data_receive_handler = handler;
  s.data_receive_context = context;
}
GuestAddr GKSession_peersWithConnectionState(Environment& env, GuestAddr, GuestAddr, int32_t) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {}));
}
GuestAddr GKSession_displayNameForPeer(Environment& env, GuestAddr self, GuestAddr, GuestAddr peer) {
  GuestAddr own = session_state(env, self).peer_id;
  if (!peer || !ns_object_is_equal(env, peer, own)) return 0;
  return session_state(env, self).display_name;
}
void GKSession_connectToPeer(Environment& env, GuestAddr self, GuestAddr, GuestAddr peer, double) {
  GuestAddr delegate = session_state(env, self).delegate;
  if (!localnet_delegate_implements(env, delegate, "session:connectionWithPeerFailed:withError:")) return;
  GuestAddr error = ns_error_new(env, kSessionDomain, kPeerUnavailable, kPeerNotAvailable);
  localnet_defer_callback(env, delegate, "session:connectionWithPeerFailed:withError:", {self, peer, error});
}
bool GKSession_acceptConnectionFromPeer(Environment& env, GuestAddr, GuestAddr, GuestAddr, GuestAddr error_out) {
  return fail_with(env, error_out, kSessionDomain, kPeerUnavailable, kPeerNotAvailable);
}
bool GKSession_sendData_toPeers(Environment& env, GuestAddr, GuestAddr, GuestAddr, GuestAddr peers, int32_t,
                                GuestAddr error_out) {
  if (!peers || localnet_send(env, peers, "count") == 0) return true;
  return fail_with(env, error_out, kSessionDomain, kPeerUnavailable, kPeerNotConnected);
}

// ---- GKVoiceChatService ----

GkVoiceChatServiceState& voice_state(Environment& env, GuestAddr self) {
  return objc_host_object_get_or_insert<GkVoiceChatServiceState>(objc_runtime(env), self);
}

GuestAddr GKVoiceChatService_class_defaultVoiceChatService(Environment& env, GuestAddr, GuestAddr) {
  GuestAddr& shared = localnet_state(env).voice_chat_service;
  if (!shared) {
    GuestAddr service = objc_alloc_instance(env, objc_class_by_name(env, "GKVoiceChatService"));
    objc_make_permanent(env, service);
    objc_host_object_insert_gkvoicechatservice(objc_runtime(env), service, {});
    localnet_state(env).voice_chat_service = service;
  }
  return localnet_state(env).voice_chat_service;
}
bool GKVoiceChatService_unavailable(Environment& env, GuestAddr, GuestAddr, GuestAddr, GuestAddr error_out) {
  return fail_with(env, error_out, kVoiceChatDomain, kVoiceChatUnavailable, kNoVoiceChat);
}
float GKVoiceChatService_remoteParticipantVolume(Environment& env, GuestAddr self, GuestAddr) {
  return voice_state(env, self).remote_participant_volume;
}
void GKVoiceChatService_setRemoteParticipantVolume(Environment& env, GuestAddr self, GuestAddr, float volume) {
  // A NaN fails both tests and is kept.
  voice_state(env, self).remote_participant_volume = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
}

// No chat ever runs, so the meters read silence: the floor of the decibel scale.
float GKVoiceChatService_meterLevel(Environment&, GuestAddr, GuestAddr) { return -160.0f; }

// Releases what the state owns, in this order, then frees the object.
constexpr HostFn kSessionDealloc = host_fn<&objc_dealloc_releasing<GkSessionState,
                                    &GkSessionState::session_id,
                                    &GkSessionState::display_name,
                                    &GkSessionState::peer_id>>;

// ---- the class tables ----

const HostMethod kSessionMethods[] = {
    {"initWithSessionID:displayName:sessionMode:", host_fn<&GKSession_init>},
    {"sessionID", host_fn<&objc_state_get<GkSessionState, &GkSessionState::session_id>>, HostCallKind::leaf},
    {"displayName", host_fn<&GKSession_displayName>, HostCallKind::leaf},
    {"peerID", host_fn<&GKSession_peerID>, HostCallKind::leaf},
    {"sessionMode", host_fn<&objc_state_get<GkSessionState, &GkSessionState::session_mode>>, HostCallKind::leaf},
    {"delegate", host_fn<&GKSession_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&objc_state_set<GkSessionState, &GkSessionState::delegate>>, HostCallKind::leaf},
    {"isAvailable", host_fn<&GKSession_isAvailable>, HostCallKind::leaf},
    {"available", host_fn<&GKSession_isAvailable>, HostCallKind::leaf},
    {"setAvailable:", host_fn<&objc_state_set<GkSessionState, &GkSessionState::available>>, HostCallKind::leaf},
    {"disconnectTimeout", host_fn<&GKSession_disconnectTimeout>, HostCallKind::leaf},
    {"setDisconnectTimeout:", host_fn<&GKSession_setDisconnectTimeout>, HostCallKind::leaf},
    {"setDataReceiveHandler:withContext:", host_fn<&GKSession_setDataReceiveHandler>, HostCallKind::leaf},
    {"peersWithConnectionState:", host_fn<&GKSession_peersWithConnectionState>},
    {"displayNameForPeer:", host_fn<&GKSession_displayNameForPeer>},
    {"connectToPeer:withTimeout:", host_fn<&GKSession_connectToPeer>},
    {"cancelConnectToPeer:", &host_stub_return_void, HostCallKind::leaf},
    {"acceptConnectionFromPeer:error:", host_fn<&GKSession_acceptConnectionFromPeer>},
    {"denyConnectionFromPeer:", &host_stub_return_void, HostCallKind::leaf},
    {"disconnectFromAllPeers", &host_stub_return_void, HostCallKind::leaf},
    {"disconnectPeerFromAllPeers:", &host_stub_return_void, HostCallKind::leaf},
    {"sendData:toPeers:withDataMode:error:", host_fn<&GKSession_sendData_toPeers>},
    {"sendDataToAllPeers:withDataMode:error:", &host_stub_return_yes, HostCallKind::leaf},
    {"dealloc", kSessionDealloc},
};
const HostMethod kVoiceChatClassMethods[] = {
    {"defaultVoiceChatService", host_fn<&GKVoiceChatService_class_defaultVoiceChatService>},
    {"isVoIPAllowed", &host_stub_return_zero, HostCallKind::leaf},
};
const HostMethod kVoiceChatMethods[] = {
    {"client", host_fn<&objc_state_get<GkVoiceChatServiceState, &GkVoiceChatServiceState::client>>, HostCallKind::leaf},
    {"setClient:", host_fn<&objc_state_set<GkVoiceChatServiceState, &GkVoiceChatServiceState::client>>,
     HostCallKind::leaf},
    {"startVoiceChatWithParticipantID:error:", host_fn<&GKVoiceChatService_unavailable>},
    {"acceptCallID:error:", host_fn<&GKVoiceChatService_unavailable>},
    {"denyCallID:", &host_stub_return_void, HostCallKind::leaf},
    {"stopVoiceChatWithParticipantID:", &host_stub_return_void, HostCallKind::leaf},
    {"receivedData:fromParticipantID:", &host_stub_return_void, HostCallKind::leaf},
    {"receivedRealTimeData:fromParticipantID:", &host_stub_return_void, HostCallKind::leaf},
    {"isMicrophoneMuted", host_fn<&objc_state_get<GkVoiceChatServiceState, &GkVoiceChatServiceState::microphone_muted>>,
     HostCallKind::leaf},
    {"setMicrophoneMuted:",
     host_fn<&objc_state_set<GkVoiceChatServiceState, &GkVoiceChatServiceState::microphone_muted>>, HostCallKind::leaf},
    {"remoteParticipantVolume", host_fn<&GKVoiceChatService_remoteParticipantVolume>, HostCallKind::leaf},
    {"setRemoteParticipantVolume:", host_fn<&GKVoiceChatService_setRemoteParticipantVolume>, HostCallKind::leaf},
    {"isInputMeteringEnabled",
     host_fn<&objc_state_get<GkVoiceChatServiceState, &GkVoiceChatServiceState::input_metering_enabled>>,
     HostCallKind::leaf},
    {"setInputMeteringEnabled:",
     host_fn<&objc_state_set<GkVoiceChatServiceState, &GkVoiceChatServiceState::input_metering_enabled>>,
     HostCallKind::leaf},
    {"isOutputMeteringEnabled",
     host_fn<&objc_state_get<GkVoiceChatServiceState, &GkVoiceChatServiceState::output_metering_enabled>>,
     HostCallKind::leaf},
    {"setOutputMeteringEnabled:",
     host_fn<&objc_state_set<GkVoiceChatServiceState, &GkVoiceChatServiceState::output_metering_enabled>>,
     HostCallKind::leaf},
    {"inputMeterLevel", host_fn<&GKVoiceChatService_meterLevel>, HostCallKind::leaf},
    {"outputMeterLevel", host_fn<&GKVoiceChatService_meterLevel>, HostCallKind::leaf},
};

}  // namespace

uint32_t gk_session_draw_peer_number(Environment& env) { return libc_arc4random_next(env) % 1000000000u + 1; }

std::span<const HostClassDescriptor> localnet_session_classes() {
  static const HostClassDescriptor kClasses[] = {
      {"GKSession", {}, kSessionMethods, "NSObject"},
      {"GKVoiceChatService", kVoiceChatClassMethods, kVoiceChatMethods, "NSObject"},
  };
  return kClasses;
}

}  // namespace vh

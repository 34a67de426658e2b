// GameKit's peer-to-peer session and voice chat, and the Bonjour service and browser, on a device
// that never finds a nearby peer or another service: sessions and services keep what the app sets,
// every connection, publication, resolution and call fails, and each failure reaches the delegate a
// run-loop pass later through the deferred-work queue (or at once through an error out-parameter).
#pragma once
#include <cstdint>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// The module's process-wide part.
struct LocalnetState {
  GuestAddr voice_chat_service = 0;  // the shared service, permanent; 0 until first asked for
};

struct GkSessionState {
  double disconnect_timeout = 20.0;
  GuestAddr session_id = 0;    // owned
  GuestAddr display_name = 0;  // owned
  GuestAddr peer_id = 0;       // owned
  int32_t session_mode = 0;
  GuestAddr delegate = 0;      // not retained
  GuestAddr data_receive_handler = 0;  // not retained, never sent anything
  uint32_t data_receive_context = 0;
  bool available = false;
};
VH_HOST_STATE_ACCESSORS(GkSessionState, gksession)

struct GkVoiceChatServiceState {
  GuestAddr client = 0;  // not retained, never sent anything
  float remote_participant_volume = 1.0f;
  bool microphone_muted = false;
  bool input_metering_enabled = false, output_metering_enabled = false;
};
VH_HOST_STATE_ACCESSORS(GkVoiceChatServiceState, gkvoicechatservice)

struct NsNetServiceState {
  GuestAddr domain = 0;  // owned copies
  GuestAddr type = 0;
  GuestAddr name = 0;
  int32_t port = -1;
  GuestAddr delegate = 0;     // not retained
  GuestAddr txt_record = 0;   // owned copy
};
VH_HOST_STATE_ACCESSORS(NsNetServiceState, nsnetservice)

struct NsNetServiceBrowserState {
  GuestAddr delegate = 0;  // not retained
  bool searching = false;
};
VH_HOST_STATE_ACCESSORS(NsNetServiceBrowserState, nsnetservicebrowser)

// The peer number of a new session: one draw of the process's random generator, mod 10^9, plus 1.
uint32_t gk_session_draw_peer_number(Environment& env);

std::span<const HostClassDescriptor> localnet_classes();
std::span<const DataSymbolEntry> localnet_data_symbols();

}  // namespace vh

// The local-networking module's shared helpers, its class table and GameKit's error-domain constants.
#include "runtime/offline/localnet/localnet.h"

#include <utility>
#include <vector>

#include "runtime/core/env.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/string_constants.h"
#include "runtime/offline/localnet/localnet_internal.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"

namespace vh {

LocalnetState& localnet_state(Environment& env) { return env_state<LocalnetState>(env); }

GuestAddr localnet_send(Environment& env, GuestAddr obj, std::string_view selector) {
  return objc_send_message(env, obj, objc_intern_selector(env, selector), {}).first;
}


bool localnet_delegate_implements(Environment& env, GuestAddr delegate, std::string_view selector) {
  return delegate && objc_responds_to_selector_named(env, delegate, selector);
}

void localnet_defer_callback(Environment& env, GuestAddr delegate, std::string_view selector,
                             std::initializer_list<GuestAddr> arguments) {
  const std::span<const GuestAddr> objects(arguments.begin(), arguments.size());
  libc_defer_message_send(env, delegate, selector, objects, objects);
}

namespace {

constexpr StringConstant kLocalnetStringConstants[] = {
    {"_GKSessionErrorDomain", "com.apple.gamekit.GKSessionErrorDomain"},
    {"_GKVoiceChatServiceErrorDomain", "com.apple.gamekit.GKVoiceChatServiceErrorDomain"},
};
constexpr auto kLocalnetDataSymbols = string_constant_symbols<kLocalnetStringConstants>();

}  // namespace

std::span<const HostClassDescriptor> localnet_classes() {
  static const std::vector<HostClassDescriptor> kClasses =
      objc_join_class_tables({localnet_session_classes(), localnet_service_classes()});
  return kClasses;
}

std::span<const DataSymbolEntry> localnet_data_symbols() { return kLocalnetDataSymbols; }

}  // namespace vh

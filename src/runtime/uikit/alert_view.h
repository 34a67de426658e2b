// UIAlertView: an alert's titles, message, delegate and cancel index, and the show and dismissal
// that queue it on the modal overlay and tell its delegate.
#pragma once
#include <optional>
#include <span>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
struct UiAlertViewState;

// The alert's record, made with its defaults on first use.
UiAlertViewState& ui_alert_state(Environment& env, GuestAddr alert);
// Sends the selector to the alert's delegate with (alert) or (alert, index), only when the
// delegate's class implements it.
void ui_alert_tell_delegate(Environment& env, GuestAddr alert, std::string_view selector,
                            std::optional<int32_t> index = std::nullopt);

std::span<const HostClassDescriptor> uikit_alert_classes();

}  // namespace vh

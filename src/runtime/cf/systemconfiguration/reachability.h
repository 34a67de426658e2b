// SystemConfiguration on a device without any network connection: reachability objects can be
// made, asked and scheduled, their flags are always 0 and their callouts are never called; no
// call fails, so the last status is kSCStatusOK; the Wi-Fi interface "en0" is joined to no network.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"

namespace vh {

// What CFGetTypeID and SCNetworkReachabilityGetTypeID answer for a reachability object.
inline constexpr uint32_t kScNetworkReachabilityTypeId = 290;
// kCFErrorDomainSystemConfiguration's text.
inline constexpr std::string_view kScErrorDomain = "com.apple.SystemConfiguration";

std::span<const HostFunctionEntry> systemconfiguration_functions();
std::span<const DataSymbolEntry> systemconfiguration_data_symbols();
std::span<const HostClassDescriptor> systemconfiguration_classes();

}  // namespace vh

#include "runtime/cf/systemconfiguration/reachability.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/static_data.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/state.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

// A new reachability object, owned by the caller; what it was made for is not kept.
GuestAddr new_reachability(Environment& env) {
  return objc_alloc_instance(env, objc_class_by_name(env, "__SCNetworkReachability"));
}
GuestAddr SCNetworkReachabilityCreateWithAddress(Environment& env, GuestAddr, GuestAddr) {
  return new_reachability(env);
}
GuestAddr SCNetworkReachabilityCreateWithAddressPair(Environment& env, GuestAddr, GuestAddr, GuestAddr) {
  return new_reachability(env);
}
GuestAddr SCNetworkReachabilityCreateWithName(Environment& env, GuestAddr, GuestAddr) {
  return new_reachability(env);
}
uint32_t SCNetworkReachabilityGetTypeID(Environment&) { return kScNetworkReachabilityTypeId; }
// Valid flags with none set: not reachable.
uint32_t SCNetworkReachabilityGetFlags(Environment& env, GuestAddr, GuestAddr flags) {
  env_memory(env).write_u32(flags, 0);
  return 1;
}

// ---- the status of the last call ----

// No call of the framework fails here, so the last status is always kSCStatusOK.
int32_t SCError(Environment&) { return 0; }

struct StatusText {
  int32_t status;
  std::string_view text;
};
constexpr StatusText kStatusTexts[] = {
    {0, "Success!"},
    {1001, "Failed!"},
    {1002, "Invalid argument"},
    {1003, "Permission denied"},
    {1004, "No such key"},
    {1005, "Key already defined"},
    {1006, "Lock already held"},
    {1007, "Lock required for this operation"},
    {2001, "Configuration daemon session not active"},
    {2002, "Configuration daemon not (no longer) available"},
    {2003, "Notifier is currently active"},
    {3001, "Preferences session not active"},
    {3002, "Preferences update currently in progress"},
    {3003, "Configuration file not found"},
    {3004, "No such link"},
    {3005, "Write attempted on stale version of object"},
    {3006, "Maximum link count exceeded"},
    {4001, "Network reachability cannot be determined"},
    {5001, "Network service for connection not available"},
    {5002, "Network connection information not available at this time"},
};

std::string status_text(int32_t status) {
  for (const StatusText& t : kStatusTexts)
    if (t.status == status) return std::string(t.text);
  if (status > 0 && status < 1000) return libc_strerror_text(status);
  return "Unknown Error";
}

// A C string in the static data region, one per status, kept for the life of the process.
GuestAddr SCErrorString(Environment& env, int32_t status) {
  std::string key = "SCErrorString." + std::to_string(status);
  StringMap<GuestAddr>& cells = cf_state(env).cells;
  if (auto it = cells.find(key); it != cells.end()) return it->second;
  std::string text = status_text(status);
  GuestAddr cell = mem_static_alloc(env, GuestSize(text.size() + 1));
  env_memory(env).write_cstr(cell, text);
  cells.emplace(std::move(key), cell);
  return cell;
}

// The last status as an error of the framework's domain, owned by the caller.
GuestAddr SCCopyLastError(Environment& env) {
  int32_t status = SCError(env);
  return objc_retain(env, ns_error_new(env, kScErrorDomain, status, status_text(status)));
}

// ---- captive networks: the Wi-Fi interface is there and joined to no network ----

GuestAddr CNCopySupportedInterfaces(Environment& env) {
  const GuestAddr names[] = {ns_string_intern(env, "en0")};
  return ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), names);
}
GuestAddr CNCopyCurrentNetworkInfo(Environment&, GuestAddr) { return 0; }
// The list of networks the app handles is taken; it never meets one.
bool CNSetSupportedSSIDs(Environment&, GuestAddr) { return true; }
// No interface is on a captive network, so there is no portal to mark.
bool CNMarkPortal(Environment&, GuestAddr) { return false; }

const HostFunctionEntry kReachabilityFunctions[] = {
    {"_SCNetworkReachabilitySetDispatchQueue", &host_stub_return_yes, HostCallKind::leaf},
    {"_SCNetworkReachabilityCreateWithAddress", host_fn<&SCNetworkReachabilityCreateWithAddress>,
     HostCallKind::leaf},
    {"_SCNetworkReachabilityCreateWithAddressPair", host_fn<&SCNetworkReachabilityCreateWithAddressPair>,
     HostCallKind::leaf},
    {"_SCNetworkReachabilityCreateWithName", host_fn<&SCNetworkReachabilityCreateWithName>, HostCallKind::leaf},
    {"_SCNetworkReachabilityGetTypeID", host_fn<&SCNetworkReachabilityGetTypeID>, HostCallKind::leaf},
    {"_SCNetworkReachabilityGetFlags", host_fn<&SCNetworkReachabilityGetFlags>, HostCallKind::leaf},
    {"_SCNetworkReachabilitySetCallback", &host_stub_return_yes, HostCallKind::leaf},
    {"_SCNetworkReachabilityScheduleWithRunLoop", &host_stub_return_yes, HostCallKind::leaf},
    // Nothing was scheduled, as the flags never change: taking it off a run loop succeeds.
    {"_SCNetworkReachabilityUnscheduleFromRunLoop", &host_stub_return_yes, HostCallKind::leaf},
    {"_SCError", host_fn<&SCError>, HostCallKind::leaf},
    {"_SCErrorString", host_fn<&SCErrorString>, HostCallKind::leaf},
    {"_SCCopyLastError", host_fn<&SCCopyLastError>},
    {"_CNCopySupportedInterfaces", host_fn<&CNCopySupportedInterfaces>},
    {"_CNCopyCurrentNetworkInfo", host_fn<&CNCopyCurrentNetworkInfo>, HostCallKind::leaf},
    {"_CNSetSupportedSSIDs", host_fn<&CNSetSupportedSSIDs>, HostCallKind::leaf},
    {"_CNMarkPortalOnline", host_fn<&CNMarkPortal>, HostCallKind::leaf},
    {"_CNMarkPortalOffline", host_fn<&CNMarkPortal>, HostCallKind::leaf},
};

// The framework's error domain and the keys of a network's information, interned strings.
struct TextConstant {
  std::string_view symbol;
  std::string_view text;
};
constexpr TextConstant kTextConstants[] = {
    {"_kCFErrorDomainSystemConfiguration", kScErrorDomain},
    {"_kCNNetworkInfoKeySSIDData", "SSIDDATA"},
    {"_kCNNetworkInfoKeySSID", "SSID"},
    {"_kCNNetworkInfoKeyBSSID", "BSSID"},
};
template <size_t I>
GuestAddr build_text_constant(Environment& env) {
  return cf_constant_cell(env, kTextConstants[I].symbol.substr(1), ns_string_intern(env, kTextConstants[I].text));
}
template <size_t... I>
constexpr auto make_text_constants(std::index_sequence<I...>) {
  return std::array<DataSymbolEntry, sizeof...(I)>{{{kTextConstants[I].symbol, &build_text_constant<I>}...}};
}
constexpr auto kDataSymbols = make_text_constants(std::make_index_sequence<std::size(kTextConstants)>());

const HostClassDescriptor kReachabilityClasses[] = {
    {"__SCNetworkReachability", {}, {}, "NSObject"},
};

}  // namespace

std::span<const HostFunctionEntry> systemconfiguration_functions() { return kReachabilityFunctions; }
std::span<const DataSymbolEntry> systemconfiguration_data_symbols() { return kDataSymbols; }
std::span<const HostClassDescriptor> systemconfiguration_classes() { return kReachabilityClasses; }

}  // namespace vh

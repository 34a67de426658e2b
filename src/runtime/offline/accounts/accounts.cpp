#include "runtime/offline/accounts/accounts.h"

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_constants.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

namespace {

constexpr std::string_view kAccountsErrorDomain = "com.apple.accounts";

struct AcAccountTypeState {
  GuestAddr identifier = 0;  // owned copy, possibly nil
};

GuestAddr ACAccountStore_init(Environment&, GuestAddr self, GuestAddr) { return self; }

GuestAddr ACAccountStore_accountTypeWithAccountTypeIdentifier(Environment& env, GuestAddr, GuestAddr,
                                                              GuestAddr identifier) {
  const GuestAddr type = objc_alloc_instance(env, objc_class_by_name(env, "ACAccountType"));
  const GuestAddr copy =
      identifier ? objc_send_message(env, identifier, objc_intern_selector(env, "copy"), {}).first : 0;
  objc_host_object_insert(objc_runtime(env), type, AcAccountTypeState{copy});
  return objc_autorelease(env, type);
}

GuestAddr empty_array(Environment& env) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {}));
}

GuestAddr ACAccountStore_accountsWithAccountType(Environment& env, GuestAddr, GuestAddr, GuestAddr) {
  return empty_array(env);
}
GuestAddr ACAccountStore_accounts(Environment& env, GuestAddr, GuestAddr) { return empty_array(env); }
// The store holds no account, so no identifier names one.
GuestAddr ACAccountStore_accountWithIdentifier(Environment&, GuestAddr, GuestAddr, GuestAddr) { return 0; }

// ACErrorPermissionDenied: the store grants no access to accounts, so it saves none either.
constexpr int32_t kPermissionDenied = 7;

// The completion handler runs later from the main run loop with NO and the denial, as the
// requests for access do.
void ACAccountStore_saveAccount(Environment& env, GuestAddr, GuestAddr, GuestAddr, GuestAddr block) {
  const GuestAddr err =
      ns_error_new(env, kAccountsErrorDomain, kPermissionDenied, "Access to accounts is not granted on this device.");
  const GuestAddr args[] = {0, err};  // NO, the error
  libc_defer_block_call_objects(env, block, args);
}

void ACAccountStore_requestAccess_completion(Environment& env, GuestAddr, GuestAddr, GuestAddr, GuestAddr block) {
  const GuestAddr args[] = {0, 0};  // NO, nil
  libc_defer_block_call_objects(env, block, args);
}

void ACAccountStore_requestAccess_options_completion(Environment& env, GuestAddr, GuestAddr, GuestAddr, GuestAddr,
                                                     GuestAddr block) {
  const GuestAddr err = ns_error_new(env, kAccountsErrorDomain, 6, "No accounts of this type are set up on this device.");
  const GuestAddr args[] = {0, err};  // NO, the error
  libc_defer_block_call_objects(env, block, args);
}

AcAccountTypeState* type_state(Environment& env, GuestAddr self) {
  return objc_host_object_get<AcAccountTypeState>(objc_runtime(env), self);
}

GuestAddr ACAccountType_identifier(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = type_state(env, self);
  return s ? s->identifier : 0;
}

GuestAddr ACAccountType_accountTypeDescription(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = type_state(env, self);
  const std::string id = s ? ns_string_to_utf8(env, s->identifier) : std::string();
  const char* text = id == "com.apple.twitter"     ? "Twitter"
                     : id == "com.apple.facebook"  ? "Facebook"
                     : id == "com.apple.sinaweibo" ? "Sina Weibo"
                                                   : "";
  return objc_autorelease(env, ns_string_from_utf8(env, text));
}

bool ACAccountType_accessGranted(Environment&, GuestAddr, GuestAddr) { return false; }

void ACAccountType_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (auto* s = type_state(env, self)) {
    const GuestAddr id = s->identifier;
    if (id != 0) objc_release(env, id);
  }
  objc_free_object(env, self);
}

constexpr HostMethod kStore[] = {
    {"init", host_fn<&ACAccountStore_init>},
    {"accountTypeWithAccountTypeIdentifier:", host_fn<&ACAccountStore_accountTypeWithAccountTypeIdentifier>},
    {"accountsWithAccountType:", host_fn<&ACAccountStore_accountsWithAccountType>},
    {"accounts", host_fn<&ACAccountStore_accounts>},
    {"accountWithIdentifier:", host_fn<&ACAccountStore_accountWithIdentifier>, HostCallKind::leaf},
    {"saveAccount:withCompletionHandler:", host_fn<&ACAccountStore_saveAccount>},
    {"requestAccessToAccountsWithType:withCompletionHandler:", host_fn<&ACAccountStore_requestAccess_completion>},
    {"requestAccessToAccountsWithType:options:completion:",
     host_fn<&ACAccountStore_requestAccess_options_completion>},
};
constexpr HostMethod kType[] = {
    {"identifier", host_fn<&ACAccountType_identifier>},
    {"accountTypeDescription", host_fn<&ACAccountType_accountTypeDescription>},
    {"accessGranted", host_fn<&ACAccountType_accessGranted>},
    {"dealloc", host_fn<&ACAccountType_dealloc>},
};
constexpr HostClassDescriptor kAccountsClasses[] = {
    {"ACAccountStore", {}, kStore, "NSObject"},
    {"ACAccountType", {}, kType, "NSObject"},
};

constexpr StringConstant kAccountsStringConstants[] = {
    {"_ACAccountTypeIdentifierTwitter", "com.apple.twitter"},
    {"_ACAccountTypeIdentifierFacebook", "com.apple.facebook"},
    {"_ACAccountStoreDidChangeNotification", "ACAccountStoreDidChangeNotification"},
    {"_ACErrorDomain", "com.apple.accounts"},
};
constexpr auto kDataSymbols = string_constant_symbols<kAccountsStringConstants>();

}  // namespace

std::span<const HostClassDescriptor> accounts_classes() { return kAccountsClasses; }
std::span<const DataSymbolEntry> accounts_data_symbols() { return kDataSymbols; }

}  // namespace vh

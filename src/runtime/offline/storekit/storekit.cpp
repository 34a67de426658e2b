// SKPaymentQueue, SKPayment, SKMutablePayment, SKPaymentTransaction, SKProduct, SKRequest,
// SKProductsRequest and SKStoreProductViewController, and the store product parameter key.
#include "runtime/offline/storekit/storekit.h"

#include <algorithm>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/offline/gamekit/gamekit.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/string_constants.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/owned_state.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/control.h"
#include "runtime/offline/records/storekit.h"

namespace vh {

namespace {

constexpr std::string_view kStorekitErrorDomain = "SKErrorDomain";
constexpr int32_t kPaymentNotAllowed = 2;
constexpr int32_t kUnknown = 0;
constexpr std::string_view kDisabledText = "In-App Purchases are disabled on this device.";
constexpr std::string_view kNoStoreText = "Cannot connect to iTunes Store";

StoreKitState& storekit_state(Environment& env) { return env_state<GameKitState>(env).storekit; }

// ---- SKPaymentQueue ----

// The one queue, of the class that asked first; permanent.
GuestAddr SKPaymentQueue_class_defaultQueue(Environment& env, GuestAddr cls, GuestAddr) {
  if (GuestAddr queue = storekit_state(env).default_queue) return queue;
  GuestAddr queue = objc_alloc_instance(env, cls);
  objc_make_permanent(env, queue);
  storekit_state(env).default_queue = queue;
  return queue;
}

void SKPaymentQueue_addTransactionObserver(Environment& env, GuestAddr, GuestAddr, GuestAddr observer) {
  std::vector<GuestAddr>& observers = storekit_state(env).transaction_observers;
  if (std::find(observers.begin(), observers.end(), observer) == observers.end()) observers.push_back(observer);
}
void SKPaymentQueue_removeTransactionObserver(Environment& env, GuestAddr, GuestAddr, GuestAddr observer) {
  std::erase(storekit_state(env).transaction_observers, observer);
}

// Every payment fails at once: one failed transaction to every observer of a copy of the list,
// without a responds test (the callback is required of an observer).
void SKPaymentQueue_addPayment(Environment& env, GuestAddr self, GuestAddr, GuestAddr payment) {
  GuestAddr transaction = objc_alloc_instance(env, objc_class_by_name(env, "SKPaymentTransaction"));
  objc_retain(env, payment);
  GuestAddr error = objc_retain(env, ns_error_new(env, kStorekitErrorDomain, kPaymentNotAllowed, kDisabledText));
  objc_host_object_insert_sktransaction(objc_runtime(env), transaction, SkPaymentTransactionState{payment, error, 2});
  objc_autorelease(env, transaction);
  const GuestAddr one[] = {transaction};
  GuestAddr array = objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), one));
  const std::vector<GuestAddr> observers = storekit_state(env).transaction_observers;
  GuestAddr sel = objc_intern_selector(env, "paymentQueue:updatedTransactions:");
  for (GuestAddr observer : observers) objc_send_message(env, observer, sel, {self, array});
}

void SKPaymentQueue_restoreCompletedTransactions(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr error = ns_error_new(env, kStorekitErrorDomain, kPaymentNotAllowed, kDisabledText);
  const std::vector<GuestAddr> observers = storekit_state(env).transaction_observers;
  constexpr std::string_view kFailed = "paymentQueue:restoreCompletedTransactionsFailedWithError:";
  GuestAddr sel = objc_intern_selector(env, kFailed);
  for (GuestAddr observer : observers) {
    if (observer && objc_responds_to_selector_named(env, observer, kFailed))
      objc_send_message(env, observer, sel, {self, error});
  }
}

GuestAddr SKPaymentQueue_transactions(Environment& env, GuestAddr, GuestAddr) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {}));
}

// ---- SKPayment and SKMutablePayment ----

GuestAddr new_payment(Environment& env, GuestAddr cls, GuestAddr identifier_copy) {
  GuestAddr payment = objc_alloc_instance(env, cls);
  objc_host_object_insert_skpayment(objc_runtime(env), payment, SkPaymentState{identifier_copy, 1, 0});
  return objc_autorelease(env, payment);
}
GuestAddr SKPayment_class_paymentWithProductIdentifier(Environment& env, GuestAddr cls, GuestAddr,
                                                       GuestAddr identifier) {
  return new_payment(env, cls, objc_copy(env, identifier));
}
GuestAddr SKPayment_class_paymentWithProduct(Environment& env, GuestAddr cls, GuestAddr, GuestAddr product) {
  GuestAddr identifier = objc_send_message(env, product, objc_intern_selector(env, "productIdentifier")).first;
  return new_payment(env, cls, objc_copy(env, identifier));
}
// The object fields (owned copies): nil without state; a setter keeps a copy of its argument.
template <GuestAddr SkPaymentState::*Field>
GuestAddr payment_object(Environment& env, GuestAddr self, GuestAddr) {
  const SkPaymentState* s = objc_host_object_get_skpayment(objc_runtime(env), self);
  return s ? s->*Field : 0;
}
template <GuestAddr SkPaymentState::*Field>
void set_payment_object(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  GuestAddr copy = objc_copy(env, value);
  SkPaymentState& s = objc_host_object_get_or_insert<SkPaymentState>(objc_runtime(env), self);
  objc_release(env, std::exchange(s.*Field, copy));
}
int32_t SKPayment_quantity(Environment& env, GuestAddr self, GuestAddr) {
  const SkPaymentState* s = objc_host_object_get_skpayment(objc_runtime(env), self);
  return s ? s->quantity : 1;
}
void SKMutablePayment_setQuantity(Environment& env, GuestAddr self, GuestAddr, int32_t quantity) {
  objc_host_object_get_or_insert<SkPaymentState>(objc_runtime(env), self).quantity = quantity;
}
// A copy is a new payment of the given class with the same fields (its own copies of the
// identifier and the data), so a later edit of a mutable payment leaves the copy as it was.
GuestAddr copy_payment(Environment& env, GuestAddr self, std::string_view class_name) {
  SkPaymentState from;
  if (const SkPaymentState* s = objc_host_object_get_skpayment(objc_runtime(env), self)) from = *s;
  GuestAddr payment = objc_alloc_instance(env, objc_class_by_name(env, class_name));
  objc_host_object_insert_skpayment(
      objc_runtime(env), payment,
      SkPaymentState{objc_copy(env, from.product_identifier), from.quantity, objc_copy(env, from.request_data)});
  return payment;
}
GuestAddr SKPayment_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return copy_payment(env, self, "SKPayment");
}
GuestAddr SKPayment_mutableCopyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return copy_payment(env, self, "SKMutablePayment");
}

// ---- SKPaymentTransaction ----

GuestAddr SKPaymentTransaction_payment(Environment& env, GuestAddr self, GuestAddr) {
  const SkPaymentTransactionState* s = objc_host_object_get_sktransaction(objc_runtime(env), self);
  return s ? s->payment : 0;
}
int32_t SKPaymentTransaction_transactionState(Environment& env, GuestAddr self, GuestAddr) {
  const SkPaymentTransactionState* s = objc_host_object_get_sktransaction(objc_runtime(env), self);
  return s ? s->transaction_state : 2;
}
GuestAddr SKPaymentTransaction_error(Environment& env, GuestAddr self, GuestAddr) {
  const SkPaymentTransactionState* s = objc_host_object_get_sktransaction(objc_runtime(env), self);
  return s ? s->error : 0;
}

// ---- SKRequest and SKProductsRequest ----

void SKRequest_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  if (SkProductsRequestState* s = objc_host_object_get_skrequest(objc_runtime(env), self)) s->delegate = delegate;
}
GuestAddr SKRequest_delegate(Environment& env, GuestAddr self, GuestAddr) {
  const SkProductsRequestState* s = objc_host_object_get_skrequest(objc_runtime(env), self);
  return s ? s->delegate : 0;
}
void SKRequest_cancel(Environment& env, GuestAddr self, GuestAddr) {
  if (SkProductsRequestState* s = objc_host_object_get_skrequest(objc_runtime(env), self)) s->delegate = 0;
}
// One retain for the queued perform, one that keeps the request until its failure is delivered.
void SKRequest_start(Environment& env, GuestAddr self, GuestAddr) {
  objc_retain(env, self);
  ns_schedule_perform_on_main_thread(env, self, objc_intern_selector(env, "_vornhavenFail:"), 0, 0.0);
}
void SKRequest_fail(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  const SkProductsRequestState* s = objc_host_object_get_skrequest(objc_runtime(env), self);
  if (GuestAddr delegate = s ? s->delegate : 0) {
    GuestAddr error = ns_error_new(env, kStorekitErrorDomain, kUnknown, kNoStoreText);
    if (objc_responds_to_selector_named(env, delegate, "request:didFailWithError:"))
      objc_send_message(env, delegate, objc_intern_selector(env, "request:didFailWithError:"), {self, error});
    if (objc_responds_to_selector_named(env, delegate, "requestDidFinish:"))
      objc_send_message(env, delegate, objc_intern_selector(env, "requestDidFinish:"), {self});
  }
  objc_release(env, self);
}
GuestAddr SKProductsRequest_initWithProductIdentifiers(Environment& env, GuestAddr self, GuestAddr,
                                                       GuestAddr identifiers) {
  GuestAddr copy = objc_copy(env, identifiers);
  objc_host_object_insert_skrequest(objc_runtime(env), self, SkProductsRequestState{copy, 0});
  return self;
}

// ---- SKStoreProductViewController ----

GuestAddr SKStoreProductViewController_delegate(Environment& env, GuestAddr self, GuestAddr) {
  const SkStoreProductViewControllerState* s = objc_record_peek<SkStoreProductViewControllerState>(env, self);
  return s ? s->delegate : 0;
}
void SKStoreProductViewController_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  sk_store_product_view_controller_record(env, self).delegate = delegate;
}
void SKStoreProductViewController_loadProduct(Environment& env, GuestAddr, GuestAddr, GuestAddr parameters,
                                              GuestAddr block) {
  if (!parameters)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[SKStoreProductViewController loadProductWithParameters:completionBlock:]: nil parameters");
  GuestAddr error = ns_error_new(env, kStorekitErrorDomain, kUnknown, kNoStoreText);
  const uint32_t words[] = {0, error};
  const GuestAddr keep[] = {error};
  libc_defer_block_call(env, block, words, keep);
}

// ---- the class tables ----

constexpr HostFn kPaymentDealloc = host_fn<
    &objc_dealloc_releasing<SkPaymentState, &SkPaymentState::product_identifier, &SkPaymentState::request_data>>;
constexpr HostFn kTransactionDealloc = host_fn<&objc_dealloc_releasing<SkPaymentTransactionState,
                                    &SkPaymentTransactionState::payment,
                                    &SkPaymentTransactionState::error>>;
constexpr HostFn kRequestDealloc = host_fn<&objc_dealloc_releasing<SkProductsRequestState,
                                    &SkProductsRequestState::product_identifiers>>;
void final_release(Environment& env, GuestAddr self, GuestAddr) { objc_free_object(env, self); }

const HostMethod kProductMethods[] = {
    {"productIdentifier", &host_stub_return_zero, HostCallKind::leaf},
    {"localizedTitle", &host_stub_return_zero, HostCallKind::leaf},
    {"localizedDescription", &host_stub_return_zero, HostCallKind::leaf},
    {"price", &host_stub_return_zero, HostCallKind::leaf},
    {"priceLocale", &host_stub_return_zero, HostCallKind::leaf},
    {"downloadable", &host_stub_return_zero, HostCallKind::leaf},
    {"isDownloadable", &host_stub_return_zero, HostCallKind::leaf},
    {"dealloc", host_fn<&final_release>},
};
const HostMethod kQueueClassMethods[] = {
    {"defaultQueue", host_fn<&SKPaymentQueue_class_defaultQueue>},
    {"canMakePayments", &host_stub_return_zero, HostCallKind::leaf},
};
const HostMethod kQueueMethods[] = {
    {"addTransactionObserver:", host_fn<&SKPaymentQueue_addTransactionObserver>, HostCallKind::leaf},
    {"removeTransactionObserver:", host_fn<&SKPaymentQueue_removeTransactionObserver>, HostCallKind::leaf},
    {"addPayment:", host_fn<&SKPaymentQueue_addPayment>},
    {"finishTransaction:", &host_stub_return_void, HostCallKind::leaf},
    {"restoreCompletedTransactions", host_fn<&SKPaymentQueue_restoreCompletedTransactions>},
    {"transactions", host_fn<&SKPaymentQueue_transactions>},
};
const HostMethod kPaymentClassMethods[] = {
    {"paymentWithProductIdentifier:", host_fn<&SKPayment_class_paymentWithProductIdentifier>},
    {"paymentWithProduct:", host_fn<&SKPayment_class_paymentWithProduct>},
};
const HostMethod kPaymentMethods[] = {
    {"productIdentifier", host_fn<&payment_object<&SkPaymentState::product_identifier>>, HostCallKind::leaf},
    {"quantity", host_fn<&SKPayment_quantity>, HostCallKind::leaf},
    {"requestData", host_fn<&payment_object<&SkPaymentState::request_data>>, HostCallKind::leaf},
    {"copyWithZone:", host_fn<&SKPayment_copyWithZone>},
    {"mutableCopyWithZone:", host_fn<&SKPayment_mutableCopyWithZone>},
    {"dealloc", kPaymentDealloc},
};
const HostMethod kMutablePaymentMethods[] = {
    {"setProductIdentifier:", host_fn<&set_payment_object<&SkPaymentState::product_identifier>>},
    {"setQuantity:", host_fn<&SKMutablePayment_setQuantity>, HostCallKind::leaf},
    {"setRequestData:", host_fn<&set_payment_object<&SkPaymentState::request_data>>},
};
const HostMethod kTransactionMethods[] = {
    {"payment", host_fn<&SKPaymentTransaction_payment>, HostCallKind::leaf},
    {"transactionState", host_fn<&SKPaymentTransaction_transactionState>, HostCallKind::leaf},
    {"error", host_fn<&SKPaymentTransaction_error>, HostCallKind::leaf},
    {"transactionReceipt", &host_stub_return_zero, HostCallKind::leaf},
    {"transactionIdentifier", &host_stub_return_zero, HostCallKind::leaf},
    {"transactionDate", &host_stub_return_zero, HostCallKind::leaf},
    {"originalTransaction", &host_stub_return_zero, HostCallKind::leaf},
    {"dealloc", kTransactionDealloc},
};
const HostMethod kRequestMethods[] = {
    {"setDelegate:", host_fn<&SKRequest_setDelegate>, HostCallKind::leaf},
    {"delegate", host_fn<&SKRequest_delegate>, HostCallKind::leaf},
    {"start", host_fn<&SKRequest_start>},
    {"cancel", host_fn<&SKRequest_cancel>, HostCallKind::leaf},
    {"_vornhavenFail:", host_fn<&SKRequest_fail>},
};
const HostMethod kProductsRequestMethods[] = {
    {"initWithProductIdentifiers:", host_fn<&SKProductsRequest_initWithProductIdentifiers>},
    {"dealloc", kRequestDealloc},
};
const HostMethod kStoreProductViewControllerMethods[] = {
    {"delegate", host_fn<&SKStoreProductViewController_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&SKStoreProductViewController_setDelegate>},
    {"loadProductWithParameters:completionBlock:", host_fn<&SKStoreProductViewController_loadProduct>},
};
// The store's class list goes on with the reachability object, which SystemConfiguration registers.
const HostClassDescriptor kStorekitClasses[] = {
    {"SKProduct", {}, kProductMethods, "NSObject"},
    {"SKPaymentQueue", kQueueClassMethods, kQueueMethods, "NSObject"},
    {"SKPayment", kPaymentClassMethods, kPaymentMethods, "NSObject"},
    {"SKMutablePayment", {}, kMutablePaymentMethods, "SKPayment"},
    {"SKPaymentTransaction", {}, kTransactionMethods, "NSObject"},
    {"SKRequest", {}, kRequestMethods, "NSObject"},
    {"SKProductsRequest", {}, kProductsRequestMethods, "SKRequest"},
    {"SKStoreProductViewController", {}, kStoreProductViewControllerMethods, "UIViewController"},
};

constexpr StringConstant kStorekitStringConstants[] = {
    {"_SKStoreProductParameterITunesItemIdentifier", "id"},
    {"_SKErrorDomain", kStorekitErrorDomain},
};
constexpr auto kStorekitDataSymbols = string_constant_symbols<kStorekitStringConstants>();

}  // namespace

std::span<const HostClassDescriptor> storekit_classes() { return kStorekitClasses; }
std::span<const DataSymbolEntry> storekit_data_symbols() { return kStorekitDataSymbols; }

}  // namespace vh

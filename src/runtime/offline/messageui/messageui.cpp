// MFMailComposeViewController and MFMessageComposeViewController: navigation controllers around an
// empty root controller that keep what the app fills in and never send it.
#include "runtime/offline/messageui/messageui.h"

#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_constants.h"
#include "runtime/offline/gamekit/service_ui.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/offline/records/messageui.h"

namespace vh {

namespace {

using Record = MfComposeViewControllerState;

GuestAddr Compose_init(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr root = service_send(env, service_send_class(env, "UIViewController", "alloc"), "init");
  GuestAddr composer = ui_class_super_send(env, "UINavigationController", "initWithRootViewController:", self, {root}).first;
  objc_release(env, root);
  if (composer) mf_compose_view_controller_record(env, composer);
  return composer;
}

// One entry per key in the order of first setting; a replaced value is released after the change.
void store_field(Environment& env, GuestAddr self, std::string_view key, GuestAddr value) {
  GuestAddr copy = objc_copy(env, value);
  std::vector<MfComposeField>& fields = mf_compose_view_controller_record(env, self).named_fields;
  for (MfComposeField& f : fields) {
    if (f.name == key) {
      objc_release(env, std::exchange(f.value, copy));
      return;
    }
  }
  fields.push_back({std::string(key), copy});
}
template <const char* Key>
void set_field(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  store_field(env, self, Key, value);
}
template <const char* Key>
GuestAddr get_field(Environment& env, GuestAddr self, GuestAddr) {
  if (const Record* r = objc_record_peek<Record>(env, self))
    for (const MfComposeField& f : r->named_fields)
      if (f.name == Key) return f.value;
  return 0;
}
constexpr char kSubject[] = "subject", kTo[] = "to", kCc[] = "cc", kBcc[] = "bcc", kBody[] = "body",
               kRecipients[] = "recipients";

void Mail_setMessageBody(Environment& env, GuestAddr self, GuestAddr, GuestAddr body, bool html) {
  store_field(env, self, kBody, body);
  store_field(env, self, "bodyType", ns_string_intern(env, html ? "text/html" : "text/plain"));
}
void Mail_addAttachment(Environment& env, GuestAddr self, GuestAddr, GuestAddr data, GuestAddr mime_type,
                        GuestAddr file_name) {
  objc_retain(env, data);
  GuestAddr mime_copy = objc_copy(env, mime_type);
  GuestAddr name_copy = objc_copy(env, file_name);
  mf_compose_view_controller_record(env, self).attachments.push_back({data, mime_copy, name_copy});
}

struct AlertText {
  std::string_view title, message;
};
constexpr AlertText kMailAlert{"No Mail Accounts", "Please set up a Mail account in order to send email."};
constexpr AlertText kMessageAlert{"Cannot Send Message", "This device is not configured to send text messages."};

template <const AlertText& Alert>
void Compose_viewDidAppear(Environment& env, GuestAddr self, GuestAddr, bool animated) {
  ui_class_super_send(env, "UINavigationController", "viewDidAppear:", self, {animated ? 1u : 0u});
  if (mf_compose_view_controller_record(env, self).finished) return;
  service_show_alert(env, self, Alert.title, Alert.message, "OK");
}

// The delegate is told the composer was cancelled, or the composer dismisses itself. The composer
// stays alive until the tick's pool drains, even when the delegate dismisses the last reference.
void finish(Environment& env, GuestAddr self, std::string_view callback, std::initializer_list<uint32_t> args) {
  objc_autorelease(env, objc_retain(env, self));
  Record& r = mf_compose_view_controller_record(env, self);
  r.finished = true;
  GuestAddr delegate = r.delegate;
  if (delegate && objc_responds_to_selector_named(env, delegate, callback)) {
    objc_send_message(env, delegate, objc_intern_selector(env, callback), args);
    return;
  }
  service_send(env, self, "dismissModalViewControllerAnimated:", {1});
}
void Mail_clicked(Environment& env, GuestAddr self, GuestAddr, GuestAddr, int32_t) {
  finish(env, self, "mailComposeController:didFinishWithResult:error:", {self, 0, 0});
}
void Message_clicked(Environment& env, GuestAddr self, GuestAddr, GuestAddr, int32_t) {
  finish(env, self, "messageComposeViewController:didFinishWithResult:", {self, 0});
}

void Compose_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (std::optional<Record> r = mf_take_compose_view_controller_record(env, self)) {
    for (const MfComposeField& f : r->named_fields) objc_release(env, f.value);
    for (const MfComposeAttachment& a : r->attachments) {
      objc_release(env, a.data);
      objc_release(env, a.mime_type);
      objc_release(env, a.file_name);
    }
  }
  ui_class_super_send(env, "UINavigationController", "dealloc", self);
}

const HostMethod kMailClassMethods[] = {
    {"canSendMail", &host_stub_return_zero, HostCallKind::leaf},
};
const HostMethod kMailMethods[] = {
    {"init", host_fn<&Compose_init>},
    {"mailComposeDelegate", host_fn<&ui_drawn_get_object<Record, &Record::delegate>>},
    {"setMailComposeDelegate:", host_fn<&service_set_field<Record, &Record::delegate>>},
    {"setSubject:", host_fn<&set_field<kSubject>>},
    {"setToRecipients:", host_fn<&set_field<kTo>>},
    {"setCcRecipients:", host_fn<&set_field<kCc>>},
    {"setBccRecipients:", host_fn<&set_field<kBcc>>},
    {"setMessageBody:isHTML:", host_fn<&Mail_setMessageBody>},
    {"addAttachmentData:mimeType:fileName:", host_fn<&Mail_addAttachment>},
    {"viewDidAppear:", host_fn<&Compose_viewDidAppear<kMailAlert>>},
    {"alertView:clickedButtonAtIndex:", host_fn<&Mail_clicked>},
    {"dealloc", host_fn<&Compose_dealloc>},
};
const HostMethod kMessageClassMethods[] = {
    {"canSendText", &host_stub_return_zero, HostCallKind::leaf},
};
const HostMethod kMessageMethods[] = {
    {"init", host_fn<&Compose_init>},
    {"messageComposeDelegate", host_fn<&ui_drawn_get_object<Record, &Record::delegate>>},
    {"setMessageComposeDelegate:", host_fn<&service_set_field<Record, &Record::delegate>>},
    {"setRecipients:", host_fn<&set_field<kRecipients>>},
    {"recipients", host_fn<&get_field<kRecipients>>},
    {"setBody:", host_fn<&set_field<kBody>>},
    {"body", host_fn<&get_field<kBody>>},
    {"viewDidAppear:", host_fn<&Compose_viewDidAppear<kMessageAlert>>},
    {"alertView:clickedButtonAtIndex:", host_fn<&Message_clicked>},
    {"dealloc", host_fn<&Compose_dealloc>},
};
const HostClassDescriptor kMessageuiClasses[] = {
    {"MFMailComposeViewController", kMailClassMethods, kMailMethods, "UINavigationController"},
    {"MFMessageComposeViewController", kMessageClassMethods, kMessageMethods, "UINavigationController"},
};

constexpr StringConstant kMessageuiStringConstants[] = {
    {"_MFMailComposeErrorDomain", "MFMailComposeErrorDomain"},
    {"_MFMessageComposeViewControllerTextMessageAvailabilityDidChangeNotification",
     "MFMessageComposeViewControllerTextMessageAvailabilityDidChangeNotification"},
};
constexpr auto kMessageuiDataSymbols = string_constant_symbols<kMessageuiStringConstants>();

}  // namespace

std::span<const HostClassDescriptor> messageui_classes() { return kMessageuiClasses; }
std::span<const DataSymbolEntry> messageui_data_symbols() { return kMessageuiDataSymbols; }

}  // namespace vh

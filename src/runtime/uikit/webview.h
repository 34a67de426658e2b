// UIWebView without an HTML engine (webview.cpp): every load fails as on an offline device.
#pragma once
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

std::span<const HostClassDescriptor> uikit_web_view_classes();
std::span<const HostCategoryDescriptor> uikit_web_view_categories();
// The web view's shared path of loadHTMLString:baseURL: and loadData:MIMEType:textEncodingName:baseURL:.
void ui_web_view_load_content(Environment& env, GuestAddr web_view, GuestAddr base_url);

}  // namespace vh

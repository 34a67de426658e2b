// The protocols the host classes adopt. Each protocol gets one protocol_t in the static data
// region, entered under its name before the app's metadata is read, so the app's own records of
// these protocols resolve to it and every conformance query sees what the host classes adopt.
#include "runtime/objc/host_protocols.h"

#include <span>
#include <string_view>

#include "cpu/cpu.h"
#include "runtime/alloc/static_data.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

struct HostProtocol {
  std::string_view name;
  std::string_view inherits[2];  // empty entries unused
};

// Parents first, so each protocol's list names records already made.
constexpr HostProtocol kProtocols[] = {
    {"NSObject", {}},
    {"NSCopying", {}},
    {"NSMutableCopying", {}},
    {"NSCoding", {}},
    {"NSSecureCoding", {"NSCoding"}},
    {"NSFastEnumeration", {}},
    {"NSLocking", {}},
    {"UIAppearance", {"NSObject"}},
    {"UIScrollViewDelegate", {"NSObject"}},
    {"UITableViewDataSource", {"NSObject"}},
    {"UITableViewDelegate", {"NSObject", "UIScrollViewDelegate"}},
    {"UITextInputTraits", {"NSObject"}},
    {"UIKeyInput", {"UITextInputTraits"}},
    {"UITextInput", {"UIKeyInput"}},
    {"UIWebViewDelegate", {"NSObject"}},
    {"UIGestureRecognizerDelegate", {"NSObject"}},
    {"UIPickerViewDataSource", {"NSObject"}},
    {"UIPickerViewDelegate", {"NSObject"}},
};

constexpr std::string_view kCopyCoding[] = {"NSCopying", "NSCoding"};
constexpr std::string_view kCopyMutableCoding[] = {"NSCopying", "NSMutableCopying", "NSCoding"};
constexpr std::string_view kCollection[] = {"NSCopying", "NSMutableCopying", "NSCoding", "NSFastEnumeration"};
constexpr std::string_view kObject[] = {"NSObject"};
constexpr std::string_view kCoding[] = {"NSCoding"};
constexpr std::string_view kCopying[] = {"NSCopying"};
constexpr std::string_view kLocking[] = {"NSLocking"};
constexpr std::string_view kFastEnumeration[] = {"NSFastEnumeration"};
constexpr std::string_view kView[] = {"NSCoding", "UIAppearance"};
constexpr std::string_view kTextInput[] = {"UITextInput"};
constexpr std::string_view kTableController[] = {"UITableViewDelegate", "UITableViewDataSource"};
constexpr std::string_view kWebView[] = {"UIScrollViewDelegate"};

struct Adoption {
  std::string_view class_name;
  std::span<const std::string_view> protocols;
};

// Subclasses inherit their superclass's protocols through the conformance walk.
constexpr Adoption kAdoptions[] = {
    {"NSObject", kObject},
    {"NSProxy", kObject},
    {"NSString", kCopyMutableCoding},
    {"NSAttributedString", kCopyMutableCoding},
    {"NSData", kCopyMutableCoding},
    {"NSCharacterSet", kCopyMutableCoding},
    {"NSIndexSet", kCopyMutableCoding},
    {"NSURLRequest", kCopyMutableCoding},
    {"NSParagraphStyle", kCopyMutableCoding},
    {"NSArray", kCollection},
    {"NSDictionary", kCollection},
    {"NSSet", kCollection},
    {"NSOrderedSet", kCollection},
    {"NSHashTable", kCollection},
    {"NSMapTable", kCollection},
    {"NSValue", kCopyCoding},
    {"NSNull", kCopyCoding},
    {"NSDate", kCopyCoding},
    {"NSURL", kCopyCoding},
    {"NSUUID", kCopyCoding},
    {"NSIndexPath", kCopyCoding},
    {"NSLocale", kCopyCoding},
    {"NSTimeZone", kCopyCoding},
    {"NSCalendar", kCopyCoding},
    {"NSDateComponents", kCopyCoding},
    {"NSError", kCopyCoding},
    {"NSException", kCopyCoding},
    {"NSNotification", kCopyCoding},
    {"NSPredicate", kCopyCoding},
    {"NSSortDescriptor", kCopyCoding},
    {"NSFormatter", kCopyCoding},
    {"NSURLResponse", kCopyCoding},
    {"NSCachedURLResponse", kCopyCoding},
    {"NSHTTPCookie", kCopying},
    {"NSURLCredential", kCopyCoding},
    {"NSURLProtectionSpace", kCopyCoding},
    {"NSRegularExpression", kCopyCoding},
    {"NSTextCheckingResult", kCopyCoding},
    {"NSEnumerator", kFastEnumeration},
    {"NSLock", kLocking},
    {"NSRecursiveLock", kLocking},
    {"NSCondition", kLocking},
    {"NSConditionLock", kLocking},
    {"UIView", kView},
    {"UIViewController", kCoding},
    {"UIBarItem", kCoding},
    {"UINavigationItem", kCoding},
    {"UIImage", kCoding},
    {"UIColor", kCopyCoding},
    {"UIFont", kCopyCoding},
    {"UIBezierPath", kCopyCoding},
    {"UINib", kCoding},
    {"UILocalNotification", kCopyCoding},
    {"UIGestureRecognizer", kCoding},
    {"UITextField", kTextInput},
    {"UITextView", kTextInput},
    {"UISearchBar", kTextInput},
    {"UITableViewController", kTableController},
    {"UIWebView", kWebView},
};

constexpr uint32_t kProtocolSize = 40;  // protocol_t with its size and flags words

}  // namespace

void objc_register_host_protocols(Environment& env) {
  ObjcRuntime& rt = objc_runtime(env);
  const GuestMemory& mem = env_cpu(env).memory();
  GuestAddr protocol_class = objc_find_class_by_name(rt, "Protocol").value_or(0);
  for (const HostProtocol& p : kProtocols) {
    if (rt.protocols_by_name.contains(p.name)) continue;
    GuestAddr record = mem_static_alloc(env, kProtocolSize);
    GuestAddr name = mem_static_alloc(env, GuestSize(p.name.size() + 1));
    mem.write_cstr(name, p.name);
    mem.write_u32(record + 0, protocol_class);
    mem.write_u32(record + 4, name);
    uint32_t parents = !p.inherits[0].empty() + !p.inherits[1].empty();
    if (parents) {
      GuestAddr list = mem_static_alloc(env, 4 + 4 * parents);
      mem.write_u32(list, parents);
      for (uint32_t i = 0; i < parents; i++)
        mem.write_u32(list + 4 + 4 * i, rt.protocols_by_name.at(std::string(p.inherits[i])));
      mem.write_u32(record + 8, list);
    }
    mem.write_u32(record + 32, kProtocolSize);
    rt.protocols_by_name.emplace(std::string(p.name), record);
  }
  for (const Adoption& a : kAdoptions) {
    std::optional<GuestAddr> cls = objc_find_class_by_name(rt, a.class_name);
    ClassRecord* r = cls ? rt.record(*cls) : nullptr;
    if (!r) continue;  // a test's own registry without that class
    for (std::string_view name : a.protocols) r->protocols.push_back(rt.protocols_by_name.at(std::string(name)));
  }
}

}  // namespace vh

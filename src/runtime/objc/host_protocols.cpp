// The protocols the host classes adopt. Each protocol gets one protocol_t in the static data
// region, entered under its name before the app's metadata is read, so the app's own records of
// these protocols resolve to it and every conformance query sees what the host classes adopt.
// A record lists the protocol's required instance and class methods (the optional ones are left
// out), and a class adopts a protocol only where its instances (and the class, for class
// methods) answer every required method of it and of the protocols it inherits: a test walks
// every class of the table and holds it to that.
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

// A required method of a protocol: its selector and its type encoding.
struct ProtocolMethod {
  std::string_view selector;
  std::string_view types;
};

struct HostProtocol {
  std::string_view name;
  std::string_view inherits[2];  // empty entries unused
  std::span<const ProtocolMethod> instance_methods;  // required
  std::span<const ProtocolMethod> class_methods;     // required
};

constexpr ProtocolMethod kObjectMethods[] = {
    {"isEqual:", "c12@0:4@8"},
    {"hash", "I8@0:4"},
    {"superclass", "#8@0:4"},
    {"class", "#8@0:4"},
    {"self", "@8@0:4"},
    {"zone", "^{_NSZone=}8@0:4"},
    {"performSelector:", "@12@0:4:8"},
    {"performSelector:withObject:", "@16@0:4:8@12"},
    {"performSelector:withObject:withObject:", "@20@0:4:8@12@16"},
    {"isProxy", "c8@0:4"},
    {"isKindOfClass:", "c12@0:4#8"},
    {"isMemberOfClass:", "c12@0:4#8"},
    {"conformsToProtocol:", "c12@0:4@8"},
    {"respondsToSelector:", "c12@0:4:8"},
    {"retain", "@8@0:4"},
    {"release", "Vv8@0:4"},
    {"autorelease", "@8@0:4"},
    {"retainCount", "I8@0:4"},
    {"description", "@8@0:4"},
};
constexpr ProtocolMethod kCopyingMethods[] = {{"copyWithZone:", "@12@0:4^{_NSZone=}8"}};
constexpr ProtocolMethod kMutableCopyingMethods[] = {{"mutableCopyWithZone:", "@12@0:4^{_NSZone=}8"}};
constexpr ProtocolMethod kCodingMethods[] = {{"encodeWithCoder:", "v12@0:4@8"}, {"initWithCoder:", "@12@0:4@8"}};
constexpr ProtocolMethod kSecureCodingClassMethods[] = {{"supportsSecureCoding", "c8@0:4"}};
constexpr ProtocolMethod kFastEnumerationMethods[] = {
    {"countByEnumeratingWithState:objects:count:", "I20@0:4^{?=L^@^L[5L]}8^@12I16"}};
constexpr ProtocolMethod kLockingMethods[] = {{"lock", "v8@0:4"}, {"unlock", "v8@0:4"}};
constexpr ProtocolMethod kAppearanceClassMethods[] = {{"appearance", "@8@0:4"},
                                                      {"appearanceWhenContainedIn:", "@12@0:4#8"}};
constexpr ProtocolMethod kTableDataSourceMethods[] = {{"tableView:numberOfRowsInSection:", "i16@0:4@8i12"},
                                                      {"tableView:cellForRowAtIndexPath:", "@16@0:4@8@12"}};
constexpr ProtocolMethod kKeyInputMethods[] = {
    {"hasText", "c8@0:4"}, {"insertText:", "v12@0:4@8"}, {"deleteBackward", "v8@0:4"}};
constexpr ProtocolMethod kTextInputMethods[] = {
    {"textInRange:", "@12@0:4@8"},
    {"replaceRange:withText:", "v16@0:4@8@12"},
    {"selectedTextRange", "@8@0:4"},
    {"setSelectedTextRange:", "v12@0:4@8"},
    {"markedTextRange", "@8@0:4"},
    {"markedTextStyle", "@8@0:4"},
    {"setMarkedTextStyle:", "v12@0:4@8"},
    {"setMarkedText:selectedRange:", "v20@0:4@8{_NSRange=II}12"},
    {"unmarkText", "v8@0:4"},
    {"beginningOfDocument", "@8@0:4"},
    {"endOfDocument", "@8@0:4"},
    {"textRangeFromPosition:toPosition:", "@16@0:4@8@12"},
    {"positionFromPosition:offset:", "@16@0:4@8i12"},
    {"positionFromPosition:inDirection:offset:", "@20@0:4@8i12i16"},
    {"comparePosition:toPosition:", "i16@0:4@8@12"},
    {"offsetFromPosition:toPosition:", "i16@0:4@8@12"},
    {"inputDelegate", "@8@0:4"},
    {"setInputDelegate:", "v12@0:4@8"},
    {"tokenizer", "@8@0:4"},
    {"positionWithinRange:farthestInDirection:", "@16@0:4@8i12"},
    {"characterRangeByExtendingPosition:inDirection:", "@16@0:4@8i12"},
    {"baseWritingDirectionForPosition:inDirection:", "i16@0:4@8i12"},
    {"setBaseWritingDirection:forRange:", "v16@0:4i8@12"},
    {"firstRectForRange:", "{CGRect={CGPoint=ff}{CGSize=ff}}12@0:4@8"},
    {"caretRectForPosition:", "{CGRect={CGPoint=ff}{CGSize=ff}}12@0:4@8"},
    {"closestPositionToPoint:", "@16@0:4{CGPoint=ff}8"},
    {"closestPositionToPoint:withinRange:", "@20@0:4{CGPoint=ff}8@16"},
    {"characterRangeAtPoint:", "@16@0:4{CGPoint=ff}8"},
};
constexpr ProtocolMethod kPickerDataSourceMethods[] = {{"numberOfComponentsInPickerView:", "i12@0:4@8"},
                                                       {"pickerView:numberOfRowsInComponent:", "i16@0:4@8i12"}};

// Parents first, so each protocol's list names records already made. A protocol's required
// methods are its own; those of the protocols it inherits are required as well.
constexpr HostProtocol kProtocols[] = {
    {"NSObject", {}, kObjectMethods, {}},
    {"NSCopying", {}, kCopyingMethods, {}},
    {"NSMutableCopying", {}, kMutableCopyingMethods, {}},
    {"NSCoding", {}, kCodingMethods, {}},
    {"NSSecureCoding", {"NSCoding"}, {}, kSecureCodingClassMethods},
    {"NSFastEnumeration", {}, kFastEnumerationMethods, {}},
    {"NSLocking", {}, kLockingMethods, {}},
    {"UIAppearance", {"NSObject"}, {}, kAppearanceClassMethods},
    {"UIScrollViewDelegate", {"NSObject"}, {}, {}},
    {"UITableViewDataSource", {"NSObject"}, kTableDataSourceMethods, {}},
    {"UITableViewDelegate", {"NSObject", "UIScrollViewDelegate"}, {}, {}},
    {"UITextInputTraits", {"NSObject"}, {}, {}},
    {"UIKeyInput", {"UITextInputTraits"}, kKeyInputMethods, {}},
    {"UITextInput", {"UIKeyInput"}, kTextInputMethods, {}},
    {"UIWebViewDelegate", {"NSObject"}, {}, {}},
    {"UIGestureRecognizerDelegate", {"NSObject"}, {}, {}},
    {"UIPickerViewDataSource", {"NSObject"}, kPickerDataSourceMethods, {}},
    {"UIPickerViewDelegate", {"NSObject"}, {}, {}},
};

constexpr std::string_view kCopyCoding[] = {"NSCopying", "NSCoding"};
constexpr std::string_view kCopyMutable[] = {"NSCopying", "NSMutableCopying"};
constexpr std::string_view kCopyMutableCoding[] = {"NSCopying", "NSMutableCopying", "NSCoding"};
constexpr std::string_view kCollection[] = {"NSCopying", "NSMutableCopying", "NSCoding", "NSFastEnumeration"};
constexpr std::string_view kObject[] = {"NSObject"};
constexpr std::string_view kCopying[] = {"NSCopying"};
constexpr std::string_view kLocking[] = {"NSLocking"};
constexpr std::string_view kFastEnumeration[] = {"NSFastEnumeration"};
constexpr std::string_view kKeyInput[] = {"UIKeyInput"};
constexpr std::string_view kTextInputTraits[] = {"UITextInputTraits"};
constexpr std::string_view kTableController[] = {"UITableViewDelegate"};
constexpr std::string_view kWebView[] = {"UIScrollViewDelegate"};

struct Adoption {
  std::string_view class_name;
  std::span<const std::string_view> protocols;
};

// Subclasses inherit their superclass's protocols through the conformance walk. NSCoding stands
// only for the classes the keyed archiver writes itself (their encodeWithCoder: is its own
// encoding), NSNull and the classes with coding methods of their own (NSValue, NSError,
// NSLocale, NSCalendar, NSNotification, NSSortDescriptor, NSCharacterSet, NSAttributedString,
// NSOrderedSet, NSIndexSet, NSPredicate); classes without copyWithZone: (the formatters, the URL responses,
// UIColor ...) claim no NSCopying, NSProxy answers the messages
// of the NSObject protocol only by forwarding, and no class answers UIAppearance's methods.
constexpr Adoption kAdoptions[] = {
    {"NSObject", kObject},
    {"NSString", kCopyMutableCoding},
    {"NSAttributedString", kCopyMutableCoding},
    {"NSData", kCopyMutableCoding},
    {"NSCharacterSet", kCopyMutableCoding},
    {"NSIndexSet", kCopyMutableCoding},
    {"NSURLRequest", kCopyMutable},
    {"NSParagraphStyle", kCopyMutable},
    {"NSArray", kCollection},
    {"NSDictionary", kCollection},
    {"NSSet", kCollection},
    {"NSOrderedSet", kCollection},
    {"NSHashTable", kFastEnumeration},
    {"NSMapTable", kFastEnumeration},
    {"NSNumber", kCopyCoding},
    {"NSNull", kCopyCoding},
    {"NSDate", kCopyCoding},
    {"NSURL", kCopying},
    {"NSUUID", kCopying},
    {"NSIndexPath", kCopying},
    {"NSTimeZone", kCopying},
    {"NSPredicate", kCopyCoding},
    {"NSSortDescriptor", kCopyCoding},
    {"NSValue", kCopyCoding},
    {"NSError", kCopyCoding},
    {"NSLocale", kCopyCoding},
    {"NSCalendar", kCopyCoding},
    {"NSNotification", kCopyCoding},
    {"NSURLProtectionSpace", kCopying},
    {"NSRegularExpression", kCopying},
    {"NSTextCheckingResult", kCopying},
    {"NSEnumerator", kFastEnumeration},
    {"NSLock", kLocking},
    {"NSRecursiveLock", kLocking},
    {"NSCondition", kLocking},
    {"NSConditionLock", kLocking},
    {"UIBezierPath", kCopying},
    {"UILocalNotification", kCopying},
    {"UITextField", kKeyInput},
    {"UITextView", kKeyInput},
    {"UISearchBar", kTextInputTraits},
    {"UITableViewController", kTableController},
    {"UIWebView", kWebView},
};

constexpr uint32_t kProtocolSize = 40;  // protocol_t with its size and flags words
constexpr uint32_t kMethodEntrySize = 12;  // method_t: name, types, imp (0 in a protocol)

GuestAddr static_cstr(Environment& env, std::string_view text) {
  GuestAddr at = mem_static_alloc(env, GuestSize(text.size() + 1));
  env_cpu(env).memory().write_cstr(at, text);
  return at;
}

// A protocol's method list, or 0 for none.
GuestAddr method_list(Environment& env, std::span<const ProtocolMethod> methods) {
  if (methods.empty()) return 0;
  const GuestMemory& mem = env_cpu(env).memory();
  GuestAddr list = mem_static_alloc(env, GuestSize(8 + kMethodEntrySize * methods.size()));
  mem.write_u32(list, kMethodEntrySize);
  mem.write_u32(list + 4, uint32_t(methods.size()));
  for (size_t i = 0; i < methods.size(); i++) {
    GuestAddr entry = list + 8 + kMethodEntrySize * GuestAddr(i);
    mem.write_u32(entry, objc_intern_selector(env, methods[i].selector));
    mem.write_u32(entry + 4, static_cstr(env, methods[i].types));
  }
  return list;
}

}  // namespace

void objc_register_host_protocols(Environment& env) {
  ObjcRuntime& rt = objc_runtime(env);
  const GuestMemory& mem = env_cpu(env).memory();
  GuestAddr protocol_class = objc_find_class_by_name(rt, "Protocol").value_or(0);
  for (const HostProtocol& p : kProtocols) {
    if (rt.protocols_by_name.contains(p.name)) continue;
    GuestAddr record = mem_static_alloc(env, kProtocolSize);
    mem.write_u32(record + 0, protocol_class);
    mem.write_u32(record + 4, static_cstr(env, p.name));
    uint32_t parents = !p.inherits[0].empty() + !p.inherits[1].empty();
    if (parents) {
      GuestAddr list = mem_static_alloc(env, 4 + 4 * parents);
      mem.write_u32(list, parents);
      for (uint32_t i = 0; i < parents; i++)
        mem.write_u32(list + 4 + 4 * i, rt.protocols_by_name.at(std::string(p.inherits[i])));
      mem.write_u32(record + 8, list);
    }
    mem.write_u32(record + 12, method_list(env, p.instance_methods));
    mem.write_u32(record + 16, method_list(env, p.class_methods));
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

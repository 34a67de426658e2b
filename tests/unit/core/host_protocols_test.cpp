// Every protocol a host class claims, its own or inherited, is one whose required methods the
// class answers: each required instance method on the class's chain and each required class
// method on its metaclass's, for the protocol and every protocol it inherits. A class that
// answers conformsToProtocol: YES and then raises "unrecognized selector" fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core_env.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/runtime_api.h"

namespace vh {
namespace {

using namespace vh::test;

struct Required {
  GuestAddr sel;
  bool class_method;
};

// The required methods of protocol p and of every protocol it inherits, read from the records.
void collect_required(const GuestMemory& mem, GuestAddr p, std::vector<Required>& out, int depth = 0) {
  ASSERT_LT(depth, 64) << "protocol inheritance loops";
  for (bool class_method : {false, true}) {
    GuestAddr list = mem.read_u32(p + (class_method ? 16 : 12));
    if (!list) continue;
    uint32_t stride = std::max(mem.read_u32(list) & ~3u, 12u), count = mem.read_u32(list + 4);
    for (uint32_t i = 0; i < count; i++) out.push_back({mem.read_u32(list + 8 + i * stride), class_method});
  }
  if (GuestAddr parents = mem.read_u32(p + 8))
    for (uint32_t i = 0, n = mem.read_u32(parents); i < n; i++)
      collect_required(mem, mem.read_u32(parents + 4 + 4 * i), out, depth + 1);
}

TEST(HostProtocols, EveryClaimedProtocolsRequiredMethodsAreAnswered) {
  TempApp app;
  auto made = make_env(build_image({}), app);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<Environment>>(made)) << std::get<std::string>(made);
  Environment& env = *std::get<std::unique_ptr<Environment>>(made);
  ObjcRuntime& rt = objc_runtime(env);
  const GuestMemory& mem = env.cpu->memory();

  std::vector<std::pair<std::string, GuestAddr>> protocols(rt.protocols_by_name.begin(), rt.protocols_by_name.end());
  std::sort(protocols.begin(), protocols.end());
  ASSERT_GE(protocols.size(), 7u);
  std::vector<std::pair<std::string, GuestAddr>> classes(rt.classes_by_name.begin(), rt.classes_by_name.end());
  std::sort(classes.begin(), classes.end());

  std::set<std::string> claims;
  std::vector<std::string> faults;
  for (const auto& [proto_name, proto] : protocols) {
    std::vector<Required> required;
    collect_required(mem, proto, required);
    for (const auto& [class_name, cls] : classes) {
      ClassRecord* rec = rt.record(cls);
      if (!rec || !rec->is_host || rt.placeholders.contains(cls) || !objc_class_conforms_to_protocol(env, cls, proto))
        continue;
      claims.insert(class_name + " <" + proto_name + ">");
      std::string missing;
      for (const Required& m : required)
        if (!objc_find_method_in_class_chain(rt, m.class_method ? rec->metaclass : cls, m.sel))
          missing += std::string(" ") + (m.class_method ? "+" : "-") + objc_selector_name(env, m.sel);
      if (!missing.empty()) faults.push_back(class_name + " <" + proto_name + ">:" + missing);
    }
  }
  std::string report;
  for (const std::string& f : faults) report += f + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " claims without their methods:\n" << report;
  // The walk saw the claims that stand, inherited ones among them.
  for (const char* claim : {"UIView <NSObject>", "NSMutableString <NSCoding>", "NSMutableArray <NSFastEnumeration>",
                            "NSDictionary <NSMutableCopying>", "NSNumber <NSCopying>", "NSDecimalNumber <NSCoding>",
                            "NSNull <NSCoding>", "NSRecursiveLock <NSLocking>", "UITextField <UITextInputTraits>"})
    EXPECT_TRUE(claims.contains(claim)) << claim;
}

}  // namespace
}  // namespace vh

/*
 * Registers a small set of host classes and categories in guest memory and checks what the
 * registry built, both as raw guest words and as host-side records. The fixture registers the
 * tables anew for each of its tests, which then follow isa, superclass and read-only data pointers
 * from the class address. Other tests compare type encodings derived from C++ signatures and
 * selectors, and feed in faulty tables that must end registration with a fixed message.
 */
#include "runtime/objc/registry.h"

#include <gtest/gtest.h>

#include "common/panic.h"
#include "objc_test_env.h"
#include "runtime/abi/adapter.h"
#include "runtime/cg/geometry.h"

namespace vh {
namespace {

// The tests look only at where methods are registered and never run them, so one empty body serves
// all entries.
void nop(Environment&) {}

constexpr HostMethod kRootClassMethods[] = {{"alloc", &nop}, {"new", &nop}};
constexpr HostMethod kRootInstanceMethods[] = {{"init", &nop}, {"retain", &nop}};
constexpr HostMethod kStringInstanceMethods[] = {{"length", &nop}};
// Listed before its superclass: registration takes the superclass first.
constexpr HostClassDescriptor kClasses[] = {
    {"NSMutableString", {}, {}, "NSString"},
    {"NSObject", kRootClassMethods, kRootInstanceMethods, {}},
    {"NSString", {}, kStringInstanceMethods, "NSObject"},
    {"NSProxy", {}, kRootInstanceMethods, {}},
};
constexpr HostMethod kCategoryMethods[] = {{"fooBar", &nop}};
// One list is both the class and the instance methods, so the same selector must end up with two
// trampolines, one named with + and one with -.
constexpr HostCategoryDescriptor kCategories[] = {{"NSString", kCategoryMethods, kCategoryMethods}};
constexpr HostClassTable kTables[] = {kClasses};
constexpr HostCategoryList kCategoryLists[] = {kCategories};

// Environment is left out of the encoding. The receiver is at 0, the selector at 4, the int at 8
// and the float at 12, which makes 16 bytes of arguments: d16@0:4i8f12.
double takes_double(Environment&, GuestAddr, GuestAddr, int32_t, float) { return 0; }
// The rectangle fills 16 bytes from offset 8, so the flag sits at 24. The flag still takes a whole
// word, which gives the total of 28.
CGRect takes_rect(Environment&, GuestAddr, GuestAddr, CGRect, bool) { return {}; }
GuestAddr takes_words(Environment&, GuestAddr, GuestAddr, GuestAddr, GuestAddr, GuestAddr) { return 0; }
uint32_t takes_nothing(Environment&, GuestAddr, GuestAddr) { return 0; }
// Without the receiver and selector words after Environment the signature is no method's, and the
// adapter must give a null encoding.
void not_a_method(Environment&, double) {}

// The adapter's encoding of each C++ signature, and the registry's reading of each unsigned word
// by the selector's keywords.
TEST(HostMethodTypes, FromTheSignatureAndTheSelector) {
  struct Case {
    const char* adapter;
    const char* selector;
    const char* types;
  } cases[] = {
      {host_fn<&takes_double>.method_types, "scale:by:", "d16@0:4i8f12"},
      {host_fn<&takes_rect>.method_types, "rectFor:flag:",
       "{CGRect={CGPoint=ff}{CGSize=ff}}28@0:4{CGRect={CGPoint=ff}{CGSize=ff}}8c24"},
      {host_fn<&takes_words>.method_types, "objectAtIndex:options:context:", "@20@0:4I8I12^v16"},
      {host_fn<&takes_words>.method_types, "setObject:forKey:withSelector:", "@20@0:4@8@12:16"},
      {host_fn<&takes_words>.method_types, "getBytes:length:error:", "@20@0:4^v8I12^@16"},
      {host_fn<&takes_words>.method_types, "stringWithCString:encoding:tag:", "@20@0:4r*8I12i16"},
      {host_fn<&takes_nothing>.method_types, "length", "I8@0:4"},
      {host_fn<&takes_nothing>.method_types, "retainCount", "I8@0:4"},
      {host_fn<&takes_nothing>.method_types, "indexOfObject:", "I8@0:4"},
      {host_fn<&takes_nothing>.method_types, "dataUsingEncoding:", "@8@0:4"},  // an object despite "Encoding"
      {host_fn<&takes_nothing>.method_types, "superview", "@8@0:4"},
      {host_fn<&takes_nothing>.method_types, "layerClass", "#8@0:4"},
      {host_fn<&takes_nothing>.method_types, "UTF8String", "r*8@0:4"},
      {host_fn<&takes_nothing>.method_types, "action", ":8@0:4"},
      {host_fn<&takes_nothing>.method_types, "tag", "i8@0:4"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.adapter, nullptr) << c.selector;
    EXPECT_EQ(objc_host_method_types(c.adapter, c.selector), c.types) << c.selector;
  }
  EXPECT_EQ(host_fn<&not_a_method>.method_types, nullptr);
}

// The order of the members matters: rt and mem are bound from env during initialisation, so env
// has to be declared before them.
struct Registry : ::testing::Test {
  ObjcTestEnv env;
  ObjcRuntime& rt = objc_runtime(env);
  GuestMemory& mem = env.mem();
  void SetUp() override { objc_register_host_classes_from(env, kTables, kCategoryLists); }
  // The lookup result is dereferenced unchecked, so pass only names that are already registered.
  GuestAddr cls(std::string_view n) { return *objc_find_class_by_name(rt, n); }
  uint32_t word(GuestAddr a) { return mem.read_u32(a); }
};

TEST_F(Registry, RootClassStructures) {
  GuestAddr o = cls("NSObject");
  // A class is five words: isa at 0, superclass at 4, cache at 8, vtable at 12 and the read-only
  // data at 16.
  GuestAddr meta = word(o);
  EXPECT_EQ(word(o + 4), 0u);
  EXPECT_EQ(word(o + 8), rt.empty_cache);
  EXPECT_EQ(word(o + 12), rt.empty_vtable);
  EXPECT_EQ(rt.empty_vtable, rt.empty_cache + 16);
  // The root metaclass closes both chains: its isa is itself and its superclass is the root class,
  // so class messages can fall back to the root's instance methods.
  EXPECT_EQ(word(meta), meta);
  EXPECT_EQ(word(meta + 4), o);
  GuestAddr ro = word(o + 16), mro = word(meta + 16);
  // Flag 2 marks a root and flag 1 a metaclass, so the root metaclass below has 3.
  EXPECT_EQ(word(ro), 2u);
  // Instance start and size are both 4, because a root object holds just its isa word.
  EXPECT_EQ(word(ro + 4), 4u);
  EXPECT_EQ(word(ro + 8), 4u);
  EXPECT_EQ(mem.read_cstring(word(ro + 16)), "NSObject");
  EXPECT_EQ(word(ro + 16), ro + 48);  // the name follows at the next 16-byte boundary
  EXPECT_EQ(word(mro), 3u);
  // Instances of a metaclass are class objects, five words of 4 bytes each.
  EXPECT_EQ(word(mro + 8), 20u);
  EXPECT_NE(word(mro + 16), word(ro + 16));  // each part has its own name copy
  // The guest-side lists of methods, protocols, ivars and properties stay null; host methods are
  // found through the ClassRecord instead.
  for (unsigned off : {12u, 20u, 24u, 28u, 32u, 36u}) EXPECT_EQ(word(ro + off), 0u) << off;

  ClassRecord* r = rt.record(o);
  EXPECT_TRUE(r->is_host);
  EXPECT_FALSE(r->is_metaclass);
  EXPECT_EQ(r->ro, ro);
  EXPECT_TRUE(rt.record(meta)->is_metaclass);
  EXPECT_EQ(rt.record(meta)->superclass, o);
  EXPECT_EQ(*rt.metaclass_to_class.find(meta), o);
}

TEST_F(Registry, SubclassMetaclassLinks) {
  GuestAddr o = cls("NSObject"), s = cls("NSString"), ms = cls("NSMutableString"), p = cls("NSProxy");
  GuestAddr root_meta = word(o);
  EXPECT_EQ(word(s + 4), o);
  EXPECT_EQ(word(ms + 4), s);
  EXPECT_EQ(word(word(ms)), root_meta);       // isa of a metaclass: the root metaclass
  EXPECT_EQ(word(word(ms) + 4), word(s));     // superclass: the superclass's metaclass
  EXPECT_EQ(word(word(word(ms) + 16)), 1u);   // meta, not root
  EXPECT_EQ(word(word(p)), word(p));          // NSProxy is a root of its own
  // No descriptor adds instance variables, so the size stays at the root's isa word.
  EXPECT_EQ(rt.record(ms)->instance_size, 4u);
  // Addresses show the order of creation, although the table lists NSMutableString first.
  EXPECT_LT(o, s);  // superclasses are made first
  EXPECT_LT(s, ms);
}

TEST_F(Registry, HostMethodsHaveNamedTrampolinesAndMethodRecords) {
  GuestAddr o = cls("NSObject");
  GuestAddr alloc = objc_intern_selector(env, "alloc");
  const MethodEntry* m = rt.record(word(o))->methods.find(alloc);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(env.trampoline_at(m->imp).name, "+[NSObject alloc]");
  // The mask keeps the top 12 bits and the low three: the IMP must lie within 1 MiB of address
  // space at the base and on an 8-byte slot. Base + 16 passes, base + 4 does not.
  EXPECT_EQ(m->imp & 0xFFF00007u, kTrampolineBase);
  // The guest's method record is three words: selector, types and IMP. It has to agree with the
  // host-side entry, since guest code can read it directly.
  EXPECT_EQ(word(m->method), alloc);
  EXPECT_EQ(word(m->method + 4), 0u);
  EXPECT_EQ(word(m->method + 8), m->imp);
  const MethodEntry* len = rt.record(cls("NSString"))->methods.find(objc_intern_selector(env, "length"));
  ASSERT_NE(len, nullptr);
  EXPECT_EQ(env.trampoline_at(len->imp).name, "-[NSString length]");
  // The category's methods land on the class and the metaclass.
  GuestAddr foo = objc_intern_selector(env, "fooBar");
  EXPECT_EQ(env.trampoline_at(rt.record(cls("NSString"))->methods.find(foo)->imp).name, "-[NSString fooBar]");
  EXPECT_EQ(env.trampoline_at(rt.record(word(cls("NSString")))->methods.find(foo)->imp).name, "+[NSString fooBar]");
}

TEST_F(Registry, SelectorInterning) {
  GuestAddr a = objc_intern_selector(env, "doThis:withThat:");
  EXPECT_EQ(objc_intern_selector(env, "doThis:withThat:"), a);
  EXPECT_GE(a, kStaticDataBase);
  EXPECT_EQ(mem.read_cstring(a), "doThis:withThat:");
  GuestAddr empty = objc_intern_selector(env, "");
  EXPECT_NE(empty, a);
  // The empty name is a valid selector with its own address, where just the terminator is stored.
  EXPECT_EQ(mem.read_u8(empty), 0);
  // A name first met at the app's own copy keeps that address; a known name keeps its SEL.
  mem.write_cstr(0x5000, "appOnly");
  EXPECT_EQ(objc_intern_selector_at(rt, "appOnly", 0x5000), 0x5000u);
  EXPECT_EQ(objc_intern_selector(env, "appOnly"), 0x5000u);
  EXPECT_EQ(objc_intern_selector_at(rt, "doThis:withThat:", 0x6000), a);
  // Names of selectors never interned.
  EXPECT_EQ(objc_selector_name(env, a), "doThis:withThat:");
  mem.write_cstr(0x7000, "raw");
  EXPECT_EQ(objc_selector_name(env, 0x7000), "raw");
  // No name is found at this address, so the text shows the number.
  EXPECT_EQ(objc_selector_name(env, 0x10), "<sel 0x10>");
}

TEST_F(Registry, LookupsByName) {
  GuestAddr s = cls("NSString");
  EXPECT_FALSE(objc_find_class_by_name(rt, "UIView").has_value());
  // The flag picks the metaclass, which is the isa word of the class found.
  EXPECT_EQ(objc_class_or_metaclass_by_name(rt, "NSString", true), word(s));
  EXPECT_EQ(objc_class_or_metaclass_by_name(rt, "NSString", false), s);
  EXPECT_FALSE(objc_class_or_metaclass_by_name(rt, "Nope", true).has_value());
  EXPECT_EQ(objc_class_name(rt, s), "NSString");
  EXPECT_EQ(objc_class_name(rt, word(s)), "NSString");
  // Naming an unknown class address gives a question mark, while asking for a missing class by
  // name below is fatal.
  EXPECT_EQ(objc_class_name(rt, 0x1234), "?");
  try {
    objc_class_by_name(env, "UIView");
    FAIL();
  } catch (const Panic& p) {
    EXPECT_EQ(first_line(p.message), "guest crash: host referenced missing class UIView");
  }
}

TEST_F(Registry, Placeholders) {
  GuestAddr p = objc_class_by_name_or_placeholder(env, "UIFooView");
  // Asking again must return the same placeholder, and a registered class takes precedence over
  // making one.
  EXPECT_EQ(objc_class_by_name_or_placeholder(env, "UIFooView"), p);
  EXPECT_EQ(objc_class_by_name_or_placeholder(env, "NSString"), cls("NSString"));
  EXPECT_TRUE(rt.placeholders.count(p));
  EXPECT_TRUE(rt.placeholders.count(word(p)));
  // A placeholder has no superclass and its metaclass is its own isa, so it forms a separate root
  // and inherits no methods.
  EXPECT_EQ(word(p + 4), 0u);
  EXPECT_EQ(word(word(p)), word(p));
  EXPECT_TRUE(rt.record(p)->is_host);
  EXPECT_TRUE(rt.record(p)->methods.empty());
}

TEST_F(Registry, KindOfClassNamed) {
  // A single isa word is enough of an object here, because the check starts from the class and
  // walks up its superclasses.
  GuestAddr obj = 0x10000000;
  mem.write_u32(obj, cls("NSMutableString"));
  EXPECT_TRUE(objc_is_kind_of_class_named(env, obj, "NSMutableString"));
  EXPECT_TRUE(objc_is_kind_of_class_named(env, obj, "NSString"));
  EXPECT_TRUE(objc_is_kind_of_class_named(env, obj, "NSObject"));
  EXPECT_FALSE(objc_is_kind_of_class_named(env, obj, "NSProxy"));
  EXPECT_FALSE(objc_is_kind_of_class_named(env, obj, "Missing"));
  EXPECT_FALSE(objc_is_kind_of_class_named(env, 0, "NSObject"));
  // A null isa answers false, as a nil object does.
  mem.write_u32(obj, 0);
  EXPECT_FALSE(objc_is_kind_of_class_named(env, obj, "NSObject"));
  // A class object answers with its metaclass chain, which ends at the root class.
  EXPECT_TRUE(objc_is_kind_of_class_named(env, cls("NSString"), "NSObject"));
}

// Defects of the system's own tables are fatal at start-up, with fixed texts.
TEST(RegistryErrors, DescriptorDefects) {
  static constexpr HostClassDescriptor twice[] = {{"A", {}, {}, {}}, {"A", {}, {}, {}}};
  static constexpr HostClassDescriptor orphan[] = {{"B", {}, {}, "Nowhere"}};
  static constexpr HostClassDescriptor root[] = {{"R", {}, kRootInstanceMethods, {}}};
  static constexpr HostCategoryDescriptor on_unknown[] = {{"Q", {}, kCategoryMethods}};
  static constexpr HostCategoryDescriptor redefines[] = {{"R", {}, kRootInstanceMethods}};
  // R itself has no fooBar; the second category collides with the method the first one added.
  static constexpr HostCategoryDescriptor redefines_class[] = {{"R", kCategoryMethods, {}},
                                                               {"R", kCategoryMethods, {}}};
  struct Case {
    HostClassTable table;
    HostCategoryList categories;
    std::string text;
  } cases[] = {
      {twice, {}, "host class A defined twice"},
      {orphan, {}, "host class B has unknown superclass Nowhere"},
      {root, on_unknown, "host category on unknown class Q"},
      {root, redefines, "host category redefines -[R init]"},
      {root, redefines_class, "host category redefines +[R fooBar]"},
  };
  for (const Case& c : cases) {
    // Class R appears in several cases, so each needs a fresh environment to avoid a clash with
    // the one before.
    ObjcTestEnv env;
    HostClassTable tables[] = {c.table};
    HostCategoryList cats[] = {c.categories};
    try {
      objc_register_host_classes_from(env, tables, cats);
      ADD_FAILURE() << c.text;
    } catch (const Panic& p) {
      // The whole message is compared: these panics carry no guest crash prefix and no further
      // lines.
      EXPECT_EQ(p.message, c.text);
    }
  }
}

}  // namespace
}  // namespace vh

// The Objective-C metadata of an executable: the input is laid over the app's class, category and
// protocol lists, its class, method, ivar and property records and their names (byte by byte, an
// exclusive or, so that a short input changes the start and zeros change nothing); the image is
// then loaded into a new Environment, which registers what the metadata describes, and each
// class the app defines is looked up and asked for its methods.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../guest_objects/fuzz_env.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace {

constexpr std::string_view kSections[] = {"__objc_classlist", "__objc_catlist",   "__objc_protolist",
                                          "__objc_const",     "__objc_data",      "__objc_selrefs",
                                          "__objc_classrefs", "__objc_superrefs", "__objc_protorefs",
                                          "__objc_methname",  "__objc_classname", "__objc_methtype",
                                          "__objc_imageinfo", "__objc_ivar"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vh::MachOImage image = vh::fuzz::host_app().image;
  size_t at = 0;
  for (std::string_view name : kSections)
    for (const vh::MachOSection& s : image.sections) {
      if (s.sectname != name || s.offset == 0) continue;
      for (uint64_t i = 0; i < s.size && at < size && s.offset + i < image.bytes.size(); i++, at++)
        image.bytes[s.offset + i] ^= data[at];
    }
  try {
    auto built = vh::fuzz::make_env(&image);
    if (auto* made = std::get_if<std::unique_ptr<vh::Environment>>(&built)) {
      vh::Environment& env = **made;
      constexpr std::string_view kClassPrefix = "_OBJC_CLASS_$_";
      for (const vh::MachOSymbol& sym : vh::fuzz::host_app().image.symbols) {
        if (!sym.name.starts_with(kClassPrefix)) continue;
        const std::string name = sym.name.substr(kClassPrefix.size());
        if (!vh::objc_find_class_by_name(vh::objc_runtime(env), name)) continue;
        (void)vh::objc_send_class_message(env, name, "description", {});
        (void)vh::objc_send_class_message(env, name, "instancesRespondToSelector:",
                                          std::array<uint32_t, 1>{vh::objc_intern_selector(env, "run")});
      }
    }
  } catch (const vh::Panic&) {
  } catch (const vh::GuestUnwindSignal&) {
  } catch (const vh::GuestProcessExit&) {
  }
  return 0;
}

// xml_parse_document over any bytes in a test Environment: a document it returns dumps, copies
// and frees back to the heap it started from. The first byte chooses the parse options.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/core_env.h"
#include "runtime/xml/libxml2/content.h"
#include "runtime/xml/libxml2/parse.h"
#include "runtime/xml/libxml2/records.h"
#include "runtime/xml/libxml2/serialize.h"
#include "runtime/xml/libxml2/tree.h"

namespace {

struct FuzzEnv {
  vh::test::TempApp app;
  std::unique_ptr<vh::Environment> env;
  FuzzEnv() {
    auto made = vh::test::make_env(vh::test::build_image({}), app);
    if (!std::holds_alternative<std::unique_ptr<vh::Environment>>(made)) std::abort();
    env = std::move(std::get<std::unique_ptr<vh::Environment>>(made));
    // The interned names and the error record exist before anything is measured.
    if (vh::GuestAddr d = vh::xml_parse_document(*env, "<a>t<![CDATA[c]]><!--c--></a>", std::nullopt, 0))
      vh::xml_free_node(*env, d);
    vh::xml_parse_document(*env, "", std::nullopt, 0);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzEnv fuzz;
  vh::Environment& env = *fuzz.env;
  std::string input(reinterpret_cast<const char*>(data), size);
  int32_t options = size ? (data[0] & 1 ? 256 : 0) | (data[0] & 2 ? 16384 : 0) : 0;
  auto before = env.heap.free_ranges();
  vh::GuestAddr doc = vh::xml_parse_document(env, input, std::nullopt, options);
  if (doc) {
    std::string dump;
    vh::xml_serialize_doc(env, doc, (size & 1) != 0, dump);
    vh::XmlRecords r = vh::xml_records(env);
    for (vh::GuestAddr n = r.children(doc); n; n = r.next(n)) vh::xml_free_node(env, vh::xml_copy_node(env, n, doc, 0, 1));
    vh::xml_free_node(env, doc);
    if (env.heap.free_ranges() != before) std::abort();
  }
  return 0;
}

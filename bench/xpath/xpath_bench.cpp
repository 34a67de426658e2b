// XPath's figures, measured from guest code (xpath_loops.c) in a full Environment:
//   xpath.eval_vs_libxml2            five expressions over a document of 100,000 elements (the
//                                    document-order index rebuilt by every evaluation) against
//                                    the host's libxml2 evaluating them over the same document
//   xpath.nodeset_compare_vs_count   //a = //b with 50,000 nodes on each side against
//                                    count(//a) + count(//b) over the same document
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"
#include "common/panic.h"
#include "runtime/core/run_loop.h"

namespace vh {
namespace {

constexpr unsigned kItems = 33'333;  // with a price and a name each: 100,000 elements with the root
constexpr unsigned kPairs = 50'000;
const char* const kExpressions[] = {"//item[@id='k']", "count(//item)", "//item[price > 10]/name", "sum(//price)",
                                    "//item[last()]"};

struct Program {
  LoadedGuestProgram p;
  uint32_t call(const std::string& name, std::initializer_list<uint32_t> args) {
    auto it = p.functions.find("_" + name);
    if (it == p.functions.end()) bench_fail("xpath", "the guest program has no " + name);
    return uint32_t(env_call_guest(*p.env, it->second, args));
  }
  // The best of three evaluations of expression k, in seconds, with its result.
  double eval(uint32_t doc, uint32_t k, uint32_t& result) {
    return best_of(3, [&] {
      auto t0 = Clock::now();
      result = call("bench_eval", {doc, k});
      return seconds_since(t0);
    });
  }
};

// The items document as text, for the host's parser.
std::string items_text() {
  std::string s = "<items>";
  for (unsigned i = 0; i < kItems; i++) {
    std::string id = i == kItems / 2 ? "k" : "i" + std::to_string(i);
    s += "<item id=\"" + id + "\"><price>" + std::to_string(i % 20) + "</price><name>n" + std::to_string(i) +
         "</name></item>";
  }
  return s + "</items>";
}

double host_eval(xmlDocPtr doc, const char* expr) {
  return best_of(3, [&] {
    auto t0 = Clock::now();
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    xmlXPathObjectPtr o = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr), ctx);
    if (!o) bench_fail("xpath", std::string("the host could not evaluate ") + expr);
    xmlXPathFreeObject(o);
    xmlXPathFreeContext(ctx);
    return seconds_since(t0);
  });
}

void bench_all(Program& prog) {
  uint32_t items = prog.call("bench_items", {kItems});
  std::string text = items_text();
  xmlDocPtr host = xmlReadMemory(text.data(), int(text.size()), "items.xml", nullptr, 0);
  if (!host) bench_fail("xpath", "the host could not parse the items document");
  const uint32_t want[] = {1, kItems, 9 * ((kItems + 19) / 20), 0, 1};
  double guest_total = 0, host_total = 0;
  for (uint32_t k = 0; k < 5; k++) {
    uint32_t result = 0;
    guest_total += prog.eval(items, k, result);
    if (k != 3 && result != want[k] && !(k == 2 && result > 0))
      bench_fail("xpath", std::string(kExpressions[k]) + " gave " + std::to_string(result));
    host_total += host_eval(host, kExpressions[k]);
  }
  xmlFreeDoc(host);
  report("xpath.eval_vs_libxml2", guest_total / host_total, "x");

  uint32_t pairs = prog.call("bench_pairs", {kPairs});
  uint32_t equal = 0, counted = 0;
  double compare = prog.eval(pairs, 5, equal);
  double count = prog.eval(pairs, 6, counted);
  if (equal != 0 || counted != 2 * kPairs) bench_fail("xpath", "the pairs document gave the wrong answers");
  report("xpath.nodeset_compare_vs_count", compare / count, "x");
}

}  // namespace
}  // namespace vh

int main() {
  namespace fs = std::filesystem;
  fs::path work = fs::temp_directory_path() / ("vh_bench_xpath_" + std::to_string(getpid()));
  int status = 0;
  try {
    auto loaded = vh::bench_load_guest_program(VH_XPATH_BENCH_APP, work);
    if (auto* text = std::get_if<std::string>(&loaded)) vh::bench_fail("xpath", *text);
    vh::Program prog{std::move(std::get<vh::LoadedGuestProgram>(loaded))};
    vh::bench_all(prog);
  } catch (const vh::Panic& p) {
    std::fprintf(stderr, "bench_xpath: %s\n", p.message.c_str());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(work, ec);
  return status;
}

// The parsers' figures, measured from guest code (xml_parse_loops.m) over one generated 8 MiB
// document (100,000 elements with attributes, text, entities and comments):
//   xml.parse_vs_libxml2          xmlReadMemory from guest code, the guest tree included, over
//                                 the host's libxml2 reading the same bytes
//   xml.nsxmlparser_vs_readmemory NSXMLParser with an element and character delegate over
//                                 xmlReadMemory
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"
#include "runtime/core/env.h"

namespace {

// The document's items: a hundred of them in the short mode.
int item_count() { return vh::bench_short() ? 100 : 100000; }

std::string make_document() {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalog>\n";
  char buf[256];
  for (int i = 0; i < item_count(); i++) {
    std::snprintf(buf, sizeof buf,
                  "<item id=\"%d\" name=\"n&amp;%d\">text &lt;%d&gt; &#65;%s</item>%s\n", i, i, i,
                  "lorem ipsum", i % 10 == 0 ? "<!-- note -->" : "");
    s += buf;
  }
  return s + "</catalog>\n";
}

}  // namespace

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-xmlparse-" + std::to_string(getpid()));
  BenchProgram program = bench_open_guest_program("xmlparse", VH_XMLPARSE_BENCH_APP, work);
  Environment& env = *program.env;
  const std::string doc = make_document();
  GuestAddr buffer = env.heap.alloc(GuestSize(doc.size()));
  env.mem().write_bytes(buffer, doc);
  auto fn = [&](const char* name) {
    auto it = program.functions.find("_" + std::string(name));
    if (it == program.functions.end()) program.fail(std::string("the guest program has no ") + name);
    return it->second;
  };
  const uint32_t size = uint32_t(doc.size());
  const double guest_read = best_of(3, [&] {
    auto t0 = Clock::now();
    auto tree = uint32_t(env_call_guest(env, fn("bench_read_memory"), {buffer, size}));
    double s = seconds_since(t0);
    if (!tree) program.fail("xmlReadMemory failed");
    env_call_guest(env, fn("bench_free_doc"), {tree});
    return s;
  });
  const double host_read = best_of(3, [&] {
    auto t0 = Clock::now();
    xmlDocPtr d = xmlReadMemory(doc.data(), int(doc.size()), nullptr, nullptr, 0);
    double s = seconds_since(t0);
    if (!d) program.fail("host libxml2 failed");
    xmlFreeDoc(d);
    return s;
  });
  const double parser = best_of(3, [&] {
    auto t0 = Clock::now();
    auto seen = uint32_t(env_call_guest(env, fn("bench_nsxmlparser"), {buffer, size}));
    if (seen != unsigned(item_count() + 1)) program.fail("NSXMLParser saw " + std::to_string(seen) + " elements");
    return seconds_since(t0);
  });
  std::fprintf(stderr, "bench_xmlparse: %zu bytes; guest read %.3f s, host libxml2 %.3f s, NSXMLParser %.3f s\n",
               doc.size(), guest_read, host_read, parser);
  report("xml.parse_vs_libxml2", guest_read / host_read, "x");
  report("xml.nsxmlparser_vs_readmemory", parser / guest_read, "x");
  std::filesystem::remove_all(work);
  return 0;
}

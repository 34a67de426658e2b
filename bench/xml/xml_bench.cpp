// The libxml2 interface's figures, measured from guest code (xml_loops.c) in a full Environment:
//   xml.build_vs_host_call        one element with one attribute built and linked (xmlNewNode,
//                                 xmlNewProp, xmlAddChild) over three bare host-call round trips
//   xml.dump_free_vs_guest_walk   xmlDocDumpMemory and xmlFreeDoc of that tree over a guest loop
//                                 that visits every node and attribute through their pointers
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"
#include "common/panic.h"
#include "runtime/core/run_loop.h"

namespace vh {
namespace {

struct Program {
  LoadedGuestProgram p;
  GuestAddr fn(const std::string& name) const {
    auto it = p.functions.find("_" + name);
    if (it == p.functions.end()) bench_fail("xml", "the guest program has no " + name);
    return it->second;
  }
  uint32_t call(const std::string& name, std::initializer_list<uint32_t> args, double& seconds) {
    GuestAddr target = fn(name);
    auto t0 = Clock::now();
    auto r = uint32_t(env_call_guest(*p.env, target, args));
    seconds = seconds_since(t0);
    return r;
  }
};

void bench_all(Program& prog) {
  const unsigned kElements = bench_count<unsigned>(100'000);
  double build = 1e9, bare = 1e9, dump_free = 1e9, walk = 1e9, s = 0;
  for (int run = 0; run < 3; run++) {
    prog.call("bench_bare_calls", {kElements}, s);
    bare = std::min(bare, s);
    GuestAddr doc = prog.call("bench_build", {kElements}, s);
    build = std::min(build, s);
    unsigned seen = prog.call("bench_walk", {doc}, s);
    if (seen != 1 + 3 * kElements) bench_fail("xml", "the walk saw " + std::to_string(seen) + " records");
    walk = std::min(walk, s);
    if (prog.call("bench_dump_free", {doc}, s) == 0) bench_fail("xml", "the dump was empty");
    dump_free = std::min(dump_free, s);
  }
  report("xml.build_vs_host_call", build / bare, "x");
  report("xml.dump_free_vs_guest_walk", dump_free / walk, "x");
}

}  // namespace
}  // namespace vh

int main() {
  namespace fs = std::filesystem;
  fs::path work = fs::temp_directory_path() / ("vh_bench_xml_" + std::to_string(getpid()));
  int status = 0;
  try {
    auto loaded = vh::bench_load_guest_program(VH_XML_BENCH_APP, work);
    if (auto* text = std::get_if<std::string>(&loaded)) vh::bench_fail("xml", *text);
    vh::Program prog{std::move(std::get<vh::LoadedGuestProgram>(loaded))};
    vh::bench_all(prog);
  } catch (const vh::Panic& p) {
    std::fprintf(stderr, "bench_xml: %s\n", p.message.c_str());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(work, ec);
  return status;
}

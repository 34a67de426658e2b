// Nib figures, measured from guest code: the driver writes a nib of 1,000 views (a root and 999
// subviews, each with geometry, a tag and an outlet connection to the owner) into the bench app
// with tools/mknib.py, then times loadNibNamed:owner:options: end to end.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../guest_program.h"
#include "../bench_report.h"

int main() {
  using namespace vh;
  const int kViews = bench_count<int>(1000);
  const std::filesystem::path app = VH_NIB_BENCH_APP;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-nib-" + std::to_string(getpid()));
  std::filesystem::create_directories(work);
  {
    std::ofstream d(work / "views.json");
    d << "{\"objects\": {\"owner\": {\"class\": \"UIProxyObject\", \"keys\": {\"UIProxiedObjectIdentifier\": "
         "\"IBFilesOwner\"}}";
    std::string subviews, connections, objects;
    for (int i = 0; i < kViews; i++) {
      d << ", \"v" << i << "\": {\"class\": [\"UIView\", \"UIResponder\", \"NSObject\"], \"keys\": {\"UIBounds\": "
        << "{\"rect\": [0, 0, 10, 10]}, \"UICenter\": {\"point\": [5, 5]}, \"UITag\": " << i;
      if (i == 0) {
        d << ", \"UISubviews\": [";
        for (int k = 1; k < kViews; k++) d << (k > 1 ? ", " : "") << "\"@v" << k << "\"";
        d << "]";
      }
      d << "}}";
      d << ", \"c" << i << "\": {\"class\": \"UIRuntimeOutletConnection\", \"keys\": {\"UISource\": \"@owner\", "
        << "\"UIDestination\": \"@v" << i << "\", \"UILabel\": \"item\"}}";
      connections += (i ? ", " : "") + std::string("\"@c") + std::to_string(i) + "\"";
      objects += (i ? ", " : "") + std::string("\"@v") + std::to_string(i) + "\"";
    }
    d << "}, \"root\": {\"UINibObjectsKey\": [" << objects << "], \"UINibTopLevelObjectsKey\": [\"@owner\", \"@v0\"], "
      << "\"UINibConnectionsKey\": [" << connections << "]}}";
  }
  const std::string command = "python3 " + std::string(VH_MKNIB) + " --encoding nib " + (work / "views.json").string() +
                              " " + (app / "Views.nib").string();
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "bench_nib: mknib failed\n");
    return 1;
  }
  BenchProgram p = bench_open_guest_program("nib", app, work / "run");
  report("uikit.nib_1000_views_per_object", p.per_op("bench_load", 5) / kViews * 1e6, "us");
  std::filesystem::remove_all(work);
  return 0;
}

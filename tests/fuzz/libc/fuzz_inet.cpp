// Arbitrary bytes as the address and service texts of the offline name resolution: the inet_aton
// forms, getaddrinfo's node and service texts. Whatever getaddrinfo accepts as a dotted quad,
// written back in decimal, reads as the same address in the inet_aton forms too.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/libc/inet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vh;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)libc_parse_ipv4(text);
  if (auto port = libc_gai_service_port(text); port && text != "ftp" && text != "http" && text != "https") {
    std::string digits(text.starts_with('+') ? text.substr(1) : text);
    if (std::stoul(digits) != *port) std::abort();
  }
  for (bool passive : {false, true}) {
    auto address = libc_gai_node_address(text, passive);
    if (!address || text.empty() || text == "localhost") continue;
    std::string quad = std::to_string(*address >> 24) + "." + std::to_string((*address >> 16) & 0xFF) + "." +
                       std::to_string((*address >> 8) & 0xFF) + "." + std::to_string(*address & 0xFF);
    if (libc_parse_ipv4(quad) != address || libc_gai_node_address(quad, passive) != address) std::abort();
  }
  return 0;
}

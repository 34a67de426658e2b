// The offline device's address texts and interfaces, host-side only (no guest memory): the
// classic inet_aton forms, the node and service texts getaddrinfo accepts, and the routing
// message that describes one interface.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vh {

// An IPv4 address text in the inet_aton forms (a, a.b, a.b.c, a.b.c.d; each part decimal, octal
// after "0" or hexadecimal after "0x"), white space around it ignored: the address in host order.
std::optional<uint32_t> libc_parse_ipv4(std::string_view text);

// getaddrinfo's service text: a decimal port up to 65535 (optional "+"), or ftp, http, https.
std::optional<uint16_t> libc_gai_service_port(std::string_view service);
// getaddrinfo's node text: empty (0.0.0.0 when passive, else 127.0.0.1), "localhost", or exactly
// four decimal parts of 0-255. The address in host order.
std::optional<uint32_t> libc_gai_node_address(std::string_view node, bool passive);

// The routing message (if_msghdr and sockaddr_dl) of interface 1 (lo0), 2 (en0) or 3 (pdp_ip0).
std::optional<std::vector<uint8_t>> libc_interface_info_message(uint32_t index);
// The index of an interface name, 0 for any other name.
uint32_t libc_interface_index(std::string_view name);

}  // namespace vh

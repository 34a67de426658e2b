// The offline device's address texts and interfaces, host-side only (no guest memory): the
// classic inet_aton forms, the node and service texts getaddrinfo accepts, and the routing
// message that describes one interface.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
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
// The name of interface 1, 2 or 3; nothing for any other index.
std::optional<std::string_view> libc_interface_name(uint32_t index);

// The presentation forms of inet_pton and inet_ntop. IPv4: exactly four decimal parts of 0-255
// without leading zeros; the bytes in network order. IPv6: up to eight hexadecimal groups with at
// most one "::", the last 32 bits optionally as an IPv4 text.
std::optional<std::array<uint8_t, 4>> libc_parse_ipv4_strict(std::string_view text);
std::optional<std::array<uint8_t, 16>> libc_parse_ipv6(std::string_view text);
// The IPv6 text: lower-case groups without leading zeros, the longest run of two or more zero
// groups (the first of equal runs) as "::", and the IPv4 form of the last 32 bits for the
// IPv4-compatible and IPv4-mapped addresses.
std::string libc_format_ipv6(const std::array<uint8_t, 16>& address);

}  // namespace vh

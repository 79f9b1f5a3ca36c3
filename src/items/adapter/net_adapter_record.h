// The adapter that the items check and repair, as the adapter selection copies it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace QV {

// Field capacities in UTF-16 units, terminator included.
constexpr std::size_t kAdapterNameCapacity = 260;
constexpr std::size_t kAdapterDescriptionCapacity = 132;

// A blank record has every field zero (empty texts). Addresses are in network byte order as
// inet_addr gives them.
struct NetAdapterRecord {
  std::wstring AdapterName;  // the instance GUID in braces, as the TCP/IP interface keys name it
  std::uint32_t IpAddress = 0;
  std::uint32_t SubnetMask = 0;
  std::uint32_t Gateway = 0;
  std::uint32_t DhcpServer = 0;
  std::uint32_t DhcpEnabled = 0;
  std::wstring Description;
  std::uint32_t IfIndex = 0;
};

}  // namespace QV

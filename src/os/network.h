// IP Helper, Winsock names, router-configuration connection names and NDIS queries through the
// adapter's device. Results are Win32 error codes unless a call says otherwise; out parameters are
// untouched on failure. Adapter texts are narrow (ANSI code page) as IP Helper gives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/files.h"
#include "os/system.h"
#include "os/types.h"

namespace os {

constexpr std::uint32_t kErrorNotSupported = 50;
constexpr std::uint32_t kErrorBadNetName = 67;  // SendARP: no answer
constexpr std::uint32_t kErrorBufferOverflow = 111;
constexpr std::uint32_t kErrorNoData = 232;
constexpr std::uint32_t kErrorCanNotComplete = 1003;
constexpr std::uint32_t kErrorNotFound = 1168;
constexpr std::uint32_t kErrorNetworkUnreachable = 1231;

// Interface types and operational states.
constexpr std::uint32_t kMibIfTypeOther = 1;
constexpr std::uint32_t kMibIfTypeEthernet = 6;
constexpr std::uint32_t kMibIfTypePpp = 23;
constexpr std::uint32_t kMibIfTypeLoopback = 24;
constexpr std::uint32_t kIfTypeIeee80211 = 71;
constexpr std::uint32_t kIfOperStatusDisconnected = 2;
constexpr std::uint32_t kIfOperStatusConnected = 4;
constexpr std::uint32_t kIfOperStatusOperational = 5;

// Buffer sizes as the 32-bit IP Helper counts them: one IP_ADAPTER_INFO, one IP_ADDR_STRING, the
// IP_INTERFACE_INFO header and one IP_ADAPTER_INDEX_MAP.
constexpr std::uint32_t kAdapterInfoSize = 648;
constexpr std::uint32_t kAddrStringSize = 40;
constexpr std::uint32_t kInterfaceInfoHeaderSize = 4;
constexpr std::uint32_t kAdapterIndexMapSize = 260;

constexpr std::uint32_t kInaddrNone = 0xFFFFFFFFu;
constexpr int kSocketError = -1;

// Device access and NDIS queries.
constexpr std::uint32_t kIoctlNdisQueryGlobalStats = 0x00170002;
constexpr std::uint32_t kOidGenMediaConnectStatus = 0x00010114;
constexpr std::uint32_t kOidGenHardwareStatus = 0x00010102;

// IP_ADDR_STRING: dotted texts.
struct IpAddrString {
  std::string ipAddress;
  std::string ipMask;
};

// One IP_ADAPTER_INFO entry.
struct AdapterInfo {
  std::string adapterName;   // the instance GUID in braces
  std::string description;
  std::vector<std::uint8_t> address;
  std::uint32_t index = 0;
  std::uint32_t type = 0;
  std::uint32_t dhcpEnabled = 0;
  std::vector<IpAddrString> ipAddressList;  // IP Helper lists at least one, "0.0.0.0" when none
  std::vector<IpAddrString> gatewayList;
  IpAddrString dhcpServer;
};

// The MIB_IFROW fields the module reads.
struct IfRow {
  std::uint32_t index = 0;
  std::uint32_t type = 0;
  std::uint32_t adminStatus = 0;
  std::uint32_t operStatus = 0;
  std::string description;  // bDescr, dwDescrLen bytes without trailing NULs
};

// One IP_ADAPTER_INDEX_MAP of GetInterfaceInfo.
struct InterfaceEntry {
  std::uint32_t index = 0;
  std::wstring name;  // "\\DEVICE\\TCPIP_{GUID}"
};

class Network {
 public:
  virtual ~Network() = default;

  // GetAdaptersInfo with a buffer of bufferSize bytes. ERROR_BUFFER_OVERFLOW sets *neededSize.
  virtual std::uint32_t GetAdaptersInfo(std::uint32_t bufferSize, std::vector<AdapterInfo>* adapters,
                                        std::uint32_t* neededSize) = 0;
  // GetBestInterface for an IPv4 address in network byte order.
  virtual std::uint32_t GetBestInterface(std::uint32_t destination, std::uint32_t* index) = 0;
  // GetIfEntry for row->index.
  virtual std::uint32_t GetIfEntry(IfRow* row) = 0;
  // GetInterfaceInfo with a buffer of bufferSize bytes. ERROR_INSUFFICIENT_BUFFER sets *neededSize.
  virtual std::uint32_t GetInterfaceInfo(std::uint32_t bufferSize, std::vector<InterfaceEntry>* entries,
                                         std::uint32_t* neededSize) = 0;

  // gethostname into a buffer of bufferSize bytes: 0, or SOCKET_ERROR.
  virtual int GetHostName(std::uint32_t bufferSize, std::string* name) = 0;
  // gethostbyname: the addresses of h_addr_list in order (network byte order). False when the
  // lookup fails.
  virtual bool GetHostByName(const std::string& name, std::vector<std::uint32_t>* addresses) = 0;
  // inet_addr: the address in network byte order, INADDR_NONE for a text it rejects.
  virtual std::uint32_t InetAddr(const std::string& text) = 0;

  // MprConfigServerConnect for the local machine.
  virtual std::uint32_t MprConfigServerConnect(Handle* server) = 0;
  // MprConfigGetFriendlyName with a buffer of bufferBytes bytes. Never reaches the system with a
  // null server handle (under Wine the call itself is missing and takes the process down).
  virtual std::uint32_t MprConfigGetFriendlyName(Handle server, const std::wstring& guidName,
                                                 std::uint32_t bufferBytes, std::wstring* friendlyName) = 0;
  virtual void MprConfigServerDisconnect(Handle server) = 0;

  // CreateFileW(path, access, shareMode, no security attributes, OPEN_EXISTING, 0, no template).
  // INVALID_HANDLE_VALUE (or null) when it fails.
  virtual Handle OpenDevice(const std::wstring& path, std::uint32_t access, std::uint32_t shareMode) = 0;
  // DeviceIoControl with a 4-byte input buffer and a 4-byte output buffer, no overlapped I/O.
  virtual bool DeviceIoControl(Handle device, std::uint32_t code, std::uint32_t input, std::uint32_t* output,
                               std::uint32_t* bytesReturned) = 0;
  virtual bool CloseDevice(Handle device) = 0;

  // --- ARP and DHCP lease calls (connection configuration item) ---
  // SendARP toward destination from source (network byte order) with an 8-byte hardware-address
  // buffer; *physicalLength goes in as 8 and comes back as the address length on success.
  virtual std::uint32_t SendArp(std::uint32_t destination, std::uint32_t source, std::uint32_t* physicalLength) = 0;
  // IpReleaseAddress and IpRenewAddress for one entry of the interface table.
  virtual std::uint32_t IpReleaseAddress(const InterfaceEntry& entry) = 0;
  virtual std::uint32_t IpRenewAddress(const InterfaceEntry& entry) = 0;
  // --- end of ARP and DHCP lease calls ---

  // ---- DNS item: an adapter's DNS servers and the resolver cache ----
  // One 32-bit IP_PER_ADAPTER_INFO, with its first IP_ADDR_STRING embedded.
  static constexpr std::uint32_t kPerAdapterInfoSize = 52;
  // GetPerAdapterInfo for an interface index with a buffer of bufferSize bytes (one
  // IP_PER_ADAPTER_INFO is kPerAdapterInfoSize). ERROR_BUFFER_OVERFLOW sets *neededSize. On
  // success *dnsServers is the DnsServerList chain from its embedded first record on, in order;
  // that first record is there even when its text is empty (an adapter without DNS servers).
  virtual std::uint32_t GetPerAdapterInfo(std::uint32_t ifIndex, std::uint32_t bufferSize,
                                          std::vector<IpAddrString>* dnsServers, std::uint32_t* neededSize) = 0;
  // dnsapi's DnsFlushResolverCache through the entry point the caller looked up; its result.
  virtual bool CallDnsFlushResolverCache(EntryPoint fn) = 0;
};

}  // namespace os

/*
 * Declares the Windows Network backend, which overrides each Network call with a thin wrapper over
 * IP Helper, Winsock, router configuration or device I/O.
 */
#pragma once

#include "os/network.h"

namespace os {
namespace win32 {

// Keeps no state of its own; the handles it hands out belong to the caller.
class Win32Network final : public Network {
 public:
  // The size-taking queries return Windows codes; on a short buffer they report the size to retry
  // with in neededSize.
  std::uint32_t GetAdaptersInfo(std::uint32_t bufferSize, std::vector<AdapterInfo>* adapters,
                                std::uint32_t* neededSize) override;
  std::uint32_t GetBestInterface(std::uint32_t destination, std::uint32_t* index) override;
  std::uint32_t GetIfEntry(IfRow* row) override;
  std::uint32_t GetInterfaceInfo(std::uint32_t bufferSize, std::vector<InterfaceEntry>* entries,
                                 std::uint32_t* neededSize) override;
  int GetHostName(std::uint32_t bufferSize, std::string* name) override;
  bool GetHostByName(const std::string& name, std::vector<std::uint32_t>* addresses) override;
  std::uint32_t InetAddr(const std::string& text) override;
  // A server handle from MprConfigServerConnect serves MprConfigGetFriendlyName calls and is then
  // given back to MprConfigServerDisconnect.
  std::uint32_t MprConfigServerConnect(Handle* server) override;
  std::uint32_t MprConfigGetFriendlyName(Handle server, const std::wstring& guidName, std::uint32_t bufferBytes,
                                         std::wstring* friendlyName) override;
  void MprConfigServerDisconnect(Handle server) override;
  // OpenDevice, DeviceIoControl and CloseDevice form one open, control and close sequence on a
  // device handle.
  Handle OpenDevice(const std::wstring& path, std::uint32_t access, std::uint32_t shareMode) override;
  bool DeviceIoControl(Handle device, std::uint32_t code, std::uint32_t input, std::uint32_t* output,
                       std::uint32_t* bytesReturned) override;
  bool CloseDevice(Handle device) override;

  // --- ARP and DHCP lease calls ---
  std::uint32_t SendArp(std::uint32_t destination, std::uint32_t source, std::uint32_t* physicalLength) override;
  std::uint32_t IpReleaseAddress(const InterfaceEntry& entry) override;
  std::uint32_t IpRenewAddress(const InterfaceEntry& entry) override;
  // --- end of ARP and DHCP lease calls ---

  // ---- DNS item: an adapter's DNS servers and the resolver cache ----
  std::uint32_t GetPerAdapterInfo(std::uint32_t ifIndex, std::uint32_t bufferSize,
                                  std::vector<IpAddrString>* dnsServers, std::uint32_t* neededSize) override;
  // fn is called as a no-argument function returning BOOL.
  bool CallDnsFlushResolverCache(EntryPoint fn) override;
};

}  // namespace win32
}  // namespace os

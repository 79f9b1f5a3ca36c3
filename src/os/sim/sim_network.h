// The simulated machine's IP Helper (adapters, routes, interface rows, interface table), Winsock
// names with inet_addr's exact rules, router-configuration friendly names and the adapters'
// devices with their NDIS answers.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "os/sim/sim_call_log.h"
#include "os/network.h"

namespace os {
namespace sim {

class SimKernel;

class SimNetwork final : public Network {
 public:
  // An adapter's device: whether it opens, and what each OID answers (nullopt: the query fails).
  struct Device {
    std::uint32_t openError = 0;  // non-zero: CreateFileW fails with it
    std::map<std::uint32_t, std::optional<std::uint32_t>> oids;
  };

  // One CreateFileW call.
  struct DeviceOpen {
    std::wstring path;
    std::uint32_t access;
    std::uint32_t shareMode;
  };

  explicit SimNetwork(SimKernel& kernel) : kernel_(kernel) {}

  std::uint32_t GetAdaptersInfo(std::uint32_t bufferSize, std::vector<AdapterInfo>* adapters,
                                std::uint32_t* neededSize) override;
  std::uint32_t GetBestInterface(std::uint32_t destination, std::uint32_t* index) override;
  std::uint32_t GetIfEntry(IfRow* row) override;
  std::uint32_t GetInterfaceInfo(std::uint32_t bufferSize, std::vector<InterfaceEntry>* entries,
                                 std::uint32_t* neededSize) override;
  int GetHostName(std::uint32_t bufferSize, std::string* name) override;
  bool GetHostByName(const std::string& name, std::vector<std::uint32_t>* addresses) override;
  std::uint32_t InetAddr(const std::string& text) override;
  std::uint32_t MprConfigServerConnect(Handle* server) override;
  std::uint32_t MprConfigGetFriendlyName(Handle server, const std::wstring& guidName, std::uint32_t bufferBytes,
                                         std::wstring* friendlyName) override;
  void MprConfigServerDisconnect(Handle server) override;
  Handle OpenDevice(const std::wstring& path, std::uint32_t access, std::uint32_t shareMode) override;
  bool DeviceIoControl(Handle device, std::uint32_t code, std::uint32_t input, std::uint32_t* output,
                       std::uint32_t* bytesReturned) override;
  bool CloseDevice(Handle device) override;

  // Set-up.
  void AddAdapter(const AdapterInfo& adapter);
  // The next GetAdaptersInfo calls answer these results in turn (ERROR_BUFFER_OVERFLOW also
  // reports the size the real list needs); after them the list answers for itself.
  void QueueAdaptersInfoResults(const std::vector<std::uint32_t>& results);
  // GetBestInterface's answer for every destination.
  void SetBestInterface(std::uint32_t index);
  void FailBestInterface(std::uint32_t error);
  void AddIfRow(const IfRow& row);
  void FailIfEntry(std::uint32_t index, std::uint32_t error);
  void AddInterface(const InterfaceEntry& entry);
  void FailInterfaceInfo(std::uint32_t error);
  void SetHostName(const std::string& name);
  void FailHostName();
  // gethostbyname's answer for a name (case-insensitive); unknown names fail.
  void SetHostAddresses(const std::string& name, const std::vector<std::uint32_t>& addresses);
  void FailRouterConfigConnect(std::uint32_t error);
  // MprConfigGetFriendlyName's answer for an interface name (case-insensitive).
  void SetFriendlyName(const std::wstring& guidName, const std::wstring& friendlyName);
  // A device path (case-insensitive); paths without one fail to open with ERROR_FILE_NOT_FOUND.
  void SetDevice(const std::wstring& path, const Device& device);

  // What happened.
  std::vector<std::uint32_t> bestInterfaceQueries();  // destinations, network byte order
  std::vector<std::uint32_t> adaptersInfoBufferSizes();
  std::vector<std::uint32_t> ifEntryQueries();
  std::vector<std::uint32_t> interfaceInfoBufferSizes();
  std::vector<std::wstring> friendlyNameQueries();
  std::size_t friendlyNameCallsWithoutServer();
  std::size_t OpenRouterConfigCount();
  std::vector<DeviceOpen> deviceOpens();
  std::vector<std::uint32_t> deviceQueries();  // OIDs in order
  std::size_t OpenDeviceCount();

 private:
  std::uint32_t NeededAdaptersSizeLocked() const;

  SimKernel& kernel_;
  std::mutex lock_;
  std::vector<AdapterInfo> adapters_;
  std::deque<std::uint32_t> adaptersResults_;
  std::uint32_t bestInterface_ = 0;
  std::uint32_t bestInterfaceError_ = kErrorNetworkUnreachable;  // no route until set
  std::map<std::uint32_t, IfRow> ifRows_;
  std::map<std::uint32_t, std::uint32_t> ifRowErrors_;
  std::vector<InterfaceEntry> interfaces_;
  std::uint32_t interfaceInfoError_ = 0;
  std::string hostName_ = "simhost";
  bool hostNameFails_ = false;
  std::map<std::string, std::vector<std::uint32_t>> hosts_;
  std::uint32_t routerConnectError_ = 0;
  std::map<std::wstring, std::wstring> friendlyNames_;
  std::map<std::uintptr_t, int> routerHandles_;
  std::map<std::wstring, Device> devices_;
  std::map<std::uintptr_t, std::wstring> deviceHandles_;
  std::uintptr_t next_ = 0x9000;
  CallLog<std::uint32_t> bestInterfaceQueries_;
  CallLog<std::uint32_t> adaptersInfoBufferSizes_;
  CallLog<std::uint32_t> ifEntryQueries_;
  CallLog<std::uint32_t> interfaceInfoBufferSizes_;
  CallLog<std::wstring> friendlyNameQueries_;
  std::size_t friendlyNameWithoutServer_ = 0;
  CallLog<DeviceOpen> deviceOpens_;
  CallLog<std::uint32_t> deviceQueries_;

 public:
  // --- ARP and DHCP lease calls ---
  // One SendARP call.
  struct ArpRequest {
    std::uint32_t destination;
    std::uint32_t source;
    std::uint32_t physicalLength;  // the length passed in
  };
  std::uint32_t SendArp(std::uint32_t destination, std::uint32_t source, std::uint32_t* physicalLength) override;
  std::uint32_t IpReleaseAddress(const InterfaceEntry& entry) override;
  std::uint32_t IpRenewAddress(const InterfaceEntry& entry) override;
  // Set-up: a neighbour that answers ARP (network byte order); others fail with ERROR_BAD_NET_NAME.
  void AddArpNeighbour(std::uint32_t address);
  // The next SendARP calls answer these results in turn, whoever they ask for.
  void QueueArpResults(const std::vector<std::uint32_t>& results);
  // Every later IpReleaseAddress and IpRenewAddress call fails with error (still recorded).
  void FailLeaseCalls(std::uint32_t error);
  // Inspection: every SendARP call, and "release <name>" / "renew <name>" of every lease call.
  std::vector<ArpRequest> arpRequests();
  std::vector<std::wstring> leaseCalls();

 private:
  std::vector<std::uint32_t> arpNeighbours_;
  std::deque<std::uint32_t> arpResults_;
  CallLog<ArpRequest> arpRequests_;
  std::vector<std::wstring> leaseCalls_;
  std::uint32_t leaseError_ = kErrorSuccess;
  std::uint32_t LeaseCall(bool renew, const InterfaceEntry& entry);
  // --- end of ARP and DHCP lease calls ---
  // ---- DNS item: per-adapter DNS servers and the resolver cache ----
 public:
  // Answers for the interfaces set up here or added with AddAdapter (an adapter without servers
  // gives one empty record); any other index fails with ERROR_INVALID_PARAMETER.
  std::uint32_t GetPerAdapterInfo(std::uint32_t ifIndex, std::uint32_t bufferSize,
                                  std::vector<IpAddrString>* dnsServers, std::uint32_t* neededSize) override;
  // Counts the flushes made through a looked-up entry point.
  bool CallDnsFlushResolverCache(EntryPoint fn) override;
  // The DNS servers of an interface, in order.
  void SetDnsServers(std::uint32_t ifIndex, const std::vector<std::string>& servers);
  void FailPerAdapterInfo(std::uint32_t ifIndex, std::uint32_t error);
  std::vector<std::uint32_t> perAdapterInfoBufferSizes();
  std::size_t dnsCacheFlushes();

 private:
  std::map<std::uint32_t, std::vector<std::string>> dnsServers_;
  std::map<std::uint32_t, std::uint32_t> perAdapterInfoErrors_;
  CallLog<std::uint32_t> perAdapterInfoBufferSizes_;
  std::size_t dnsCacheFlushes_ = 0;
  // ---- end of DNS item ----

  // ---- the adapters' configuration, as netsh and the DHCP client change it ----
 public:
  // Carries out a lease call once it is recorded (and not failed by FailLeaseCalls): the call's
  // result, and what it did in *outcome. Without a handler the calls change nothing.
  using LeaseHandler = std::function<std::uint32_t(bool renew, const InterfaceEntry& entry, std::wstring* outcome)>;
  void SetLeaseHandler(LeaseHandler handler);
  // What each lease call did, in the order of leaseCalls() (empty for a call nothing carried out).
  std::vector<std::wstring> leaseOutcomes();
  // The adapter with this instance name (case-insensitive) as GetAdaptersInfo lists it.
  std::optional<AdapterInfo> FindAdapter(const std::string& adapterName);
  // Replaces the adapter with the same instance name; an unknown name changes nothing.
  void UpdateAdapter(const AdapterInfo& adapter);
  // The instance name of the adapter whose connection has this friendly name (compared without
  // regard to ASCII case); nullopt when no adapter's connection has it.
  std::optional<std::string> AdapterOfConnection(const std::wstring& connectionName);
  // True when the interface row says the link is up (connected or operational).
  bool HasLink(std::uint32_t ifIndex);
  std::vector<std::string> DnsServers(std::uint32_t ifIndex);

 private:
  LeaseHandler leaseHandler_;
  std::vector<std::wstring> leaseOutcomes_;
};

}  // namespace sim
}  // namespace os

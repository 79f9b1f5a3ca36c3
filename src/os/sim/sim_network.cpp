/*
 * Simulates the machine's networking calls: IP Helper adapter and interface queries, Winsock host
 * names and inet_addr parsing, router-configuration friendly names, device opens with NDIS
 * statistic queries, ARP, DHCP lease calls and per-adapter DNS servers. Set-up methods (Add, Set,
 * Fail, Queue) fill the state that the API methods answer from. The API methods append each call
 * to logs that the getters copy out. Every method that touches state takes lock_, and LeaseCall
 * drops it while its handler runs. Router and device handles come from the shared counter next_
 * and stay valid while their value is in routerHandles_ or deviceHandles_.
 */
#include "os/sim/sim_network.h"

#include <algorithm>

#include <cctype>

#include "os/sim/sim_fold.h"
#include "os/sim/sim_kernel.h"

namespace os {
namespace sim {
namespace {

// Winsock error numbers that GetHostName and GetHostByName pass to kernel_.SetLastError.
constexpr std::uint32_t kWsaEFault = 10014;
constexpr std::uint32_t kWsaHostNotFound = 11001;

// Uppercases ASCII letters only and leaves other bytes alone; SetHostAddresses and GetHostByName
// both fold, so host keys match without regard to case.
std::string FoldNarrow(const std::string& text) {
  std::string folded = text;
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Space plus '\t' through '\r' (9 to 13), the C locale's whitespace, checked without depending on
// the current locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One part of an address as the C library's strtoul with base 0 reads it: "0x" hexadecimal, a
// leading 0 octal, else decimal; an unsigned long of 32 bits saturates. Returns where it stopped.
const char* ReadPart(const char* text, std::uint64_t* value) {
  unsigned base = 10;
  const char* p = text;
  // The hex prefix is taken only when a hex digit follows, so "0x" reads as octal 0 and stops at
  // 'x'.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(static_cast<unsigned char>(p[2]))) {
    base = 16;
    p += 2;
  } else if (p[0] == '0') {
    base = 8;
  }
  std::uint64_t result = 0;
  for (;; ++p) {
    unsigned digit;
    const char c = *p;
    if (IsDigit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    // A digit beyond the base ends the part: "08" reads 0 and stops at '8', which ParseInetAddr
    // then rejects because it is neither a dot nor the end.
    if (digit >= base) break;
    result = result * base + digit;
    // Clamping at 2^32 keeps result * 16 + digit far inside 64 bits however many digits follow;
    // "4294967296" comes out as 0xFFFFFFFF.
    if (result > 0xFFFFFFFFu) result = 0x100000000u;  // stays saturated
  }
  *value = result > 0xFFFFFFFFu ? 0xFFFFFFFFu : result;
  return p;
}

// Winsock's inet_addr: one to four parts separated by dots, each decimal, octal or hexadecimal
// and starting with a digit; the last part fills the remaining bytes ("a", "a.b" with b of 24
// bits, "a.b.c" with c of 16 bits). The text may end at whitespace, after which anything goes.
// A lone space gives 0.
std::uint32_t ParseInetAddr(const std::string& text) {
  if (text == " ") return 0;
  std::uint64_t parts[4] = {0, 0, 0, 0};
  const char* p = text.c_str();
  int count = 0;
  for (;;) {
    // Rejects a fifth part and any part not starting with a digit, so "", ".1", "1..2", "1.2." and
    // "1.2.3.4.5" all give kInaddrNone.
    if (count == 4 || !IsDigit(*p)) return kInaddrNone;
    p = ReadPart(p, &parts[count]);
    ++count;
    if (*p == '\0' || IsSpace(*p)) break;
    if (*p != '.') return kInaddrNone;
    ++p;
  }
  // bytes[0] already holds the first part for two to four parts; case 1 overwrites it.
  std::uint64_t bytes[4] = {parts[0], 0, 0, 0};
  switch (count) {
    case 1:
      // A single part is the whole 32-bit value: "0x7f000001" gives 127, 0, 0, 1. The clamp in
      // ReadPart keeps the top byte within 255.
      bytes[0] = parts[0] >> 24;
      bytes[1] = (parts[0] >> 16) & 0xFF;
      bytes[2] = (parts[0] >> 8) & 0xFF;
      bytes[3] = parts[0] & 0xFF;
      break;
    case 2:
      // "127.1" gives 127, 0, 0, 1. A second part over 24 bits puts more than 255 into bytes[1]
      // and is rejected below.
      bytes[1] = parts[1] >> 16;
      bytes[2] = (parts[1] >> 8) & 0xFF;
      bytes[3] = parts[1] & 0xFF;
      break;
    case 3:
      // "10.1.258" gives 10, 1, 1, 2, because 258 >> 8 is 1 and 258 & 0xFF is 2.
      bytes[1] = parts[1];
      bytes[2] = parts[2] >> 8;
      bytes[3] = parts[2] & 0xFF;
      break;
    default:
      bytes[1] = parts[1];
      bytes[2] = parts[2];
      bytes[3] = parts[3];
      break;
  }
  std::uint32_t address = 0;
  for (int i = 0; i < 4; ++i) {
    if (bytes[i] > 255) return kInaddrNone;
    address |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);  // network byte order in memory
  }
  return address;
}

}  // namespace

// The caller must hold lock_. Each adapter costs one record whose size covers the first entry of
// its IP address and gateway lists; each further entry adds kAddrStringSize. Three IPs and one
// gateway need kAdapterInfoSize + 2 * kAddrStringSize.
std::uint32_t SimNetwork::NeededAdaptersSizeLocked() const {
  std::uint32_t size = 0;
  for (const AdapterInfo& adapter : adapters_) {
    size += kAdapterInfoSize;
    if (adapter.ipAddressList.size() > 1) size += kAddrStringSize * (adapter.ipAddressList.size() - 1);
    if (adapter.gatewayList.size() > 1) size += kAddrStringSize * (adapter.gatewayList.size() - 1);
  }
  return size;
}

std::uint32_t SimNetwork::GetAdaptersInfo(std::uint32_t bufferSize, std::vector<AdapterInfo>* adapters,
                                          std::uint32_t* neededSize) {
  std::lock_guard<std::mutex> hold(lock_);
  // The size is logged before any outcome, so failing calls are recorded too.
  adaptersInfoBufferSizes_.push_back(bufferSize);
  const std::uint32_t needed = NeededAdaptersSizeLocked();
  // A queued result overrides the list's own answer. A queued success returns the adapters even
  // when the list is empty or the buffer is too small. Only a queued ERROR_BUFFER_OVERFLOW fills
  // *neededSize, and it uses the real size.
  if (!adaptersResults_.empty()) {
    const std::uint32_t result = adaptersResults_.front();
    adaptersResults_.pop_front();
    if (result == kErrorBufferOverflow) *neededSize = needed;
    if (result != kErrorSuccess) return result;
  } else {
    // An empty list answers ERROR_NO_DATA before any size check.
    if (adapters_.empty()) return kErrorNoData;
    if (bufferSize < needed) {
      *neededSize = needed;
      return kErrorBufferOverflow;
    }
  }
  *adapters = adapters_;
  return kErrorSuccess;
}

std::uint32_t SimNetwork::GetBestInterface(std::uint32_t destination, std::uint32_t* index) {
  std::lock_guard<std::mutex> hold(lock_);
  bestInterfaceQueries_.push_back(destination);
  // Every destination gets the same index. On failure *index is left untouched, and the
  // destination is still logged.
  if (bestInterfaceError_ != kErrorSuccess) return bestInterfaceError_;
  *index = bestInterface_;
  return kErrorSuccess;
}

std::uint32_t SimNetwork::GetIfEntry(IfRow* row) {
  std::lock_guard<std::mutex> hold(lock_);
  ifEntryQueries_.push_back(row->index);
  // An error set for the index wins even over a row added for it. The caller's row->index selects
  // the row, and on success the whole row is overwritten.
  auto error = ifRowErrors_.find(row->index);
  if (error != ifRowErrors_.end()) return error->second;
  auto it = ifRows_.find(row->index);
  if (it == ifRows_.end()) return kErrorFileNotFound;
  *row = it->second;
  return kErrorSuccess;
}

std::uint32_t SimNetwork::GetInterfaceInfo(std::uint32_t bufferSize, std::vector<InterfaceEntry>* entries,
                                           std::uint32_t* neededSize) {
  std::lock_guard<std::mutex> hold(lock_);
  interfaceInfoBufferSizes_.push_back(bufferSize);
  // The injected error comes before the size check, so *neededSize is not written then.
  if (interfaceInfoError_ != kErrorSuccess) return interfaceInfoError_;
  // A table without interfaces needs the header only (the contract tests measure it).
  const std::uint32_t needed =
      kInterfaceInfoHeaderSize + kAdapterIndexMapSize * static_cast<std::uint32_t>(interfaces_.size());
  // With two interfaces the buffer must hold the header and two index-map entries. Unlike
  // GetAdaptersInfo, a short buffer answers ERROR_INSUFFICIENT_BUFFER.
  if (bufferSize < needed) {
    *neededSize = needed;
    return kErrorInsufficientBuffer;
  }
  *entries = interfaces_;
  return kErrorSuccess;
}

int SimNetwork::GetHostName(std::uint32_t bufferSize, std::string* name) {
  std::lock_guard<std::mutex> hold(lock_);
  // The buffer must hold the name and its terminating NUL, so "simhost" needs 8 bytes. Failure
  // reports through the last error and kSocketError, in Winsock's manner.
  if (hostNameFails_ || hostName_.size() + 1 > bufferSize) {
    kernel_.SetLastError(kWsaEFault);
    return kSocketError;
  }
  *name = hostName_;
  return 0;
}

bool SimNetwork::GetHostByName(const std::string& name, std::vector<std::uint32_t>* addresses) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = hosts_.find(FoldNarrow(name));
  // A name set with an empty address list fails just like an unknown name.
  if (it == hosts_.end() || it->second.empty()) {
    kernel_.SetLastError(kWsaHostNotFound);
    return false;
  }
  *addresses = it->second;
  return true;
}

// Needs no lock because it reads no state.
std::uint32_t SimNetwork::InetAddr(const std::string& text) { return ParseInetAddr(text); }

std::uint32_t SimNetwork::MprConfigServerConnect(Handle* server) {
  std::lock_guard<std::mutex> hold(lock_);
  if (routerConnectError_ != kErrorSuccess) return routerConnectError_;
  // The counter is shared with OpenDevice, so router and device handles never collide. The first
  // handle is 0x9000 and each later one is 4 higher. Only the key's presence matters; the stored 1
  // is not read.
  const std::uintptr_t value = next_;
  next_ += 4;
  routerHandles_[value] = 1;
  *server = reinterpret_cast<Handle>(value);
  return kErrorSuccess;
}

std::uint32_t SimNetwork::MprConfigGetFriendlyName(Handle server, const std::wstring& guidName,
                                                   std::uint32_t bufferBytes, std::wstring* friendlyName) {
  std::lock_guard<std::mutex> hold(lock_);
  friendlyNameQueries_.push_back(guidName);
  // The query is logged first. A handle never connected, or already disconnected, is counted and
  // fails with ERROR_INVALID_HANDLE.
  if (routerHandles_.count(reinterpret_cast<std::uintptr_t>(server)) == 0) {
    ++friendlyNameWithoutServer_;
    return kErrorInvalidHandle;
  }
  auto it = friendlyNames_.find(FoldName(guidName));
  if (it == friendlyNames_.end()) return kErrorNotFound;
  // The size counts two bytes per UTF-16 unit plus the NUL, so a name of 8 units needs 18 bytes.
  if ((Utf16Length(it->second) + 1) * 2 > bufferBytes) return kErrorInsufficientBuffer;
  *friendlyName = it->second;
  return kErrorSuccess;
}

void SimNetwork::MprConfigServerDisconnect(Handle server) {
  std::lock_guard<std::mutex> hold(lock_);
  // An unknown handle is ignored without error.
  routerHandles_.erase(reinterpret_cast<std::uintptr_t>(server));
}

Handle SimNetwork::OpenDevice(const std::wstring& path, std::uint32_t access, std::uint32_t shareMode) {
  std::lock_guard<std::mutex> hold(lock_);
  deviceOpens_.push_back({path, access, shareMode});
  auto it = devices_.find(FoldName(path));
  // An unknown path fails with ERROR_FILE_NOT_FOUND; a known path fails with its configured
  // openError when that is non-zero.
  if (it == devices_.end() || it->second.openError != 0) {
    kernel_.SetLastError(it == devices_.end() ? kErrorFileNotFound : it->second.openError);
    return InvalidHandle();
  }
  const std::uintptr_t value = next_;
  next_ += 4;
  // The handle keeps the folded path key, so DeviceIoControl reads the current Device model and a
  // later SetDevice on the same path changes what open handles answer.
  deviceHandles_[value] = it->first;
  // A successful open clears the last error.
  kernel_.SetLastError(kErrorSuccess);
  return reinterpret_cast<Handle>(value);
}

bool SimNetwork::DeviceIoControl(Handle device, std::uint32_t code, std::uint32_t input, std::uint32_t* output,
                                 std::uint32_t* bytesReturned) {
  std::lock_guard<std::mutex> hold(lock_);
  auto handle = deviceHandles_.find(reinterpret_cast<std::uintptr_t>(device));
  if (handle == deviceHandles_.end()) {
    kernel_.SetLastError(kErrorInvalidHandle);
    return false;
  }
  // Calls with an invalid handle or an unsupported code are not added to deviceQueries_.
  if (code != kIoctlNdisQueryGlobalStats) {
    kernel_.SetLastError(1);  // ERROR_INVALID_FUNCTION
    return false;
  }
  deviceQueries_.push_back(input);
  const Device& model = devices_[handle->second];
  auto oid = model.oids.find(input);
  // An OID that is absent or mapped to nullopt fails with ERROR_NOT_SUPPORTED. Successful answers
  // are always 4 bytes.
  if (oid == model.oids.end() || !oid->second) {
    kernel_.SetLastError(kErrorNotSupported);
    return false;
  }
  *output = *oid->second;
  *bytesReturned = 4;
  return true;
}

bool SimNetwork::CloseDevice(Handle device) {
  std::lock_guard<std::mutex> hold(lock_);
  // Closing the same handle twice fails the second time with ERROR_INVALID_HANDLE.
  if (deviceHandles_.erase(reinterpret_cast<std::uintptr_t>(device)) == 0) {
    kernel_.SetLastError(kErrorInvalidHandle);
    return false;
  }
  return true;
}

void SimNetwork::AddAdapter(const AdapterInfo& adapter) {
  std::lock_guard<std::mutex> hold(lock_);
  adapters_.push_back(adapter);
}

void SimNetwork::QueueAdaptersInfoResults(const std::vector<std::uint32_t>& results) {
  std::lock_guard<std::mutex> hold(lock_);
  // Results are appended, so several calls queue up in order behind any results still pending.
  adaptersResults_.insert(adaptersResults_.end(), results.begin(), results.end());
}

void SimNetwork::SetBestInterface(std::uint32_t index) {
  std::lock_guard<std::mutex> hold(lock_);
  bestInterface_ = index;
  // Clears an earlier FailBestInterface; FailBestInterface in turn keeps the stored index for
  // later.
  bestInterfaceError_ = kErrorSuccess;
}

void SimNetwork::FailBestInterface(std::uint32_t error) {
  std::lock_guard<std::mutex> hold(lock_);
  bestInterfaceError_ = error;
}

void SimNetwork::AddIfRow(const IfRow& row) {
  std::lock_guard<std::mutex> hold(lock_);
  // Replaces any row with the same index.
  ifRows_[row.index] = row;
}

void SimNetwork::FailIfEntry(std::uint32_t index, std::uint32_t error) {
  std::lock_guard<std::mutex> hold(lock_);
  // Applies to every later GetIfEntry for this index, even after AddIfRow.
  ifRowErrors_[index] = error;
}

void SimNetwork::AddInterface(const InterfaceEntry& entry) {
  std::lock_guard<std::mutex> hold(lock_);
  interfaces_.push_back(entry);
}

void SimNetwork::FailInterfaceInfo(std::uint32_t error) {
  std::lock_guard<std::mutex> hold(lock_);
  interfaceInfoError_ = error;
}

void SimNetwork::SetHostName(const std::string& name) {
  std::lock_guard<std::mutex> hold(lock_);
  hostName_ = name;
  // Also cancels an earlier FailHostName.
  hostNameFails_ = false;
}

void SimNetwork::FailHostName() {
  std::lock_guard<std::mutex> hold(lock_);
  hostNameFails_ = true;
}

void SimNetwork::SetHostAddresses(const std::string& name, const std::vector<std::uint32_t>& addresses) {
  std::lock_guard<std::mutex> hold(lock_);
  // The key is folded as GetHostByName folds it. Setting a name again replaces its addresses.
  hosts_[FoldNarrow(name)] = addresses;
}

void SimNetwork::FailRouterConfigConnect(std::uint32_t error) {
  std::lock_guard<std::mutex> hold(lock_);
  routerConnectError_ = error;
}

void SimNetwork::SetFriendlyName(const std::wstring& guidName, const std::wstring& friendlyName) {
  std::lock_guard<std::mutex> hold(lock_);
  // Keys are folded, so lookups and the prefix match in AdapterOfConnection compare folded names.
  friendlyNames_[FoldName(guidName)] = friendlyName;
}

void SimNetwork::SetDevice(const std::wstring& path, const Device& device) {
  std::lock_guard<std::mutex> hold(lock_);
  devices_[FoldName(path)] = device;
}

// Each inspection getter returns a copy taken under the lock, so callers get a snapshot that later
// calls do not change.
std::vector<std::uint32_t> SimNetwork::bestInterfaceQueries() {
  std::lock_guard<std::mutex> hold(lock_);
  return bestInterfaceQueries_;
}

std::vector<std::uint32_t> SimNetwork::adaptersInfoBufferSizes() {
  std::lock_guard<std::mutex> hold(lock_);
  return adaptersInfoBufferSizes_;
}

std::vector<std::uint32_t> SimNetwork::ifEntryQueries() {
  std::lock_guard<std::mutex> hold(lock_);
  return ifEntryQueries_;
}

std::vector<std::uint32_t> SimNetwork::interfaceInfoBufferSizes() {
  std::lock_guard<std::mutex> hold(lock_);
  return interfaceInfoBufferSizes_;
}

std::vector<std::wstring> SimNetwork::friendlyNameQueries() {
  std::lock_guard<std::mutex> hold(lock_);
  return friendlyNameQueries_;
}

std::size_t SimNetwork::friendlyNameCallsWithoutServer() {
  std::lock_guard<std::mutex> hold(lock_);
  return friendlyNameWithoutServer_;
}

// Counts connections made and not yet disconnected.
std::size_t SimNetwork::OpenRouterConfigCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return routerHandles_.size();
}

std::vector<SimNetwork::DeviceOpen> SimNetwork::deviceOpens() {
  std::lock_guard<std::mutex> hold(lock_);
  return deviceOpens_;
}

std::vector<std::uint32_t> SimNetwork::deviceQueries() {
  std::lock_guard<std::mutex> hold(lock_);
  return deviceQueries_;
}

// Counts devices opened and not yet closed.
std::size_t SimNetwork::OpenDeviceCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return deviceHandles_.size();
}

// --- ARP and DHCP lease calls ---

std::uint32_t SimNetwork::SendArp(std::uint32_t destination, std::uint32_t source, std::uint32_t* physicalLength) {
  std::lock_guard<std::mutex> hold(lock_);
  // Logs the length as passed in, before success overwrites it.
  arpRequests_.push_back({destination, source, *physicalLength});
  std::uint32_t result = kErrorBadNetName;
  // A queued result is used whatever the destination. Only when the queue is empty do neighbours
  // answer, and everything else gets ERROR_BAD_NET_NAME.
  if (!arpResults_.empty()) {
    result = arpResults_.front();
    arpResults_.pop_front();
  } else if (std::find(arpNeighbours_.begin(), arpNeighbours_.end(), destination) != arpNeighbours_.end()) {
    result = kErrorSuccess;
  }
  // On success the length becomes 6, the size of an Ethernet hardware address; on failure it is
  // left as passed.
  if (result == kErrorSuccess) *physicalLength = 6;
  return result;
}

std::uint32_t SimNetwork::IpReleaseAddress(const InterfaceEntry& entry) { return LeaseCall(false, entry); }

std::uint32_t SimNetwork::IpRenewAddress(const InterfaceEntry& entry) { return LeaseCall(true, entry); }

std::uint32_t SimNetwork::LeaseCall(bool renew, const InterfaceEntry& entry) {
  LeaseHandler handler;
  std::size_t position = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // The call and an empty outcome are recorded before the failure check, so leaseOutcomes_ stays
    // index-aligned with leaseCalls_. Failed or unhandled calls keep an empty outcome.
    leaseCalls_.push_back((renew ? L"renew " : L"release ") + entry.name);
    leaseOutcomes_.emplace_back();
    position = leaseOutcomes_.size() - 1;
    // Without a handler this returns leaseError_, which is kErrorSuccess unless FailLeaseCalls set
    // it, so the call succeeds and changes nothing.
    if (leaseError_ != kErrorSuccess || !leaseHandler_) return leaseError_;
    // The handler is copied, so SetLeaseHandler during the call does not affect this call.
    handler = leaseHandler_;
  }
  // The handler changes the adapters through this object's own calls, so the lock is not held.
  std::wstring outcome;
  const std::uint32_t result = handler(renew, entry, &outcome);
  std::lock_guard<std::mutex> hold(lock_);
  // position stays valid because leaseOutcomes_ is only appended to.
  leaseOutcomes_[position] = outcome;
  return result;
}

void SimNetwork::FailLeaseCalls(std::uint32_t error) {
  std::lock_guard<std::mutex> hold(lock_);
  leaseError_ = error;
}

void SimNetwork::AddArpNeighbour(std::uint32_t address) {
  std::lock_guard<std::mutex> hold(lock_);
  arpNeighbours_.push_back(address);
}

void SimNetwork::QueueArpResults(const std::vector<std::uint32_t>& results) {
  std::lock_guard<std::mutex> hold(lock_);
  arpResults_.insert(arpResults_.end(), results.begin(), results.end());
}

std::vector<SimNetwork::ArpRequest> SimNetwork::arpRequests() {
  std::lock_guard<std::mutex> hold(lock_);
  return arpRequests_;
}

std::vector<std::wstring> SimNetwork::leaseCalls() {
  std::lock_guard<std::mutex> hold(lock_);
  return leaseCalls_;
}

// --- end of ARP and DHCP lease calls ---

// ---- DNS item: per-adapter DNS servers and the resolver cache ----

std::uint32_t SimNetwork::GetPerAdapterInfo(std::uint32_t ifIndex, std::uint32_t bufferSize,
                                            std::vector<IpAddrString>* dnsServers, std::uint32_t* neededSize) {
  std::lock_guard<std::mutex> hold(lock_);
  // Logs every call, including those that fail.
  perAdapterInfoBufferSizes_.push_back(bufferSize);
  auto error = perAdapterInfoErrors_.find(ifIndex);
  // An injected error for the index comes before anything else.
  if (error != perAdapterInfoErrors_.end()) return error->second;
  std::vector<std::string> servers;
  auto configured = dnsServers_.find(ifIndex);
  // Configured servers make an index known even with no adapter. Otherwise the index must belong
  // to an added adapter, which gets no servers.
  if (configured != dnsServers_.end()) {
    servers = configured->second;
  } else {
    bool known = false;
    for (const AdapterInfo& adapter : adapters_) known = known || adapter.index == ifIndex;
    if (!known) return kErrorInvalidParameter;
  }
  std::vector<IpAddrString> chain;
  for (const std::string& server : servers) chain.push_back({server, "255.255.255.255"});
  // The record holds one address string itself, so an empty chain is reported as one empty entry,
  // not zero.
  if (chain.empty()) chain.push_back({"", ""});  // the embedded first record
  // Three servers need kPerAdapterInfoSize + 2 * kAddrStringSize; none need just
  // kPerAdapterInfoSize.
  const std::uint32_t needed =
      Network::kPerAdapterInfoSize + kAddrStringSize * static_cast<std::uint32_t>(chain.size() - 1);
  if (bufferSize < needed) {
    *neededSize = needed;
    return kErrorBufferOverflow;
  }
  *dnsServers = chain;
  return kErrorSuccess;
}

bool SimNetwork::CallDnsFlushResolverCache(EntryPoint fn) {
  std::lock_guard<std::mutex> hold(lock_);
  // A null entry point fails without counting a flush.
  if (fn == nullptr) return false;
  ++dnsCacheFlushes_;
  return true;
}

void SimNetwork::SetDnsServers(std::uint32_t ifIndex, const std::vector<std::string>& servers) {
  std::lock_guard<std::mutex> hold(lock_);
  // Replaces the list. Even an empty list makes the index known to GetPerAdapterInfo.
  dnsServers_[ifIndex] = servers;
}

void SimNetwork::FailPerAdapterInfo(std::uint32_t ifIndex, std::uint32_t error) {
  std::lock_guard<std::mutex> hold(lock_);
  perAdapterInfoErrors_[ifIndex] = error;
}

std::vector<std::uint32_t> SimNetwork::perAdapterInfoBufferSizes() {
  std::lock_guard<std::mutex> hold(lock_);
  return perAdapterInfoBufferSizes_;
}

std::size_t SimNetwork::dnsCacheFlushes() {
  std::lock_guard<std::mutex> hold(lock_);
  return dnsCacheFlushes_;
}

// ---- the adapters' configuration, as netsh and the DHCP client change it ----

void SimNetwork::SetLeaseHandler(LeaseHandler handler) {
  std::lock_guard<std::mutex> hold(lock_);
  leaseHandler_ = std::move(handler);
}

std::vector<std::wstring> SimNetwork::leaseOutcomes() {
  std::lock_guard<std::mutex> hold(lock_);
  return leaseOutcomes_;
}

std::optional<AdapterInfo> SimNetwork::FindAdapter(const std::string& adapterName) {
  std::lock_guard<std::mutex> hold(lock_);
  // The narrow name is widened byte by byte, then folded, and compared with each adapter's folded
  // name. A copy is returned.
  const std::wstring wanted = FoldName(std::wstring(adapterName.begin(), adapterName.end()));
  for (const AdapterInfo& adapter : adapters_) {
    if (FoldName(std::wstring(adapter.adapterName.begin(), adapter.adapterName.end())) == wanted) return adapter;
  }
  return std::nullopt;
}

void SimNetwork::UpdateAdapter(const AdapterInfo& changed) {
  std::lock_guard<std::mutex> hold(lock_);
  const std::wstring wanted = FoldName(std::wstring(changed.adapterName.begin(), changed.adapterName.end()));
  // Every adapter whose folded name matches is replaced, not just the first.
  for (AdapterInfo& adapter : adapters_) {
    if (FoldName(std::wstring(adapter.adapterName.begin(), adapter.adapterName.end())) == wanted) adapter = changed;
  }
}

std::optional<std::string> SimNetwork::AdapterOfConnection(const std::wstring& connectionName) {
  std::lock_guard<std::mutex> hold(lock_);
  // Only friendly-name keys that start with the folded "\DEVICE\TCPIP_" are considered. The rest
  // of the key, for example "{ABC}" from "\DEVICE\TCPIP_{ABC}", is compared with each folded
  // adapter name. The adapter's name is returned as stored.
  const std::wstring prefix = FoldName(L"\\DEVICE\\TCPIP_");
  for (const auto& named : friendlyNames_) {
    if (FoldName(named.second) != FoldName(connectionName) || named.first.compare(0, prefix.size(), prefix) != 0) {
      continue;
    }
    const std::wstring guid = named.first.substr(prefix.size());
    for (const AdapterInfo& adapter : adapters_) {
      if (FoldName(std::wstring(adapter.adapterName.begin(), adapter.adapterName.end())) == guid) {
        return adapter.adapterName;
      }
    }
  }
  return std::nullopt;
}

bool SimNetwork::HasLink(std::uint32_t ifIndex) {
  std::lock_guard<std::mutex> hold(lock_);
  auto row = ifRows_.find(ifIndex);
  // An index without a row counts as having no link.
  return row != ifRows_.end() &&
         (row->second.operStatus == kIfOperStatusConnected || row->second.operStatus == kIfOperStatusOperational);
}

std::vector<std::string> SimNetwork::DnsServers(std::uint32_t ifIndex) {
  std::lock_guard<std::mutex> hold(lock_);
  auto servers = dnsServers_.find(ifIndex);
  // An index without configured servers gives an empty list.
  return servers == dnsServers_.end() ? std::vector<std::string>() : servers->second;
}

}  // namespace sim
}  // namespace os

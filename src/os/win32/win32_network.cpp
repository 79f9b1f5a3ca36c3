/*
 * Wraps IP Helper, Winsock, router configuration and device I/O calls for the Network interface,
 * copying each Windows structure into the module's own vectors and strings before returning. The
 * table queries share one protocol: the caller names a buffer size, a size that is too small
 * returns the Windows overflow code with the needed size written back, and the caller repeats the
 * call with that size. The host name calls start Winsock lazily through EnsureWinsock. Most calls
 * write their output arguments only on success and leave them untouched on an error code.
 */
#include "os/win32/win32_network.h"

#include "os/win32/windows_api.h"

#include <winsock2.h>
#include <iphlpapi.h>
#include <mprapi.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace os {
namespace win32 {
namespace {

// Winsock is started once, before the first name call, and never cleaned up: the module's
// callers never start it themselves.
void EnsureWinsock() {
  // The static's initializer runs once even when several threads arrive together; a failed
  // WSAStartup is not retried, and the later socket call reports its own error.
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

struct FreeDeleter {
  void operator()(void* block) const { std::free(block); }
};
using Buffer = std::unique_ptr<std::uint8_t, FreeDeleter>;

// A zeroed buffer of at least one byte, aligned for the structures IP Helper writes.
Buffer ZeroedBuffer(std::uint32_t size) {
  // A zero size still allocates one byte, so a null result means only out of memory; the API is
  // still told 0 and answers with the size it needs.
  return Buffer(static_cast<std::uint8_t*>(std::calloc(size == 0 ? 1 : size, 1)));
}

// Starts from the entry embedded in the Windows structure and follows Next, so the first entry is
// always copied, even when its address and mask strings are empty.
std::vector<IpAddrString> AddressList(const IP_ADDR_STRING* entry) {
  std::vector<IpAddrString> list;
  for (; entry != nullptr; entry = entry->Next) list.push_back({entry->IpAddress.String, entry->IpMask.String});
  return list;
}

}  // namespace

// Result codes pass through as Windows DWORDs; adapters is replaced only after the whole Next
// chain has been copied.
std::uint32_t Win32Network::GetAdaptersInfo(std::uint32_t bufferSize, std::vector<AdapterInfo>* adapters,
                                            std::uint32_t* neededSize) {
  Buffer buffer = ZeroedBuffer(bufferSize);
  if (buffer == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  ULONG size = bufferSize;
  const DWORD result = ::GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.get()), &size);
  // Only the overflow code writes neededSize; other errors leave it as the caller set it.
  if (result == ERROR_BUFFER_OVERFLOW) *neededSize = size;
  if (result != ERROR_SUCCESS) return result;
  std::vector<AdapterInfo> list;
  for (const IP_ADAPTER_INFO* entry = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.get()); entry != nullptr;
       entry = entry->Next) {
    AdapterInfo adapter;
    adapter.adapterName = entry->AdapterName;
    adapter.description = entry->Description;
    // The Windows field holds 8 bytes, so the copy is capped: a length of 6 copies 6 bytes, and a
    // length of 20 copies 8.
    adapter.address.assign(entry->Address, entry->Address + (entry->AddressLength < 8 ? entry->AddressLength : 8));
    adapter.index = entry->Index;
    adapter.type = entry->Type;
    adapter.dhcpEnabled = entry->DhcpEnabled;
    adapter.ipAddressList = AddressList(&entry->IpAddressList);
    adapter.gatewayList = AddressList(&entry->GatewayList);
    adapter.dhcpServer = {entry->DhcpServer.IpAddress.String, entry->DhcpServer.IpMask.String};
    list.push_back(adapter);
  }
  *adapters = list;
  return ERROR_SUCCESS;
}

std::uint32_t Win32Network::GetBestInterface(std::uint32_t destination, std::uint32_t* index) {
  DWORD best = 0;
  const DWORD result = ::GetBestInterface(destination, &best);
  if (result == NO_ERROR) *index = best;
  return result;
}

// row->index selects the interface; the other fields are filled only when GetIfEntry succeeds.
std::uint32_t Win32Network::GetIfEntry(IfRow* row) {
  MIB_IFROW raw;
  ZeroMemory(&raw, sizeof(raw));
  raw.dwIndex = row->index;
  const DWORD result = ::GetIfEntry(&raw);
  if (result != NO_ERROR) return result;
  row->type = raw.dwType;
  row->adminStatus = raw.dwAdminStatus;
  row->operStatus = raw.dwOperStatus;
  // The length is clamped to the array, then trailing NULs are dropped: a length of 12 over
  // "Ethernet" and four zero bytes yields the 8-character string.
  DWORD length = raw.dwDescrLen < MAXLEN_IFDESCR ? raw.dwDescrLen : MAXLEN_IFDESCR;
  while (length > 0 && raw.bDescr[length - 1] == 0) --length;
  row->description.assign(reinterpret_cast<const char*>(raw.bDescr), length);
  return NO_ERROR;
}

// Uses the same size protocol as GetAdaptersInfo, but this API signals a short buffer with
// ERROR_INSUFFICIENT_BUFFER.
std::uint32_t Win32Network::GetInterfaceInfo(std::uint32_t bufferSize, std::vector<InterfaceEntry>* entries,
                                             std::uint32_t* neededSize) {
  Buffer buffer = ZeroedBuffer(bufferSize);
  if (buffer == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  ULONG size = bufferSize;
  IP_INTERFACE_INFO* table = reinterpret_cast<IP_INTERFACE_INFO*>(buffer.get());
  const DWORD result = ::GetInterfaceInfo(table, &size);
  if (result == ERROR_INSUFFICIENT_BUFFER) *neededSize = size;
  if (result != NO_ERROR) return result;
  std::vector<InterfaceEntry> list;
  for (LONG i = 0; i < table->NumAdapters; ++i) list.push_back({table->Adapter[i].Index, table->Adapter[i].Name});
  *entries = list;
  return NO_ERROR;
}

int Win32Network::GetHostName(std::uint32_t bufferSize, std::string* name) {
  EnsureWinsock();
  // One byte past bufferSize stays zero, so c_str() finds a terminator even if gethostname fills
  // every byte it was given.
  std::string buffer(bufferSize + 1, '\0');
  if (::gethostname(&buffer[0], static_cast<int>(bufferSize)) != 0) return SOCKET_ERROR;
  name->assign(buffer.c_str());
  return 0;
}

// Accepts only IPv4 answers with 4-byte addresses; each is copied raw, so it stays in network byte
// order.
bool Win32Network::GetHostByName(const std::string& name, std::vector<std::uint32_t>* addresses) {
  EnsureWinsock();
  const hostent* host = ::gethostbyname(name.c_str());
  if (host == nullptr || host->h_addrtype != AF_INET || host->h_length != 4) return false;
  std::vector<std::uint32_t> list;
  for (char** entry = host->h_addr_list; *entry != nullptr; ++entry) {
    std::uint32_t address = 0;
    std::memcpy(&address, *entry, 4);
    list.push_back(address);
  }
  *addresses = list;
  return true;
}

std::uint32_t Win32Network::InetAddr(const std::string& text) { return ::inet_addr(text.c_str()); }

// Connects to the local router configuration; server is written whenever a handle came back, even
// with an error result, and is released with MprConfigServerDisconnect.
std::uint32_t Win32Network::MprConfigServerConnect(Handle* server) {
  HANDLE handle = nullptr;
  const DWORD result = ::MprConfigServerConnect(nullptr, &handle);
  if (handle != nullptr) *server = handle;
  return result;
}

std::uint32_t Win32Network::MprConfigGetFriendlyName(Handle server, const std::wstring& guidName,
                                                     std::uint32_t bufferBytes, std::wstring* friendlyName) {
  if (server == nullptr) return ERROR_INVALID_HANDLE;
  // The API takes writable pointers, so the name is copied; the buffer holds bufferBytes / 2
  // characters plus a terminator, so 512 bytes gives 257 wide characters.
  std::wstring name = guidName;
  std::wstring buffer(bufferBytes / sizeof(wchar_t) + 1, L'\0');
  const DWORD result = ::MprConfigGetFriendlyName(server, &name[0], &buffer[0], bufferBytes);
  if (result == NO_ERROR) friendlyName->assign(buffer.c_str());
  return result;
}

void Win32Network::MprConfigServerDisconnect(Handle server) { ::MprConfigServerDisconnect(server); }

// CreateFileW reports failure as INVALID_HANDLE_VALUE, not null; a handle from here is closed with
// CloseDevice.
Handle Win32Network::OpenDevice(const std::wstring& path, std::uint32_t access, std::uint32_t shareMode) {
  return ::CreateFileW(path.c_str(), access, shareMode, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Sends exactly one DWORD and receives exactly one DWORD; output and bytesReturned are written
// only when the control succeeds.
bool Win32Network::DeviceIoControl(Handle device, std::uint32_t code, std::uint32_t input, std::uint32_t* output,
                                   std::uint32_t* bytesReturned) {
  DWORD in = input;
  DWORD out = 0;
  DWORD returned = 0;
  const BOOL ok = ::DeviceIoControl(device, code, &in, sizeof(in), &out, sizeof(out), &returned, nullptr);
  if (ok) {
    *output = out;
    *bytesReturned = returned;
  }
  return ok != FALSE;
}

bool Win32Network::CloseDevice(Handle device) { return ::CloseHandle(device) != FALSE; }

// --- ARP and DHCP lease calls ---

std::uint32_t Win32Network::SendArp(std::uint32_t destination, std::uint32_t source, std::uint32_t* physicalLength) {
  // physicalLength is both input and output: a request of 6 stays 6, one of 16 is cut to 8, and on
  // success it holds the bytes Windows wrote.
  ULONG hardware[2] = {0, 0};
  // The buffer holds 8 bytes whatever length the caller names.
  ULONG length = *physicalLength < sizeof(hardware) ? *physicalLength : static_cast<ULONG>(sizeof(hardware));
  const DWORD result = ::SendARP(destination, source, hardware, &length);
  if (result == NO_ERROR) *physicalLength = length;
  return result;
}

// The IP_ADAPTER_INDEX_MAP of an interface-table entry, its name cut to the field.
static IP_ADAPTER_INDEX_MAP IndexMap(const InterfaceEntry& entry) {
  // The map is zeroed first so the name field's unused tail is zero; lstrcpynW copies at most
  // MAX_ADAPTER_NAME - 1 characters and always terminates.
  IP_ADAPTER_INDEX_MAP map;
  ZeroMemory(&map, sizeof(map));
  map.Index = entry.index;
  lstrcpynW(map.Name, entry.name.c_str(), MAX_ADAPTER_NAME);
  return map;
}

std::uint32_t Win32Network::IpReleaseAddress(const InterfaceEntry& entry) {
  IP_ADAPTER_INDEX_MAP map = IndexMap(entry);
  return ::IpReleaseAddress(&map);
}

std::uint32_t Win32Network::IpRenewAddress(const InterfaceEntry& entry) {
  IP_ADAPTER_INDEX_MAP map = IndexMap(entry);
  return ::IpRenewAddress(&map);
}

// --- end of ARP and DHCP lease calls ---

// ---- DNS item: an adapter's DNS servers and the resolver cache ----

static_assert(sizeof(IP_PER_ADAPTER_INFO) == Network::kPerAdapterInfoSize, "one IP_PER_ADAPTER_INFO");

// Uses the same size protocol; only the DNS server chain is copied out, and its first entry is
// always included.
std::uint32_t Win32Network::GetPerAdapterInfo(std::uint32_t ifIndex, std::uint32_t bufferSize,
                                              std::vector<IpAddrString>* dnsServers, std::uint32_t* neededSize) {
  Buffer buffer = ZeroedBuffer(bufferSize);
  if (buffer == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  ULONG size = bufferSize;
  IP_PER_ADAPTER_INFO* info = reinterpret_cast<IP_PER_ADAPTER_INFO*>(buffer.get());
  const DWORD result = ::GetPerAdapterInfo(ifIndex, info, &size);
  if (result == ERROR_BUFFER_OVERFLOW) *neededSize = size;
  if (result != ERROR_SUCCESS) return result;
  *dnsServers = AddressList(&info->DnsServerList);
  return ERROR_SUCCESS;
}

// fn must point to a no-argument WINAPI function returning BOOL; the cast goes through a plain
// function pointer type, and the result is true when that function returns nonzero.
bool Win32Network::CallDnsFlushResolverCache(EntryPoint fn) {
  using FlushFn = BOOL(WINAPI*)();
  return reinterpret_cast<FlushFn>(reinterpret_cast<void (*)()>(fn))() != FALSE;
}

}  // namespace win32
}  // namespace os

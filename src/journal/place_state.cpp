/*
 * Reads and writes the three kinds of declared place (registry values, services and files) as
 * PlaceState values, and compares two states. Reading tells an absent place from an unreadable
 * one: an absent place is readable but not present, while any other failure marks the state
 * unreadable, and WritePlace refuses to write such a state back. File contents go through
 * ReadWholeFile, which has a size limit, and through WriteFileAtomically, which fills a side file
 * and moves it over the target. The journal store also uses both of these for its own files.
 */
#include "journal/place_state.h"

#include <optional>

#include "os/machine.h"
#include "os/registry_key.h"
#include "os/unique_handle.h"

namespace QV {
namespace journal {
namespace {

constexpr std::uint32_t kScManagerConnect = 0x0001;
constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kChunkBytes = 1u << 16;
// Attribute bits that SetFileAttributesW can set.
constexpr std::uint32_t kSettableAttributes = 0x1 | 0x2 | 0x4 | 0x20 | 0x100 | 0x1000 | 0x2000;

PlaceState ReadRegistry(const Place& place) {
  PlaceState state;
  os::RegistryKey key;
  const std::uint32_t opened = key.Open(place.root, place.key, os::kKeyQueryValue);
  // A missing key reads as an absence, not a failure, and the state is returned as constructed.
  if (opened == kErrorFileNotFound) return state;
  if (opened != os::kErrorSuccess) {
    state.readable = false;
    return state;
  }
  const std::uint32_t read = key.ReadValue(place.value, kMaxValueBytes, &state.value);
  // A missing value is treated the same way; any other read error leaves the state unreadable and
  // not present.
  if (read == kErrorFileNotFound) return state;
  state.readable = read == os::kErrorSuccess;
  state.present = state.readable;
  return state;
}

PlaceState ReadService(const Place& place) {
  PlaceState state;
  os::Services& services = os::CurrentMachine().services();
  os::UniqueServiceHandle manager(services.OpenSCManager(kScManagerConnect));
  if (!manager.valid()) {
    state.readable = false;
    return state;
  }
  os::UniqueServiceHandle service(
      services.OpenService(manager.get(), place.service, os::kServiceQueryConfig | os::kServiceQueryStatus));
  if (!service.valid()) {
    // A service that does not exist is a readable absence; any other failure to open it makes the
    // state unreadable.
    state.readable = os::CurrentMachine().sync().GetLastError() == os::kErrorServiceDoesNotExist;
    return state;
  }
  os::ServiceStatus status;
  if (!services.QueryServiceStartType(service.get(), &state.startType) ||
      !services.QueryServiceStatus(service.get(), &status)) {
    state.readable = false;
    return state;
  }
  state.present = true;
  // The running state is kept for CompleteRun's started-service check; SameContent ignores it.
  state.serviceState = status.currentState;
  return state;
}

PlaceState ReadFilePlace(const Place& place) {
  PlaceState state;
  os::Files& files = os::CurrentMachine().files();
  const std::uint32_t attributes = files.GetFileAttributes(place.path);
  if (attributes == os::kInvalidFileAttributes) {
    const std::uint32_t error = os::CurrentMachine().sync().GetLastError();
    // A missing file or missing folder reads as an absence; any other error makes the state
    // unreadable.
    state.readable = error == kErrorFileNotFound || error == os::kErrorPathNotFound;
    return state;
  }
  state.attributes = attributes;
  // A file that exists but cannot be read whole, or that is larger than kMaxFileBytes, is
  // unreadable rather than absent.
  state.present = ReadWholeFile(place.path, kMaxFileBytes, &state.bytes);
  state.readable = state.present;
  return state;
}

bool WriteRegistry(const Place& place, const PlaceState& state) {
  os::Registry& registry = os::CurrentMachine().registry();
  if (state.present) {
    return registry.SHSetValue(place.root, place.key, place.value, state.value.type, state.value.data) ==
           os::kErrorSuccess;
  }
  os::RegistryKey key;
  const std::uint32_t opened = key.Open(place.root, place.key, os::kKeySetValue);
  // Restoring an absent value: a missing key or a missing value already matches, so both count as
  // success.
  if (opened == kErrorFileNotFound) return true;
  if (opened != os::kErrorSuccess) return false;
  const std::uint32_t deleted = key.DeleteValue(place.value);
  return deleted == os::kErrorSuccess || deleted == kErrorFileNotFound;
}

bool WriteService(const Place& place, const PlaceState& state) {
  if (!state.present) return true;  // a service is never created or removed
  os::Services& services = os::CurrentMachine().services();
  os::UniqueServiceHandle manager(services.OpenSCManager(kScManagerConnect));
  if (!manager.valid()) return false;
  os::UniqueServiceHandle service(services.OpenService(manager.get(), place.service, os::kServiceChangeConfig));
  // Only the start type is put back; the other settings are passed as no change, and the running
  // state is left alone.
  return service.valid() && services.ChangeServiceConfig(service.get(), os::kServiceNoChange, state.startType,
                                                          os::kServiceNoChange, std::nullopt);
}

bool WriteFilePlace(const Place& place, const PlaceState& state) {
  os::Files& files = os::CurrentMachine().files();
  const std::uint32_t current = files.GetFileAttributes(place.path);
  if (current != os::kInvalidFileAttributes && (current & os::kFileAttributeReadOnly) != 0) {
    // Read-only is cleared first so the delete or the replacing move can go through. The saved
    // attributes set at the end bring it back if the place had it.
    files.SetFileAttributes(place.path, current & kSettableAttributes & ~os::kFileAttributeReadOnly);
  }
  // If the place was absent, the call succeeds when nothing is there now, and otherwise deletes
  // the file.
  if (!state.present) return current == os::kInvalidFileAttributes || files.DeleteFile(place.path);
  if (!WriteFileAtomically(place.path, state.bytes)) return false;
  const std::uint32_t attributes = state.attributes & kSettableAttributes;
  // When no settable bits remain, the normal attribute is given instead of zero.
  return files.SetFileAttributes(place.path, attributes == 0 ? os::kFileAttributeNormal : attributes);
}

}  // namespace

bool SameContent(const PlaceState& a, const PlaceState& b) {
  if (a.readable != b.readable || a.present != b.present) return false;
  if (!a.present) return true;
  // Fields that a kind does not read stay as constructed in both states, so comparing all of them
  // works for each kind. Attributes are compared only in their settable bits.
  return a.value.type == b.value.type && a.value.data == b.value.data && a.startType == b.startType &&
         a.bytes == b.bytes && (a.attributes & kSettableAttributes) == (b.attributes & kSettableAttributes);
}

PlaceState ReadPlace(const Place& place) {
  switch (place.kind) {
    case PlaceKind::kRegistry:
      return ReadRegistry(place);
    case PlaceKind::kService:
      return ReadService(place);
    case PlaceKind::kFile:
      return ReadFilePlace(place);
  }
  return PlaceState();
}

bool WritePlace(const Place& place, const PlaceState& state) {
  // An unreadable state has nothing to write back, so it is refused for every kind.
  if (!state.readable) return false;
  switch (place.kind) {
    case PlaceKind::kRegistry:
      return WriteRegistry(place, state);
    case PlaceKind::kService:
      return WriteService(place, state);
    case PlaceKind::kFile:
      return WriteFilePlace(place, state);
  }
  return false;
}

bool ReadWholeFile(const std::wstring& path, std::uint64_t limit, std::string* bytes) {
  os::Files& files = os::CurrentMachine().files();
  os::UniqueFileHandle file(files.CreateFile(path, os::kGenericRead, os::kFileShareRead, os::kOpenExisting, 0));
  if (!file.valid()) return false;
  std::uint64_t size = 0;
  if (!files.GetFileSize(file.get(), &size) || size > limit) return false;
  std::string content(static_cast<std::size_t>(size), '\0');
  std::size_t at = 0;
  while (at < content.size()) {
    std::uint32_t read = 0;
    const std::size_t want = content.size() - at < kChunkBytes ? content.size() - at : kChunkBytes;
    // A zero-byte read before the expected size counts as failure, so a file that shrank is not
    // returned short. An empty file skips the loop and yields an empty string.
    if (!files.ReadFile(file.get(), &content[at], static_cast<std::uint32_t>(want), &read) || read == 0) return false;
    at += read;
  }
  // The output is replaced only on success; on failure, bytes keeps what it held.
  bytes->swap(content);
  return true;
}

bool WriteFileAtomically(const std::wstring& path, const std::string& bytes) {
  os::Files& files = os::CurrentMachine().files();
  const std::wstring side = path + L".new";
  {
    os::UniqueFileHandle file(files.CreateFile(side, os::kGenericWrite, 0, os::kCreateAlways, os::kFileAttributeNormal));
    if (!file.valid()) return false;
    std::size_t at = 0;
    while (at < bytes.size()) {
      std::uint32_t written = 0;
      const std::size_t want = bytes.size() - at < kChunkBytes ? bytes.size() - at : kChunkBytes;
      if (!files.WriteFile(file.get(), bytes.data() + at, static_cast<std::uint32_t>(want), &written) ||
          written == 0) {
        // The handle is closed before the side file is deleted.
        file.reset();
        files.DeleteFile(side);
        return false;
      }
      at += written;
    }
  }
  // The block above has closed the side file. If the move fails, the target keeps its old bytes
  // and the side file is removed.
  if (files.MoveFileEx(side, path, os::kMoveFileReplaceExisting)) return true;
  files.DeleteFile(side);
  return false;
}

}  // namespace journal
}  // namespace QV

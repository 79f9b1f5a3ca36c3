/*
 * Simulates Windows file calls over a SimFileStore. Drive-letter paths with either separator
 * become store paths whose names take their stored spelling, matched without regard to ASCII case,
 * and results are reported through the kernel's last error with Windows codes. Each call takes
 * lock_ and resolves its paths with ResolveLocked. It then checks injected failures, attributes
 * kept in attributes_, and the share modes of handles in files_ before it changes the store.
 * Handle values come from next_ and key files_ or searches_. PutFile, FileBytes and the similar
 * helpers reach the store directly, without handles.
 */
#include "os/sim/sim_files.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <stdexcept>

#include "os/sim/sim_kernel.h"
#include "os/utf8_codec.h"

namespace os {
namespace sim {

namespace {

constexpr std::uint32_t kErrorInvalidFunction = 1;
constexpr std::uint32_t kErrorInvalidName = 123;
constexpr std::uint32_t kErrorNegativeSeek = 131;
constexpr std::uint32_t kErrorDirectory = 267;
// SharingAllowsLocked treats this access bit as delete access, beside the read and write bits.
constexpr std::uint32_t kDelete = 0x10000;
// Only these bits survive SetFileAttributes. The directory and reparse point bits are derived from
// the store each time.
constexpr std::uint32_t kStoredAttributes = kFileAttributeReadOnly | kFileAttributeHidden | kFileAttributeSystem |
                                            kFileAttributeArchive | kFileAttributeNormal;

// Lowers ASCII letters only. UTF-8 bytes of other characters are unchanged, so "É" and "é" do not
// fold together.
std::string Fold(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// A Windows wildcard match (* and ?) without regard to ASCII case.
bool Matches(const std::string& pattern, const std::string& name) {
  const std::string p = Fold(pattern);
  const std::string n = Fold(name);
  // Greedy matching with backtracking to the last '*'. star holds its index and mark the name
  // index it was last tried from, and each mismatch lets the star absorb one more character. For
  // "*.txt" against "a.txt", the star first matches nothing, fails at 'a' against '.', then covers
  // "a" and the rest matches.
  std::size_t pi = 0, ni = 0, star = std::string::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Appends a name of a path in UTF-8: its characters as they are when all are ASCII.
void AppendName(const wchar_t* name, std::size_t length, std::string* out) {
  for (std::size_t i = 0; i < length; ++i) {
    // A single non-ASCII character sends the whole name through EncodeUtf8. The plain copy below
    // handles names that are all ASCII.
    if (static_cast<std::uint32_t>(name[i]) >= 0x80) {
      out->append(EncodeUtf8(std::wstring(name, length)));
      return;
    }
  }
  for (std::size_t i = 0; i < length; ++i) out->push_back(static_cast<char>(name[i]));
}

bool IsUnder(const std::string& path, const std::string& root) {
  // Strictly below: a path is not under itself, and root+"/Ca" is not under root+"/C". The
  // comparison is case-sensitive.
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

}  // namespace

// Filled by ResolveLocked. For a drive's root, parent equals real and name stays empty. Otherwise
// name takes the stored spelling when a folded match is found.
struct SimFiles::Resolved {
  std::string real;         // the sandbox path, existing components in their stored case
  std::string parent;       // its parent directory
  std::string name;         // the last component as given
  // Set only for paths longer than "X:\" that end in a separator.
  bool trailingSeparator = false;
  bool root = false;        // the path is a drive's root
};

// root_ is copied from the store, so paths built here match the store's keys.
SimFiles::SimFiles(SimKernel& kernel, FileStoreKind store)
    : kernel_(kernel), store_(NewFileStore(store)), root_(store_->Root()) {}

SimFiles::~SimFiles() = default;

// Returning false lets callers write return Fail(code).
bool SimFiles::Fail(std::uint32_t error) {
  kernel_.SetLastError(error);
  return false;
}

// The key is the call and the case-folded store path, so a failure set for one spelling hits every
// spelling of that file. The caller holds lock_.
bool SimFiles::InjectedLocked(Call call, const std::string& real, std::uint32_t* error) {
  auto found = injected_.find({call, Fold(real)});
  if (found == injected_.end()) return false;
  *error = found->second;
  return true;
}

// RealPath takes lock_ itself and lock_ is a std::mutex, which is not recursive, so the path is
// resolved before the guard. The failure stays for each matching call until ClearFailures, and
// RealPath throws for paths not on the simulated disk.
void SimFiles::FailCall(Call call, const std::wstring& path, std::uint32_t error) {
  const std::string real = RealPath(path);
  std::lock_guard<std::mutex> hold(lock_);
  injected_[{call, Fold(real)}] = error;
}

void SimFiles::ClearFailures() {
  std::lock_guard<std::mutex> hold(lock_);
  injected_.clear();
}

bool SimFiles::Succeed() {
  kernel_.SetLastError(kErrorSuccess);
  return true;
}

bool SimFiles::ResolveLocked(const std::wstring& path, Resolved* resolved) {
  // The "\\?\" prefix is skipped, and the rest is read as an ordinary drive path.
  const std::size_t skip = path.compare(0, 4, L"\\\\?\\") == 0 ? 4 : 0;
  const wchar_t* rest = path.data() + skip;
  const std::size_t size = path.size() - skip;
  // Besides the kinds in the comment below, a drive-relative path such as "C:foo" is refused,
  // because the character after the colon must be a separator.
  if (size < 2 || rest[1] != L':' || !std::iswalpha(rest[0]) || (size > 2 && !IsSeparator(rest[2]))) {
    return false;  // UNC, relative and device paths are not on the simulated disk
  }
  // The path as spelled on the store: the drive's folder, then each name in UTF-8, with "." and
  // ".." applied; starts holds where each name begins in it.
  std::string real;
  real.reserve(root_.size() + 2 + 2 * size);
  real += root_;
  real += '/';
  // The drive letter is uppercased, so "c:" and "C:" share one folder.
  real += static_cast<char>(std::towupper(rest[0]));
  const std::size_t drive = real.size();
  std::vector<std::size_t> starts;
  starts.reserve(16);
  resolved->trailingSeparator = size > 3 && IsSeparator(rest[size - 1]);
  // Each pass reads one name, from i up to the next separator. For "C:\a\b\..\c", real becomes
  // root_+"/C/a/c". Empty names and "." are dropped, and ".." never goes above the drive.
  for (std::size_t i = 2; i < size;) {
    std::size_t end = i;
    while (end < size && !IsSeparator(rest[end])) ++end;
    const std::size_t length = end - i;
    if (length == 2 && rest[i] == L'.' && rest[i + 1] == L'.') {
      if (!starts.empty()) {
        // starts.back() - 1 is the '/' before the last name, so the resize drops that separator
        // and the name.
        real.resize(starts.back() - 1);
        starts.pop_back();
      }
    } else if (length != 0 && !(length == 1 && rest[i] == L'.')) {
      real += '/';
      starts.push_back(real.size());
      AppendName(rest + i, length, &real);
    }
    i = end + 1;
  }
  // Nothing left after the drive, as in "C:\" or "C:\a\..", marks the drive's root.
  resolved->root = starts.empty();
  if (starts.empty()) {
    resolved->parent = real;
    resolved->real = std::move(real);
    return true;
  }
  // Most paths are spelled as stored: when the whole path (or all of it but its last name, for a
  // file not there yet) is there as spelled, every name on its way is too, and one look spares a
  // look (and a directory listing) per name.
  const std::size_t last = starts.back();
  if (store_->Stat(real, false).exists) {
    resolved->parent.assign(real, 0, last - 1);
    resolved->name.assign(real, last, std::string::npos);
    resolved->real = std::move(real);
    return true;
  }
  // When the parent exists as spelled, only the last name needs its stored spelling. Otherwise the
  // walk starts at the drive's folder.
  std::size_t first = 0;  // the first name still to look up
  std::string walked(real, 0, drive);
  if (starts.size() > 1) {
    std::string parent(real, 0, last - 1);
    if (store_->Stat(parent, false).exists) {
      walked = std::move(parent);
      first = starts.size() - 1;
    }
  }
  for (std::size_t i = first; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : real.size();
    std::string component(real, starts[i], end - starts[i]);
    // The last name under its folder as spelled is the whole path, looked up above.
    const bool lookedUp = i + 1 == starts.size() && i == first;
    // A folder is listed only when the spelling given is not there. With no folded match the name
    // stays as given, so a new file keeps the caller's spelling. When several stored names fold
    // alike, the first one listed wins.
    if (lookedUp || !store_->Stat(walked + "/" + component, false).exists) {
      // Find the stored spelling of the name.
      const std::string folded = Fold(component);
      for (const std::string& name : store_->List(walked)) {
        if (Fold(name) == folded) {
          component = name;
          break;
        }
      }
    }
    if (i + 1 == starts.size()) {
      resolved->parent = walked;
      resolved->name = component;
    }
    walked += '/';
    walked += component;
  }
  resolved->real = std::move(walked);
  return true;
}

// A link reports only the reparse point bit, plus the directory bit when its target is a
// directory. Other entries use the bits in attributes_, looked up under real as given, and default
// to archive. Directories keep only read-only, hidden and system from those bits. A file whose
// stored bits are empty apart from normal reports normal alone.
std::uint32_t SimFiles::AttributesLocked(const std::string& real, bool followLink, bool* exists) {
  *exists = false;
  const StoreEntry info = store_->Stat(real, followLink);
  if (!info.exists) return kInvalidFileAttributes;
  std::uint32_t attributes = 0;
  if (info.link) {
    attributes |= kFileAttributeReparsePoint;
    if (info.directory) attributes |= kFileAttributeDirectory;
    *exists = true;
    return attributes;
  }
  *exists = true;
  auto stored = attributes_.find(real);
  const std::uint32_t extra = stored != attributes_.end() ? stored->second : kFileAttributeArchive;
  if (info.directory) {
    return attributes | kFileAttributeDirectory |
           (extra & (kFileAttributeReadOnly | kFileAttributeHidden | kFileAttributeSystem));
  }
  const std::uint32_t bits = extra & ~kFileAttributeNormal;
  return attributes | (bits != 0 ? bits : kFileAttributeNormal);
}

// The last component is not followed. A missing entry reports file-not-found when its parent
// folder exists and path-not-found otherwise. A trailing separator on a non-directory gives
// invalid name.
std::uint32_t SimFiles::GetFileAttributes(const std::wstring& path) {
  std::lock_guard<std::mutex> hold(lock_);
  Resolved resolved;
  if (!ResolveLocked(path, &resolved)) {
    kernel_.SetLastError(kErrorPathNotFound);
    return kInvalidFileAttributes;
  }
  bool exists = false;
  const std::uint32_t attributes = AttributesLocked(resolved.real, false, &exists);
  if (!exists) {
    kernel_.SetLastError(IsDirectoryLocked(resolved.parent) ? kErrorFileNotFound : kErrorPathNotFound);
    return kInvalidFileAttributes;
  }
  if (resolved.trailingSeparator && (attributes & kFileAttributeDirectory) == 0) {
    kernel_.SetLastError(kErrorInvalidName);
    return kInvalidFileAttributes;
  }
  kernel_.SetLastError(kErrorSuccess);
  return attributes;
}

// GetFileAttributes takes lock_ itself, so the lock is taken only after it returns and the path is
// resolved again for the size. A link reports size 0, the size Stat gives a link node.
bool SimFiles::GetFileAttributesEx(const std::wstring& path, FileAttributeData* data) {
  const std::uint32_t attributes = GetFileAttributes(path);
  if (attributes == kInvalidFileAttributes) return false;
  std::lock_guard<std::mutex> hold(lock_);
  Resolved resolved;
  ResolveLocked(path, &resolved);
  data->attributes = attributes;
  data->size = (attributes & kFileAttributeDirectory) == 0 ? store_->Stat(resolved.real, false).size : 0;
  return Succeed();
}

// The injected failure is checked before existence. Bits outside kStoredAttributes are dropped, so
// a directory bit passed in is not kept.
bool SimFiles::SetFileAttributes(const std::wstring& path, std::uint32_t attributes) {
  std::lock_guard<std::mutex> hold(lock_);
  Resolved resolved;
  bool exists = false;
  if (!ResolveLocked(path, &resolved)) return Fail(kErrorPathNotFound);
  std::uint32_t injected = 0;
  if (InjectedLocked(Call::kSetAttributes, resolved.real, &injected)) return Fail(injected);
  AttributesLocked(resolved.real, false, &exists);
  if (!exists) return Fail(kErrorFileNotFound);
  attributes_[resolved.real] = attributes & kStoredAttributes;
  return Succeed();
}

// Each open handle on the same path that reads, writes or deletes must share every kind of access
// the new request asks for. In turn, the new share mode must allow every kind that handle uses.
// For example, a handle opened for read that shares only read refuses a new request for write.
// Paths are compared exactly.
bool SimFiles::SharingAllowsLocked(const std::string& real, std::uint32_t access, std::uint32_t share) {
  auto wantsRead = [](std::uint32_t a) { return (a & kGenericRead) != 0; };
  auto wantsWrite = [](std::uint32_t a) { return (a & kGenericWrite) != 0; };
  auto wantsDelete = [](std::uint32_t a) { return (a & kDelete) != 0; };
  auto takesPart = [&](std::uint32_t a) { return wantsRead(a) || wantsWrite(a) || wantsDelete(a); };
  // Openings for attributes only neither check nor impose sharing, as on Windows.
  if (!takesPart(access)) return true;
  for (const auto& entry : files_) {
    const OpenFile& open = entry.second;
    if (open.real != real || !takesPart(open.access)) continue;
    if ((wantsRead(access) && (open.share & kFileShareRead) == 0) ||
        (wantsWrite(access) && (open.share & kFileShareWrite) == 0) ||
        (wantsDelete(access) && (open.share & kFileShareDelete) == 0) ||
        (wantsRead(open.access) && (share & kFileShareRead) == 0) ||
        (wantsWrite(open.access) && (share & kFileShareWrite) == 0) ||
        (wantsDelete(open.access) && (share & kFileShareDelete) == 0)) {
      return false;
    }
  }
  return true;
}

// Looks only at file handles in files_. A directory is blocked from moving when any of them lies
// strictly below it.
bool SimFiles::HeldBelowLocked(const std::string& real) {
  for (const auto& entry : files_) {
    if (IsUnder(entry.second.real, real)) return true;
  }
  return false;
}

// Checks run in order: the path and its parent, the disposition, injected failures, the existence
// and link handling, then the Windows refusals. Only after all of them does it create or truncate
// the file and issue a handle. On success, the last error may still be already-exists.
Handle SimFiles::CreateFile(const std::wstring& path, std::uint32_t access, std::uint32_t share,
                            std::uint32_t disposition, std::uint32_t flagsAndAttributes) {
  std::lock_guard<std::mutex> hold(lock_);
  Resolved resolved;
  if (!ResolveLocked(path, &resolved) || !IsDirectoryLocked(resolved.parent)) {
    Fail(kErrorPathNotFound);
    return InvalidHandle();
  }
  // The dispositions are taken as the contiguous range from kCreateNew through kTruncateExisting.
  if (disposition < kCreateNew || disposition > kTruncateExisting) {
    Fail(kErrorInvalidParameter);
    return InvalidHandle();
  }
  std::uint32_t injected = 0;
  if (InjectedLocked(Call::kCreate, resolved.real, &injected)) {
    Fail(injected);
    return InvalidHandle();
  }
  const bool openLink = (flagsAndAttributes & kFileFlagOpenReparsePoint) != 0;
  bool exists = false;
  std::uint32_t attributes = AttributesLocked(resolved.real, !openLink, &exists);
  bool linkItself = false;
  std::string real = resolved.real;
  // Without the open-reparse-point flag the link is followed, and real becomes the target's
  // canonical path. Handles and sharing checks on a link and on its target then meet on one key.
  if (exists && !openLink) {
    if (store_->Stat(real, false).link) real = store_->Canonical(real);
  } else if (exists) {
    // With the flag, an existing link is opened itself. ReadFile and WriteFile refuse such a
    // handle.
    linkItself = (attributes & kFileAttributeReparsePoint) != 0;
  } else {
    // The entry is missing only through a dangling link, and this returns file-not-found rather
    // than creating the link's target.
    if (!openLink && store_->Stat(real, false).exists) {
      Fail(kErrorFileNotFound);  // a link whose target is gone
      return InvalidHandle();
    }
  }
  const bool directory = exists && (attributes & kFileAttributeDirectory) != 0;
  if (resolved.trailingSeparator && exists && !directory) {
    Fail(kErrorInvalidName);
    return InvalidHandle();
  }
  if (directory && (flagsAndAttributes & kFileFlagBackupSemantics) == 0) {
    Fail(kErrorAccessDenied);
    return InvalidHandle();
  }
  if (exists && disposition == kCreateNew) {
    Fail(kErrorFileExists);
    return InvalidHandle();
  }
  if (!exists && (disposition == kOpenExisting || disposition == kTruncateExisting)) {
    Fail(kErrorFileNotFound);
    return InvalidHandle();
  }
  // Read-only blocks only requests for write access, and only on a file that already exists.
  if (exists && (attributes & kFileAttributeReadOnly) != 0 && (access & kGenericWrite) != 0) {
    Fail(kErrorAccessDenied);
    return InvalidHandle();
  }
  if (exists && !SharingAllowsLocked(real, access, share)) {
    Fail(kErrorSharingViolation);
    return InvalidHandle();
  }
  std::uint32_t error = kErrorSuccess;
  if (!exists) {
    if (!store_->Create(real)) {
      Fail(kErrorAccessDenied);
      return InvalidHandle();
    }
    // A new file drops any attributes left under its path by an earlier entry.
    attributes_.erase(real);
  } else {
    // Only files are truncated, not directories or a link opened itself. Create empties the bytes
    // that hard links share.
    if (!directory && !linkItself && (disposition == kCreateAlways || disposition == kTruncateExisting)) {
      store_->Create(real);
    }
    // A successful open of an existing file with these dispositions sets already-exists, as
    // Windows reports it.
    if (disposition == kCreateAlways || disposition == kOpenAlways) error = kErrorAlreadyExists;
  }
  // Handle values step by 4 and are shared by file and search handles; next_ only grows here.
  const std::uintptr_t value = next_;
  next_ += 4;
  files_[value] = OpenFile{real, linkItself, directory, access, share, 0};
  kernel_.SetLastError(error);
  return reinterpret_cast<Handle>(value);
}

// Search handles are not in files_, so file calls given one fail with invalid handle.
SimFiles::OpenFile* SimFiles::FindLocked(Handle file) {
  auto it = files_.find(reinterpret_cast<std::uintptr_t>(file));
  return it == files_.end() ? nullptr : &it->second;
}

// Reads from the handle's position and advances it by the count read. At or past the end, the read
// returns 0 bytes and still succeeds.
bool SimFiles::ReadFile(Handle file, void* buffer, std::uint32_t size, std::uint32_t* read) {
  std::lock_guard<std::mutex> hold(lock_);
  OpenFile* open = FindLocked(file);
  if (open == nullptr) return Fail(kErrorInvalidHandle);
  if ((open->access & kGenericRead) == 0 || open->link) return Fail(kErrorAccessDenied);
  if (open->directory) return Fail(kErrorInvalidFunction);
  const std::uint32_t count =
      static_cast<std::uint32_t>(store_->Read(open->real, open->position, static_cast<char*>(buffer), size));
  open->position += count;
  if (read != nullptr) *read = count;
  return Succeed();
}

// The injected failure is checked after the access checks. A position past the end, set by
// SetFilePointer, leaves a gap the store fills with zero bytes.
bool SimFiles::WriteFile(Handle file, const void* data, std::uint32_t size, std::uint32_t* written) {
  std::lock_guard<std::mutex> hold(lock_);
  OpenFile* open = FindLocked(file);
  if (open == nullptr) return Fail(kErrorInvalidHandle);
  if ((open->access & kGenericWrite) == 0 || open->link || open->directory) return Fail(kErrorAccessDenied);
  std::uint32_t injected = 0;
  if (InjectedLocked(Call::kWrite, open->real, &injected)) return Fail(injected);
  if (!store_->Write(open->real, open->position, static_cast<const char*>(data), size)) {
    return Fail(kErrorAccessDenied);
  }
  open->position += size;
  if (written != nullptr) *written = size;
  return Succeed();
}

bool SimFiles::SetFilePointer(Handle file, std::int64_t distance, std::uint32_t method, std::uint64_t* newPosition) {
  std::lock_guard<std::mutex> hold(lock_);
  OpenFile* open = FindLocked(file);
  if (open == nullptr) return Fail(kErrorInvalidHandle);
  std::int64_t base = 0;
  if (method == kFileCurrent) {
    base = static_cast<std::int64_t>(open->position);
  } else if (method == kFileEnd) {
    // Directories and links opened themselves count as size 0.
    base = open->directory || open->link ? 0 : static_cast<std::int64_t>(store_->Stat(open->real, true).size);
  } else if (method != kFileBegin) {
    return Fail(kErrorInvalidParameter);
  }
  // A negative result fails and leaves the position unchanged. For a 10-byte file, kFileEnd with
  // -4 gives 6. Positions past the end are allowed.
  if (base + distance < 0) return Fail(kErrorNegativeSeek);
  open->position = static_cast<std::uint64_t>(base + distance);
  if (newPosition != nullptr) *newPosition = open->position;
  return Succeed();
}

// Stat follows links here. Directories and links opened themselves still report 0.
bool SimFiles::GetFileSize(Handle file, std::uint64_t* size) {
  std::lock_guard<std::mutex> hold(lock_);
  OpenFile* open = FindLocked(file);
  if (open == nullptr) return Fail(kErrorInvalidHandle);
  *size = open->directory || open->link ? 0 : store_->Stat(open->real, true).size;
  return Succeed();
}

// The call fails once the path no longer exists, for example after a delete. For a followed link,
// real is the target's path, so numberOfLinks counts the target's hard links.
bool SimFiles::GetFileInformationByHandle(Handle file, FileInformation* information) {
  std::lock_guard<std::mutex> hold(lock_);
  OpenFile* open = FindLocked(file);
  if (open == nullptr) return Fail(kErrorInvalidHandle);
  bool exists = false;
  const std::uint32_t attributes = AttributesLocked(open->real, !open->link, &exists);
  const StoreEntry info = store_->Stat(open->real, false);
  if (!exists || !info.exists) return Fail(kErrorFileNotFound);
  information->attributes = attributes;
  information->size = open->directory || open->link ? 0 : info.size;
  information->numberOfLinks = open->directory ? 1 : info.links;
  return Succeed();
}

// Only file handles close here, and a search handle fails with invalid handle. Searches close
// through FindClose.
bool SimFiles::CloseHandle(Handle file) {
  std::lock_guard<std::mutex> hold(lock_);
  if (files_.erase(reinterpret_cast<std::uintptr_t>(file)) == 0) return Fail(kErrorInvalidHandle);
  return Succeed();
}

// The pattern is split at the last separator. The folder part keeps that separator, so "C:\*"
// resolves its folder as the drive root. Matches are collected now, so later changes to the folder
// do not show in FindNextFile.
Handle SimFiles::FindFirstFile(const std::wstring& pattern, FindData* data) {
  std::lock_guard<std::mutex> hold(lock_);
  std::size_t cut = pattern.find_last_of(L"\\/");
  Resolved directory;
  if (cut == std::wstring::npos || !ResolveLocked(pattern.substr(0, cut + 1), &directory) ||
      !IsDirectoryLocked(directory.real)) {
    Fail(kErrorPathNotFound);
    return InvalidHandle();
  }
  const std::string wanted = EncodeUtf8(pattern.substr(cut + 1));
  Search search;
  std::vector<std::string> names;
  if (!directory.root) names = {".", ".."};
  for (const std::string& name : store_->List(directory.real)) names.push_back(name);
  for (const std::string& name : names) {
    if (!Matches(wanted, name)) continue;
    FindData found;
    bool exists = false;
    // "." and ".." both take the folder's own attributes, and ".." does not describe the parent.
    const std::string real = name == "." || name == ".." ? directory.real : directory.real + "/" + name;
    found.attributes = AttributesLocked(real, false, &exists);
    found.size = (found.attributes & kFileAttributeDirectory) == 0 ? store_->Stat(real, false).size : 0;
    found.name = DecodeUtf8(name);
    search.entries.push_back(found);
  }
  // With no match, no handle is stored and the call fails with file-not-found.
  if (search.entries.empty()) {
    Fail(kErrorFileNotFound);
    return InvalidHandle();
  }
  *data = search.entries[0];
  search.next = 1;
  const std::uintptr_t value = next_;
  next_ += 4;
  searches_[value] = search;
  kernel_.SetLastError(kErrorSuccess);
  return reinterpret_cast<Handle>(value);
}

bool SimFiles::FindNextFile(Handle handle, FindData* data) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = searches_.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == searches_.end()) return Fail(kErrorInvalidHandle);
  Search& search = it->second;
  if (search.next >= search.entries.size()) return Fail(kErrorNoMoreFiles);
  *data = search.entries[search.next++];
  return Succeed();
}

bool SimFiles::FindClose(Handle handle) {
  std::lock_guard<std::mutex> hold(lock_);
  if (searches_.erase(reinterpret_cast<std::uintptr_t>(handle)) == 0) return Fail(kErrorInvalidHandle);
  return Succeed();
}

// The parent must be a directory, and links are followed to decide that. The drive root is
// refused, and any existing entry, even a file or a link, gives already-exists. Stale attributes
// under the new path are dropped.
bool SimFiles::CreateDirectory(const std::wstring& path) {
  std::lock_guard<std::mutex> hold(lock_);
  Resolved resolved;
  if (!ResolveLocked(path, &resolved) || !IsDirectoryLocked(resolved.parent)) return Fail(kErrorPathNotFound);
  if (resolved.root) return Fail(kErrorAccessDenied);
  if (store_->Stat(resolved.real, false).exists) return Fail(kErrorAlreadyExists);
  if (!store_->MakeDirectory(resolved.real)) return Fail(kErrorAccessDenied);
  attributes_.erase(resolved.real);
  return Succeed();
}

bool SimFiles::RemoveDirectory(const std::wstring& path) {
  std::lock_guard<std::mutex> hold(lock_);
  Resolved resolved;
  if (!ResolveLocked(path, &resolved)) return Fail(kErrorPathNotFound);
  bool exists = false;
  const std::uint32_t attributes = AttributesLocked(resolved.real, false, &exists);
  if (!exists) return Fail(kErrorFileNotFound);
  if ((attributes & kFileAttributeDirectory) == 0) return Fail(kErrorDirectory);
  // An open handle on this path that does not share delete blocks the removal.
  if (!SharingAllowsLocked(resolved.real, kDelete, kFileShareRead | kFileShareWrite | kFileShareDelete)) {
    return Fail(kErrorSharingViolation);
  }
  // A link to a directory is removed as a link, and its target is left alone. A real directory
  // must be empty.
  if ((attributes & kFileAttributeReparsePoint) != 0) {
    if (!store_->Unlink(resolved.real)) return Fail(kErrorAccessDenied);
  } else if (!store_->RemoveDirectory(resolved.real)) {
    return Fail(kErrorDirNotEmpty);
  }
  attributes_.erase(resolved.real);
  return Succeed();
}

// Directories and read-only files are refused. A link is removed itself rather than its target,
// and the bytes stay for any other hard links.
bool SimFiles::DeleteFile(const std::wstring& path) {
  std::lock_guard<std::mutex> hold(lock_);
  Resolved resolved;
  if (!ResolveLocked(path, &resolved)) return Fail(kErrorPathNotFound);
  std::uint32_t injected = 0;
  if (InjectedLocked(Call::kDelete, resolved.real, &injected)) return Fail(injected);
  bool exists = false;
  const std::uint32_t attributes = AttributesLocked(resolved.real, false, &exists);
  if (!exists) return Fail(IsDirectoryLocked(resolved.parent) ? kErrorFileNotFound : kErrorPathNotFound);
  if ((attributes & (kFileAttributeDirectory | kFileAttributeReadOnly)) != 0) return Fail(kErrorAccessDenied);
  if (!SharingAllowsLocked(resolved.real, kDelete, kFileShareRead | kFileShareWrite | kFileShareDelete)) {
    return Fail(kErrorSharingViolation);
  }
  if (!store_->Unlink(resolved.real)) return Fail(kErrorAccessDenied);
  attributes_.erase(resolved.real);
  return Succeed();
}

bool SimFiles::MoveFileEx(const std::wstring& from, const std::wstring& to, std::uint32_t flags) {
  std::lock_guard<std::mutex> hold(lock_);
  Resolved source, target;
  if (!ResolveLocked(from, &source) || !ResolveLocked(to, &target)) return Fail(kErrorPathNotFound);
  std::uint32_t injected = 0;
  // An injected failure on either end fails the move.
  if (InjectedLocked(Call::kMove, source.real, &injected) || InjectedLocked(Call::kMove, target.real, &injected)) {
    return Fail(injected);
  }
  bool exists = false;
  const std::uint32_t attributes = AttributesLocked(source.real, false, &exists);
  if (!exists) return Fail(IsDirectoryLocked(source.parent) ? kErrorFileNotFound : kErrorPathNotFound);
  if (!IsDirectoryLocked(target.parent)) return Fail(kErrorPathNotFound);
  bool targetExists = false;
  const std::uint32_t targetAttributes = AttributesLocked(target.real, false, &targetExists);
  // The paths are compared case-folded, so a move onto another spelling of the same entry is not
  // refused as existing.
  const bool sameFile = Fold(source.real) == Fold(target.real);
  if (targetExists && !sameFile) {
    if ((flags & kMoveFileReplaceExisting) == 0) return Fail(kErrorAlreadyExists);
    if ((targetAttributes & (kFileAttributeDirectory | kFileAttributeReadOnly)) != 0) return Fail(kErrorAccessDenied);
    if (!SharingAllowsLocked(target.real, kDelete, kFileShareRead | kFileShareWrite | kFileShareDelete)) {
      return Fail(kErrorSharingViolation);
    }
  }
  if (!SharingAllowsLocked(source.real, kDelete, kFileShareRead | kFileShareWrite | kFileShareDelete)) {
    return Fail(kErrorSharingViolation);
  }
  // A directory with an open file handle anywhere below it cannot move.
  if ((attributes & kFileAttributeDirectory) != 0 && HeldBelowLocked(source.real)) return Fail(kErrorAccessDenied);
  const std::string destination = target.parent + "/" + target.name;
  if (!store_->Rename(source.real, destination)) return Fail(kErrorAccessDenied);
  // The file moved in keeps its own attributes, not those of the file it replaced.
  attributes_.erase(destination);
  // The stored attributes follow the moved entry to its new path.
  auto stored = attributes_.find(source.real);
  if (stored != attributes_.end()) {
    const std::uint32_t value = stored->second;
    attributes_.erase(stored);
    attributes_[destination] = value;
  }
  return Succeed();
}

// RealPath takes lock_ itself, so it runs before the guard. The parent folders are made, the file
// is created or emptied, and then the bytes are written.
void SimFiles::PutFile(const std::wstring& path, const std::string& bytes) {
  const std::string real = RealPath(path);
  std::lock_guard<std::mutex> hold(lock_);
  store_->MakeDirectories(real.substr(0, real.rfind('/')));
  store_->Create(real);
  store_->Write(real, 0, bytes.data(), bytes.size());
}

void SimFiles::MakeDirectories(const std::wstring& path) {
  const std::string real = RealPath(path);
  std::lock_guard<std::mutex> hold(lock_);
  store_->MakeDirectories(real);
}

// The buffer is sized from Stat, then trimmed to what Read returned. Links are followed, and a
// missing file gives an empty string.
std::string SimFiles::FileBytes(const std::wstring& path) {
  const std::string real = RealPath(path);
  std::lock_guard<std::mutex> hold(lock_);
  std::string bytes(static_cast<std::size_t>(store_->Stat(real, true).size), '\0');
  bytes.resize(static_cast<std::size_t>(store_->Read(real, 0, &bytes[0], bytes.size())));
  return bytes;
}

// The last component is not followed, so a dangling link counts as existing.
bool SimFiles::Exists(const std::wstring& path) {
  const std::string real = RealPath(path);
  std::lock_guard<std::mutex> hold(lock_);
  return store_->Stat(real, false).exists;
}

// The target is turned into a store path now, so the link holds the target's full path in the
// store.
void SimFiles::CreateSymbolicLink(const std::wstring& link, const std::wstring& target) {
  const std::string real = RealPath(link);
  const std::string targetReal = RealPath(target);
  std::lock_guard<std::mutex> hold(lock_);
  store_->CreateSymbolicLink(targetReal, real);
}

void SimFiles::CreateHardLink(const std::wstring& link, const std::wstring& existing) {
  const std::string real = RealPath(link);
  const std::string existingReal = RealPath(existing);
  std::lock_guard<std::mutex> hold(lock_);
  store_->CreateHardLink(existingReal, real);
}

// Each returned path starts with root as the caller spelled it, plus a separator. Names follow in
// stored spelling with backslashes, a directory ends in '\', and the list is sorted as wide
// strings. Only the store call runs under lock_.
std::vector<std::wstring> SimFiles::ListTree(const std::wstring& root) {
  const std::string base = RealPath(root);
  std::vector<std::pair<std::string, bool>> entries;
  {
    std::lock_guard<std::mutex> hold(lock_);
    entries = store_->ListTree(base);
  }
  std::vector<std::wstring> paths;
  std::wstring prefix = root;
  if (!prefix.empty() && !IsSeparator(prefix.back())) prefix += L'\\';
  for (const auto& entry : entries) {
    std::wstring relative = DecodeUtf8(entry.first);
    for (wchar_t& c : relative) {
      if (c == L'/') c = L'\\';
    }
    paths.push_back(prefix + relative + (entry.second ? L"\\" : L""));
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Links are followed, so a link to a folder passes as a folder.
bool SimFiles::IsDirectoryLocked(const std::string& real) {
  const StoreEntry entry = store_->Stat(real, true);
  return entry.exists && entry.directory;
}

// Counts open file handles and open searches together.
std::size_t SimFiles::OpenHandleCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return files_.size() + searches_.size();
}

// Takes lock_, so a caller already holding it must call ResolveLocked instead. A path not on the
// simulated disk throws std::invalid_argument.
std::string SimFiles::RealPath(const std::wstring& path) {
  std::lock_guard<std::mutex> hold(lock_);
  Resolved resolved;
  if (!ResolveLocked(path, &resolved)) throw std::invalid_argument("not a path of the simulated disk");
  return resolved.real;
}

}  // namespace sim
}  // namespace os

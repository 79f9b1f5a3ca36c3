// The simulated machine's files and directories, kept by a store (sim_file_store.h): a sandbox
// directory on the real disk or memory, one subdirectory per drive ("C:\" is <root>/C). Names are case-insensitive and case-preserving
// as on Windows; symbolic links of the sandbox are reparse points, hard links count as links;
// sharing modes are enforced among the handles the machine hands out.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "os/files.h"
#include "os/sim/sim_file_store.h"

namespace os {
namespace sim {

class SimKernel;

class SimFiles final : public Files {
 public:
  explicit SimFiles(SimKernel& kernel, FileStoreKind store = FileStoreKind::kDisk);
  ~SimFiles() override;  // removes the sandbox
  SimFiles(const SimFiles&) = delete;
  SimFiles& operator=(const SimFiles&) = delete;

  std::uint32_t GetFileAttributes(const std::wstring& path) override;
  bool GetFileAttributesEx(const std::wstring& path, FileAttributeData* data) override;
  bool SetFileAttributes(const std::wstring& path, std::uint32_t attributes) override;
  Handle CreateFile(const std::wstring& path, std::uint32_t access, std::uint32_t share, std::uint32_t disposition,
                    std::uint32_t flagsAndAttributes) override;
  bool ReadFile(Handle file, void* buffer, std::uint32_t size, std::uint32_t* read) override;
  bool WriteFile(Handle file, const void* data, std::uint32_t size, std::uint32_t* written) override;
  bool SetFilePointer(Handle file, std::int64_t distance, std::uint32_t method, std::uint64_t* newPosition) override;
  bool GetFileSize(Handle file, std::uint64_t* size) override;
  bool GetFileInformationByHandle(Handle file, FileInformation* information) override;
  bool CloseHandle(Handle file) override;
  Handle FindFirstFile(const std::wstring& pattern, FindData* data) override;
  bool FindNextFile(Handle search, FindData* data) override;
  bool FindClose(Handle search) override;
  bool CreateDirectory(const std::wstring& path) override;
  bool RemoveDirectory(const std::wstring& path) override;
  bool DeleteFile(const std::wstring& path) override;
  bool MoveFileEx(const std::wstring& from, const std::wstring& to, std::uint32_t flags) override;

  enum class Call { kCreate, kWrite, kSetAttributes, kMove, kDelete };
  // Every later call of this kind on path fails with error and changes nothing: opening or
  // creating it, writing through a handle opened on it, setting its attributes, moving it away
  // or over it, deleting it.
  void FailCall(Call call, const std::wstring& path, std::uint32_t error);
  void ClearFailures();

  // Set-up and inspection by Windows path.
  void PutFile(const std::wstring& path, const std::string& bytes);  // creates missing parents
  void MakeDirectories(const std::wstring& path);
  std::string FileBytes(const std::wstring& path);
  bool Exists(const std::wstring& path);
  // A symbolic link (reparse point) at link pointing to target, both Windows paths.
  void CreateSymbolicLink(const std::wstring& link, const std::wstring& target);
  void CreateHardLink(const std::wstring& link, const std::wstring& existing);
  // Every Windows path under root, directories with a trailing "\", in sorted order.
  std::vector<std::wstring> ListTree(const std::wstring& root);
  std::size_t OpenHandleCount();
  // The store's path of a Windows path.
  std::string RealPath(const std::wstring& path);

 private:
  struct Resolved;
  struct OpenFile {
    std::string real;
    bool link = false;
    bool directory = false;
    std::uint32_t access = 0;
    std::uint32_t share = 0;
    std::uint64_t position = 0;
  };
  struct Search {
    std::vector<FindData> entries;
    std::size_t next = 0;
  };

  bool ResolveLocked(const std::wstring& path, Resolved* resolved);
  std::uint32_t AttributesLocked(const std::string& real, bool followLink, bool* exists);
  bool SharingAllowsLocked(const std::string& real, std::uint32_t access, std::uint32_t share);
  bool HeldBelowLocked(const std::string& real);
  bool IsDirectoryLocked(const std::string& real);
  bool Fail(std::uint32_t error);
  // The error injected for call on the file at real, if any.
  bool InjectedLocked(Call call, const std::string& real, std::uint32_t* error);
  bool Succeed();
  OpenFile* FindLocked(Handle file);

  SimKernel& kernel_;
  std::unique_ptr<SimFileStore> store_;
  std::string root_;
  std::mutex lock_;
  std::map<std::string, std::uint32_t> attributes_;  // stored attributes by real path
  std::map<std::uintptr_t, OpenFile> files_;
  std::map<std::uintptr_t, Search> searches_;
  std::map<std::pair<Call, std::string>, std::uint32_t> injected_;  // by call and folded real path
  std::uintptr_t next_ = 0x7000;
};

}  // namespace sim
}  // namespace os

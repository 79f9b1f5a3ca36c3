// Where the simulated machine keeps its files: a sandbox directory on the real disk, or memory.
// The store is a POSIX-like tree of real paths (case-sensitive, "/"-separated, under Root());
// SimFiles lays Windows' rules (drive letters, case-insensitive names, attributes, sharing,
// errors) over it, so both stores give the same answers to every Windows call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace os {
namespace sim {

enum class FileStoreKind { kDisk, kMemory };

struct StoreEntry {
  bool exists = false;
  bool link = false;       // a symbolic link itself (only when it was not followed)
  bool directory = false;  // for a link itself: whether its target is a directory
  std::uint64_t size = 0;  // files only
  std::uint32_t links = 0; // hard links of a file; 1 for a directory or a link itself
};

class SimFileStore {
 public:
  virtual ~SimFileStore() = default;
  // The top of the tree; "<Root>/C" is drive C, made by the store.
  virtual const std::string& Root() const = 0;
  // Links before the last component are always followed, the last one only with followLink.
  virtual StoreEntry Stat(const std::string& path, bool followLink) = 0;
  // Names in a directory (links followed), in no particular order; empty when it is none.
  virtual std::vector<std::string> List(const std::string& directory) = 0;
  // The path with every link resolved; the path itself when it cannot be.
  virtual std::string Canonical(const std::string& path) = 0;
  // Bytes of a file from offset; returns how many were read.
  virtual std::uint64_t Read(const std::string& path, std::uint64_t offset, char* buffer, std::uint64_t size) = 0;
  // Writes at offset, filling a gap after the end with zeros. False when it is not a file.
  virtual bool Write(const std::string& path, std::uint64_t offset, const char* data, std::uint64_t size) = 0;
  // An empty file: created, or an existing one emptied.
  virtual bool Create(const std::string& path) = 0;
  virtual bool MakeDirectory(const std::string& path) = 0;
  // Every missing level.
  virtual void MakeDirectories(const std::string& path) = 0;
  // An empty directory.
  virtual bool RemoveDirectory(const std::string& path) = 0;
  // A file or a link itself.
  virtual bool Unlink(const std::string& path) = 0;
  // Replaces a file at to; a directory moves with everything in it.
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  virtual void CreateSymbolicLink(const std::string& target, const std::string& link) = 0;
  virtual void CreateHardLink(const std::string& existing, const std::string& link) = 0;
  // Everything below root, without following links: paths relative to root with "/", and
  // whether each is a directory (a link to one is not).
  virtual std::vector<std::pair<std::string, bool>> ListTree(const std::string& root) = 0;
};

std::unique_ptr<SimFileStore> NewFileStore(FileStoreKind kind);

}  // namespace sim
}  // namespace os

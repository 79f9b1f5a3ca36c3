// The simulated machine's files in a sandbox directory on the real disk, removed with the store.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "os/sim/sim_file_store.h"

namespace os {
namespace sim {
namespace fs = std::filesystem;

// Declared here so NewFileStore can hand out the memory store.
std::unique_ptr<SimFileStore> NewMemoryFileStore();

namespace {

class DiskFileStore final : public SimFileStore {
 public:
  DiskFileStore() {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the XXXXXX in place, so it needs a writable NUL-terminated copy; an empty
    // TMPDIR falls back to /tmp.
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/linkmend-sim-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("cannot create the simulated disk");
    root_ = buffer.data();
    // Drive C exists from the start, as Root() promises.
    fs::create_directories(root_ + "/C");
  }
  ~DiskFileStore() override {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  const std::string& Root() const override { return root_; }

  StoreEntry Stat(const std::string& path, bool followLink) override {
    StoreEntry entry;
    struct stat info;
    // lstat looks at a link itself; stat below only learns what it points to.
    if (::lstat(path.c_str(), &info) != 0) return entry;
    if (S_ISLNK(info.st_mode)) {
      struct stat target;
      const bool resolves = ::stat(path.c_str(), &target) == 0;
      if (followLink) {
        // A dangling link that is followed reads as missing.
        if (!resolves) return entry;
        info = target;
      } else {
        entry.exists = true;
        entry.link = true;
        entry.directory = resolves && S_ISDIR(target.st_mode);
        entry.links = 1;
        return entry;
      }
    }
    entry.exists = true;
    entry.directory = S_ISDIR(info.st_mode);
    entry.size = entry.directory ? 0 : static_cast<std::uint64_t>(info.st_size);
    // Directories report size 0 and one link, whatever the file system says.
    entry.links = entry.directory ? 1 : static_cast<std::uint32_t>(info.st_nlink);
    return entry;
  }

  std::vector<std::string> List(const std::string& directory) override {
    std::vector<std::string> names;
    // When opendir fails, as for a file or a missing path, the list is empty.
    if (DIR* dir = ::opendir(directory.c_str())) {
      while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      ::closedir(dir);
    }
    return names;
  }

  std::string Canonical(const std::string& path) override {
    std::error_code error;
    const fs::path canonical = fs::canonical(path, error);
    // fs::canonical needs the path to exist, so a missing one comes back as given.
    return error ? path : canonical.string();
  }

  std::uint64_t Read(const std::string& path, std::uint64_t offset, char* buffer, std::uint64_t size) override {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    // A read running past the end returns only the bytes that were there.
    in.read(buffer, static_cast<std::streamsize>(size));
    return static_cast<std::uint64_t>(in.gcount());
  }

  bool Write(const std::string& path, std::uint64_t offset, const char* data, std::uint64_t size) override {
    // Opening with in and out does not create a file, so a missing path makes the stream fail and
    // Write return false.
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(0, std::ios::end);
    const std::uint64_t length = static_cast<std::uint64_t>(out.tellp());
    // For example, a 10-byte file written at offset 14 first gets 4 zero bytes appended.
    if (offset > length) out << std::string(offset - length, '\0');
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(data, static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
  }

  bool Create(const std::string& path) override {
    // trunc empties an existing file.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(file);
  }

  // Fails when the directory exists or its parent does not.
  bool MakeDirectory(const std::string& path) override { return ::mkdir(path.c_str(), 0755) == 0; }

  void MakeDirectories(const std::string& path) override { fs::create_directories(path); }

  bool RemoveDirectory(const std::string& path) override { return ::rmdir(path.c_str()) == 0; }

  bool Unlink(const std::string& path) override { return ::unlink(path.c_str()) == 0; }

  bool Rename(const std::string& from, const std::string& to) override {
    // std::rename replaces an existing file at to, as the interface requires.
    return std::rename(from.c_str(), to.c_str()) == 0;
  }

  void CreateSymbolicLink(const std::string& target, const std::string& link) override {
    // The link's parent directories are made first; both link calls throw on failure since no
    // error code is passed.
    fs::create_directories(fs::path(link).parent_path());
    fs::create_symlink(target, link);
  }

  void CreateHardLink(const std::string& existing, const std::string& link) override {
    fs::create_hard_link(existing, link);
  }

  std::vector<std::pair<std::string, bool>> ListTree(const std::string& root) override {
    std::vector<std::pair<std::string, bool>> entries;
    std::error_code error;
    if (!fs::is_directory(root, error)) return entries;
    // The iterator does not descend into linked directories, and a link to a directory is reported
    // as not a directory.
    for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
      entries.emplace_back(entry.path().lexically_relative(root).string(),
                           entry.is_directory() && !entry.is_symlink());
    }
    return entries;
  }

 private:
  std::string root_;
};

}  // namespace

std::unique_ptr<SimFileStore> NewFileStore(FileStoreKind kind) {
  // Any kind other than kMemory gets the disk store.
  if (kind == FileStoreKind::kMemory) return NewMemoryFileStore();
  return std::make_unique<DiskFileStore>();
}

}  // namespace sim
}  // namespace os

// The simulated machine's files in memory: no system call per file operation, so runs that go
// through the files many thousand times a second (fuzzing) are not bound by the real disk.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>

#include "os/sim/sim_file_store.h"

namespace os {
namespace sim {
namespace {

// As the kernel bounds the links followed while resolving one path.
constexpr int kMaxLinkDepth = 40;

// Keeps every entry in one ordered map keyed by its full resolved path. All keys that begin with a
// directory's path plus '/' therefore form one contiguous run, and listing, emptiness checks and
// moves are all range scans from lower_bound. A file's bytes live in a shared_ptr, so hard links
// are separate nodes holding the same string. Paths handed in are resolved against symbolic links
// first, with a shortcut when the store holds none.
class MemoryFileStore final : public SimFileStore {
 public:
  // Only drive C's folder exists at the start. root_ itself is never a node and is answered by the
  // special cases in Stat and IsDirectory.
  MemoryFileStore() { nodes_[root_ + "/C"] = Node{Node::kDirectory, nullptr, std::string()}; }

  const std::string& Root() const override { return root_; }

  // A link node is reported only when followLink is false, because Resolve with followLast
  // replaces a link by its target. For a file, links is the use count of the shared bytes, so a
  // file with one hard link added reports 2 through either path.
  StoreEntry Stat(const std::string& path, bool followLink) override {
    StoreEntry entry;
    std::string scratch;
    const std::string* resolved = Look(path, followLink, &scratch);
    // Null means the path lies outside the store or runs into a loop of links, so the default
    // entry has exists false.
    if (resolved == nullptr) return entry;
    if (*resolved == root_) {
      entry.exists = entry.directory = true;
      entry.links = 1;
      return entry;
    }
    auto found = nodes_.find(*resolved);
    if (found == nodes_.end()) return entry;
    const Node& node = found->second;
    entry.exists = true;
    if (node.kind == Node::kLink) {
      entry.link = true;
      // Recursing on the target follows a chain of links. A dangling link still exists here but is
      // not a directory, and it keeps the default size of 0.
      entry.directory = Stat(node.target, true).directory;
      entry.links = 1;
      return entry;
    }
    entry.directory = node.kind == Node::kDirectory;
    entry.size = entry.directory ? 0 : node.data->size();
    entry.links = entry.directory ? 1 : static_cast<std::uint32_t>(node.data.use_count());
    return entry;
  }

  // Walks the run of keys that begin with the directory plus '/' and keeps those with no further
  // '/'. For root_+"/C" holding ".../a" and ".../a/b", only "a" comes back, in the map's byte
  // order.
  std::vector<std::string> List(const std::string& directory) override {
    std::vector<std::string> names;
    std::string resolved;
    if (!Resolve(directory, true, &resolved) || !IsDirectory(resolved)) return names;
    const std::string prefix = resolved + "/";
    for (auto it = nodes_.lower_bound(prefix); it != nodes_.end() && StartsWith(it->first, prefix); ++it) {
      const std::string rest = it->first.substr(prefix.size());
      if (rest.find('/') == std::string::npos) names.push_back(rest);
    }
    return names;
  }

  // Returns the fully resolved path, or the input unchanged when it cannot be resolved.
  std::string Canonical(const std::string& path) override {
    std::string resolved;
    return Resolve(path, true, &resolved) ? resolved : path;
  }

  // Links are followed to the file. Returns the number of bytes copied, which is 0 for a missing
  // file or an offset at or past the end. For a 10-byte file at offset 8 with size 5, the result
  // is 2.
  std::uint64_t Read(const std::string& path, std::uint64_t offset, char* buffer, std::uint64_t size) override {
    Node* node = FindFile(path);
    if (node == nullptr || offset >= node->data->size()) return 0;
    const std::uint64_t count = std::min<std::uint64_t>(size, node->data->size() - offset);
    node->data->copy(buffer, static_cast<std::size_t>(count), static_cast<std::size_t>(offset));
    return count;
  }

  // The bytes are shared, so a write shows through every hard link. Writing past the end pads the
  // gap with zero bytes: a 4-byte file written at offset 6 with size 2 grows to 8 bytes, and bytes
  // 4 and 5 are zero.
  bool Write(const std::string& path, std::uint64_t offset, const char* data, std::uint64_t size) override {
    Node* node = FindFile(path);
    if (node == nullptr) return false;
    std::string& bytes = *node->data;
    if (bytes.size() < offset + size) bytes.resize(static_cast<std::size_t>(offset + size), '\0');
    bytes.replace(static_cast<std::size_t>(offset), static_cast<std::size_t>(size), data,
                  static_cast<std::size_t>(size));
    return true;
  }

  // The last component is followed, so a dangling link creates its target instead. An existing
  // file is emptied in place, which every hard link sees. The call fails on a directory or when
  // the parent is not a directory.
  bool Create(const std::string& path) override {
    std::string resolved;
    if (!Resolve(path, true, &resolved)) return false;
    auto found = nodes_.find(resolved);
    if (found != nodes_.end()) {
      if (found->second.kind != Node::kFile) return false;
      found->second.data->clear();
      return true;
    }
    if (!IsDirectory(Parent(resolved))) return false;
    nodes_[resolved] = Node{Node::kFile, std::make_shared<std::string>(), std::string()};
    return true;
  }

  // The last component is not followed. A link at the path therefore counts as an existing entry
  // and makes this fail, as do root_ and a missing parent.
  bool MakeDirectory(const std::string& path) override {
    std::string resolved;
    if (!Resolve(path, false, &resolved) || resolved == root_ || nodes_.count(resolved) != 0 ||
        !IsDirectory(Parent(resolved))) {
      return false;
    }
    nodes_[resolved] = Node{Node::kDirectory, nullptr, std::string()};
    return true;
  }

  // The first prefix is root_ plus '/', which resolves to the root and is refused. Each later
  // prefix ends at the next '/', so for root_+"/C/a/b" the calls go to root_+"/C", then
  // root_+"/C/a", then the whole path. Failures for entries already there are ignored.
  void MakeDirectories(const std::string& path) override {
    for (std::size_t at = root_.size() + 1; at != std::string::npos; at = path.find('/', at + 1)) {
      MakeDirectory(path.substr(0, at));
    }
    MakeDirectory(path);
  }

  // The last component is not followed, so only a real, empty directory is removed. A link to a
  // directory fails here.
  bool RemoveDirectory(const std::string& path) override {
    std::string resolved;
    if (!Resolve(path, false, &resolved)) return false;
    auto found = nodes_.find(resolved);
    if (found == nodes_.end() || found->second.kind != Node::kDirectory || HasChildren(resolved)) return false;
    nodes_.erase(found);
    return true;
  }

  // Removes a file or a link itself, never a directory. Removing one hard link leaves the bytes
  // alive for the others.
  bool Unlink(const std::string& path) override {
    std::string resolved;
    if (!Resolve(path, false, &resolved)) return false;
    auto found = nodes_.find(resolved);
    if (found == nodes_.end() || found->second.kind == Node::kDirectory) return false;
    // Keeping links_ exact decides whether ResolvesToItself may skip Resolve.
    if (found->second.kind == Node::kLink) --links_;
    nodes_.erase(found);
    return true;
  }

  // Neither end's last component is followed, so a link moves as a link. An existing target is
  // replaced only when it is the same kind (directory or not) and, if a directory, is empty.
  // Renaming an entry to itself succeeds without a change.
  bool Rename(const std::string& from, const std::string& to) override {
    std::string source, target;
    if (!Resolve(from, false, &source) || !Resolve(to, false, &target)) return false;
    auto found = nodes_.find(source);
    if (found == nodes_.end() || !IsDirectory(Parent(target))) return false;
    if (source == target) return true;
    const bool directory = found->second.kind == Node::kDirectory;
    if (directory && StartsWith(target, source + "/")) return false;  // into itself
    auto existing = nodes_.find(target);
    if (existing != nodes_.end()) {
      const bool targetDirectory = existing->second.kind == Node::kDirectory;
      if (directory != targetDirectory || (targetDirectory && HasChildren(target))) return false;
      if (existing->second.kind == Node::kLink) --links_;
      nodes_.erase(existing);
    }
    // The node is copied before the erase, because the erase invalidates found.
    Node moved = found->second;
    nodes_.erase(found);
    // A moved directory re-keys all its descendants. Moving root_+"/C/a" to root_+"/C/b" turns
    // root_+"/C/a/x/y" into root_+"/C/b/x/y". The entries are collected and erased first, then
    // inserted under the new prefix.
    if (directory) {
      const std::string prefix = source + "/";
      std::vector<std::pair<std::string, Node>> below;
      for (auto it = nodes_.lower_bound(prefix); it != nodes_.end() && StartsWith(it->first, prefix);) {
        below.emplace_back(target + "/" + it->first.substr(prefix.size()), it->second);
        it = nodes_.erase(it);
      }
      for (auto& entry : below) nodes_[entry.first] = entry.second;
    }
    nodes_[target] = moved;
    return true;
  }

  // The target is stored as given and resolved only when the link is walked. The link's parent
  // folders are made first. An entry already at the link path is left as it is, and nothing is
  // reported.
  void CreateSymbolicLink(const std::string& target, const std::string& link) override {
    MakeDirectories(Parent(link));
    std::string resolved;
    if (Resolve(link, false, &resolved) && nodes_.count(resolved) == 0) {
      nodes_[resolved] = Node{Node::kLink, nullptr, target};
      ++links_;
    }
  }

  // The new node shares the existing file's bytes, so a write through either path shows in both
  // and Stat's link count rises. FindFile follows links, so only a file can gain a hard link.
  void CreateHardLink(const std::string& existing, const std::string& link) override {
    Node* node = FindFile(existing);
    std::string resolved;
    if (node != nullptr && Resolve(link, false, &resolved) && nodes_.count(resolved) == 0) {
      nodes_[resolved] = Node{Node::kFile, node->data, std::string()};
    }
  }

  // Returns every descendant's path relative to root, with a flag set only for real directories;
  // links are reported as not directories. Entries come in the map's byte order.
  std::vector<std::pair<std::string, bool>> ListTree(const std::string& root) override {
    std::vector<std::pair<std::string, bool>> entries;
    std::string resolved;
    if (!Resolve(root, true, &resolved) || !IsDirectory(resolved)) return entries;
    const std::string prefix = resolved + "/";
    for (auto it = nodes_.lower_bound(prefix); it != nodes_.end() && StartsWith(it->first, prefix); ++it) {
      entries.emplace_back(it->first.substr(prefix.size()), it->second.kind == Node::kDirectory);
    }
    return entries;
  }

 private:
  // kind selects the field in use. data is set for files and is null for directories and links;
  // target is set for links only.
  struct Node {
    enum Kind { kFile, kDirectory, kLink } kind;
    std::shared_ptr<std::string> data;  // a file's bytes, shared by its hard links
    std::string target;                 // a link's target path
  };

  // Paths are compared and searched character by character, without memcmp or memchr: under a
  // fuzzer every call of those is intercepted and recorded, and path lookups make most of them.
  static bool StartsWith(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      if (text[i] != prefix[i]) return false;
    }
    return true;
  }

  // Byte order, as std::string's own; eight bytes at a time, as the paths of a store share long
  // beginnings.
  struct PathLess {
    // Loads eight bytes and, on little-endian machines, swaps them so the first byte is the most
    // significant. Comparing two such words as integers then gives the same order as comparing
    // their bytes one by one, unsigned.
    static std::uint64_t Word(const char* bytes) {
      std::uint64_t word;
      std::memcpy(&word, bytes, sizeof word);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      word = __builtin_bswap64(word);
#endif
      return word;
    }
    // Compares whole words over the common length, then the remaining bytes, and a proper prefix
    // sorts first. For example, "ab" is less than "abc": the bytes match and left is shorter.
    // Lexicographic order keeps every key that starts with "d/" contiguous.
    bool operator()(const std::string& left, const std::string& right) const {
      const std::size_t common = left.size() < right.size() ? left.size() : right.size();
      std::size_t i = 0;
      for (; i + 8 <= common; i += 8) {
        const std::uint64_t l = Word(left.data() + i);
        const std::uint64_t r = Word(right.data() + i);
        if (l != r) return l < r;
      }
      for (; i < common; ++i) {
        const auto l = static_cast<unsigned char>(left[i]);
        const auto r = static_cast<unsigned char>(right[i]);
        if (l != r) return l < r;
      }
      return left.size() < right.size();
    }
  };

  // Returns the text before the last '/', or an empty string when there is none. For root_+"/C" it
  // gives root_.
  static std::string Parent(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
  }

  // Expects an already resolved path. A link node never counts as a directory here, while root_
  // does even though it is not a node.
  bool IsDirectory(const std::string& resolved) {
    if (resolved == root_) return true;
    auto found = nodes_.find(resolved);
    return found != nodes_.end() && found->second.kind == Node::kDirectory;
  }

  // Every descendant begins with resolved plus '/', and lower_bound lands on the first such key if
  // one exists. Checking that single key is therefore enough.
  bool HasChildren(const std::string& resolved) {
    auto next = nodes_.lower_bound(resolved + "/");
    return next != nodes_.end() && StartsWith(next->first, resolved + "/");
  }

  // Links are followed all the way. Returns null for an unresolvable path, a missing entry or a
  // directory.
  Node* FindFile(const std::string& path) {
    std::string scratch;
    const std::string* resolved = Look(path, true, &scratch);
    if (resolved == nullptr) return nullptr;
    auto found = nodes_.find(*resolved);
    return found != nodes_.end() && found->second.kind == Node::kFile ? &found->second : nullptr;
  }

  // The resolved path without a copy where none is needed: path itself when it resolves to
  // itself, else Resolve's answer in scratch; null where Resolve fails.
  const std::string* Look(const std::string& path, bool followLast, std::string* scratch) {
    // Returning the caller's own string skips the copy into scratch. The pointer stays valid only
    // as long as both path and scratch live.
    if (ResolvesToItself(path)) return &path;
    return Resolve(path, followLast, scratch) ? scratch : nullptr;
  }

  // Without links, a path in the store without "." or ".." components and without empty ones is
  // itself.
  bool ResolvesToItself(const std::string& path) const {
    // The shortcut needs no links anywhere in the store, a path that is root_ or continues with
    // '/' after it, and IsPlain. For example, root_+"/C/a" qualifies, but root_+"/C/./a" goes
    // through Resolve.
    return links_ == 0 && StartsWith(path, root_) && (path.size() == root_.size() || path[root_.size()] == '/') &&
           IsPlain(path);
  }

  // The path with the links on its way resolved (and the last one with followLast); "." and ".."
  // as the kernel takes them. False for a path outside the store or a loop of links.
  bool Resolve(const std::string& path, bool followLast, std::string* resolved, int depth = 0) {
    if (ResolvesToItself(path)) {
      *resolved = path;
      return true;
    }
    // Each followed link adds one to depth, so a link that points at itself fails at depth 41
    // instead of recursing without end.
    if (depth > kMaxLinkDepth || !StartsWith(path, root_)) return false;
    // Rejects paths that only begin with root_'s characters, such as root_ followed directly by
    // 'x'.
    if (path.size() != root_.size() && path[root_.size()] != '/') return false;
    std::string current = root_;
    std::size_t at = root_.size();
    // at is the index of the '/' before the next part. Each pass takes the text up to the
    // following '/'.
    while (at < path.size()) {
      const std::size_t next = path.find('/', at + 1);
      const std::string part = path.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
      at = next == std::string::npos ? path.size() : next;
      // Empty parts, from "//" or a trailing '/', and "." leave current unchanged.
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        // ".." never climbs above root_.
        if (current != root_) current = Parent(current);
        continue;
      }
      const std::string candidate = current + "/" + part;
      auto found = nodes_.find(candidate);
      const bool last = at >= path.size();
      // A link is replaced by its target's own resolution, which becomes the base for the rest of
      // the path. With root_+"/C/l" linking to root_+"/C/d", root_+"/C/l/f" resolves to
      // root_+"/C/d/f". Names that don't exist are still appended, so the path of a file not yet
      // created resolves.
      if (found != nodes_.end() && found->second.kind == Node::kLink && (!last || followLast)) {
        if (!Resolve(found->second.target, true, &current, depth + 1)) return false;
      } else {
        current = candidate;
      }
    }
    *resolved = current;
    return true;
  }

  static bool IsPlain(const std::string& path) {
    // Callers test StartsWith(path, root_) first, so path is never empty here. A trailing '/'
    // makes the path not plain.
    if (path.back() == '/') return false;
    std::size_t start = 0;  // of the current component, after its '/'
    for (std::size_t i = 0; i <= path.size(); ++i) {
      if (i < path.size() && path[i] != '/') continue;
      // The '/' at index 0 opens the first component and closes none.
      if (i > 0) {
        const std::size_t length = i - start;
        if (length == 0) return false;  // "//"
        // Names that merely begin with dots, such as ".a" or "...", stay plain.
        if (path[start] == '.' && (length == 1 || (length == 2 && path[start + 1] == '.'))) return false;
      }
      start = i + 1;
    }
    return true;
  }

  // Every key starts with this prefix, and Root() hands it to callers that build paths on it.
  const std::string root_ = "/linkmend-sim-memory";
  std::map<std::string, Node, PathLess> nodes_;
  // While this is nonzero, every lookup goes through Resolve.
  std::size_t links_ = 0;  // symbolic links in the store
};

}  // namespace

// Each call returns a new, separate store that holds only drive C's folder.
std::unique_ptr<SimFileStore> NewMemoryFileStore() { return std::make_unique<MemoryFileStore>(); }

}  // namespace sim
}  // namespace os

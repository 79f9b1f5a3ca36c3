// Files and directories behave as the Windows kernel documents them, on both backends. Every test
// works in a folder of its own at the root of drive C and removes it afterwards.
#include <algorithm>
#include <string>
#include <vector>

#include "contract/contract_machine.h"
#include "os/unique_handle.h"

namespace contract {
namespace {

// Gives each test a private folder plus helpers that write, read, list and remove. The helpers use
// the same os::Files calls under test, so they behave identically on both backends.
class FilesContractTest : public ContractTest {
 protected:
  FilesContractTest() {
    // Keyed by process id so concurrent runs in different processes never share a folder; process
    // 1234 works in C:\linkmend-contract-1234.
    dir_ = L"C:\\linkmend-contract-" + std::to_wstring(machine().process().GetCurrentProcessId());
    // Clears what a crashed earlier run with the same id left behind; otherwise CreateDirectory
    // would fail with already-exists.
    RemoveTree(dir_);
    EXPECT_TRUE(files().CreateDirectory(dir_));
  }
  // Failures here are ignored; a folder that is already gone lists as empty and removes nothing.
  ~FilesContractTest() override { RemoveTree(dir_); }

  os::Files& files() { return machine().files(); }
  std::wstring Path(const std::wstring& name) { return dir_ + L"\\" + name; }

  void Write(const std::wstring& path, const std::string& bytes) {
    // kCreateAlways creates or truncates. Share mode 0 excludes every other opening while the
    // handle lives, and the handle closes at the end of the helper.
    os::UniqueFileHandle file(files().CreateFile(path, os::kGenericWrite, 0, os::kCreateAlways, os::kFileAttributeNormal));
    // An ASSERT in a void helper only leaves the helper; the calling test goes on.
    ASSERT_TRUE(file.valid());
    std::uint32_t written = 0;
    ASSERT_TRUE(files().WriteFile(file.get(), bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written));
    EXPECT_EQ(bytes.size(), written);
  }

  std::string Read(const std::wstring& path) {
    // Shares reading, so it still opens while another handle holds the file with read sharing.
    os::UniqueFileHandle file(files().CreateFile(path, os::kGenericRead, os::kFileShareRead, os::kOpenExisting, 0));
    // Failures return marker strings, so a mismatch shows as readable text in the EXPECT_EQ that
    // compares the result.
    if (!file.valid()) return "<cannot open>";
    char buffer[256];
    std::uint32_t read = 0;
    // Reads once into 256 bytes, so only the first 256 bytes of a longer file are returned.
    if (!files().ReadFile(file.get(), buffer, sizeof(buffer), &read)) return "<cannot read>";
    return std::string(buffer, read);
  }

  // Returns every name matching the pattern, sorted so both backends compare equal whatever order
  // they enumerate in. "." and ".." appear when the pattern matches them, and a failed first
  // search gives an empty list.
  std::vector<std::wstring> List(const std::wstring& pattern) {
    std::vector<std::wstring> names;
    os::FindData found;
    os::UniqueFindHandle search(files().FindFirstFile(pattern, &found));
    if (!search.valid()) return names;
    do {
      names.push_back(found.name);
    } while (files().FindNextFile(search.get(), &found));
    // The loop must end because enumeration ran out, not because FindNextFile failed for another
    // reason.
    EXPECT_EQ(os::kErrorNoMoreFiles, sync().GetLastError());
    std::sort(names.begin(), names.end());
    return names;
  }

  void RemoveTree(const std::wstring& path) {
    // Depth first: children are removed before their folder, and "." and ".." are skipped so the
    // walk never climbs upward or loops.
    for (const std::wstring& name : List(path + L"\\*")) {
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      const std::uint32_t attributes = files().GetFileAttributes(child);
      if ((attributes & os::kFileAttributeDirectory) != 0) {
        RemoveTree(child);
      } else {
        // Clears read-only first; the sim refuses to delete a read-only file with access denied.
        files().SetFileAttributes(child, os::kFileAttributeNormal);
        files().DeleteFile(child);
      }
    }
    // Runs last, once the folder is empty; a folder that could not be emptied stays.
    files().RemoveDirectory(path);
  }

  // Set in the constructor before any helper uses it.
  std::wstring dir_;
};

TEST_F(FilesContractTest, WriteSeekReadAndSize) {
  os::UniqueFileHandle file(files().CreateFile(Path(L"a.txt"), os::kGenericRead | os::kGenericWrite, 0, os::kCreateNew,
                                               os::kFileAttributeNormal));
  ASSERT_TRUE(file.valid());
  // A successful kCreateNew leaves the last error at success.
  EXPECT_EQ(os::kErrorSuccess, sync().GetLastError());
  std::uint32_t count = 0;
  ASSERT_TRUE(files().WriteFile(file.get(), "hello", 5, &count));
  // Preset to 99 so the check shows that the call wrote the new position: end of a 5-byte file
  // gives 5.
  std::uint64_t position = 99;
  EXPECT_TRUE(files().SetFilePointer(file.get(), 0, os::kFileEnd, &position));
  EXPECT_EQ(5u, position);
  ASSERT_TRUE(files().WriteFile(file.get(), " world", 6, &count));
  std::uint64_t size = 0;
  EXPECT_TRUE(files().GetFileSize(file.get(), &size));
  // 5 bytes of "hello" plus 6 of " world" give 11.
  EXPECT_EQ(11u, size);
  // Offset 6 skips "hello " so the read returns "world"; the 16-byte buffer asks for more than the
  // 5 bytes left.
  EXPECT_TRUE(files().SetFilePointer(file.get(), 6, os::kFileBegin, nullptr));
  char buffer[16] = {};
  EXPECT_TRUE(files().ReadFile(file.get(), buffer, sizeof(buffer), &count));
  EXPECT_EQ("world", std::string(buffer, count));
  EXPECT_TRUE(files().ReadFile(file.get(), buffer, sizeof(buffer), &count));  // at the end: success, 0 bytes
  EXPECT_EQ(0u, count);
  // From position 11, moving back 100 would land before the start, so the seek fails.
  EXPECT_FALSE(files().SetFilePointer(file.get(), -100, os::kFileCurrent, nullptr));
  os::FileInformation information;
  EXPECT_TRUE(files().GetFileInformationByHandle(file.get(), &information));
  EXPECT_EQ(1u, information.numberOfLinks);
  EXPECT_EQ(0u, information.attributes & (os::kFileAttributeDirectory | os::kFileAttributeReparsePoint));
  // Closed before the path-based query, so the size is read from the closed file.
  file.reset();
  os::FileAttributeData data;
  EXPECT_TRUE(files().GetFileAttributesEx(Path(L"a.txt"), &data));
  EXPECT_EQ(11u, data.size);
}

TEST_F(FilesContractTest, DispositionsAndTheirErrors) {
  Write(Path(L"a.txt"), "one");
  // kCreateNew refuses an existing file with file-exists.
  EXPECT_EQ(os::InvalidHandle(), files().CreateFile(Path(L"a.txt"), os::kGenericWrite, 0, os::kCreateNew, 0));
  EXPECT_EQ(os::kErrorFileExists, sync().GetLastError());
  EXPECT_EQ(os::InvalidHandle(), files().CreateFile(Path(L"none.txt"), os::kGenericRead, 0, os::kOpenExisting, 0));
  EXPECT_EQ(os::kErrorFileNotFound, sync().GetLastError());
  // A missing folder on the way gives path-not-found, unlike the missing leaf above, which gives
  // file-not-found.
  EXPECT_EQ(os::InvalidHandle(), files().CreateFile(Path(L"no\\b.txt"), os::kGenericWrite, 0, os::kCreateAlways, 0));
  EXPECT_EQ(os::kErrorPathNotFound, sync().GetLastError());
  {
    // Another case of the name opens the same file. kOpenAlways succeeds but sets already-exists
    // to show nothing was created.
    os::UniqueFileHandle existing(files().CreateFile(Path(L"A.TXT"), os::kGenericWrite, 0, os::kOpenAlways, 0));
    EXPECT_TRUE(existing.valid());
    EXPECT_EQ(os::kErrorAlreadyExists, sync().GetLastError());
  }
  EXPECT_EQ("one", Read(Path(L"a.txt")));  // open-always keeps the content
  Write(Path(L"a.txt"), "2");
  EXPECT_EQ("2", Read(Path(L"A.txt")));  // create-always truncates
}

TEST_F(FilesContractTest, AttributesOfFilesAndDirectories) {
  Write(Path(L"f.txt"), "x");
  EXPECT_TRUE(files().CreateDirectory(Path(L"sub")));
  EXPECT_NE(0u, files().GetFileAttributes(Path(L"sub")) & os::kFileAttributeDirectory);
  // A trailing separator and another case still resolve to the folder.
  EXPECT_NE(0u, files().GetFileAttributes(Path(L"SUB\\")) & os::kFileAttributeDirectory);
  EXPECT_EQ(0u, files().GetFileAttributes(Path(L"f.txt")) & os::kFileAttributeDirectory);
  EXPECT_EQ(os::kInvalidFileAttributes, files().GetFileAttributes(Path(L"none")));
  EXPECT_EQ(os::kErrorFileNotFound, sync().GetLastError());
  // A missing middle component gives path-not-found, and a missing leaf gives file-not-found.
  EXPECT_EQ(os::kInvalidFileAttributes, files().GetFileAttributes(Path(L"none\\deeper")));
  EXPECT_EQ(os::kErrorPathNotFound, sync().GetLastError());
  // The long-path form names the same file.
  EXPECT_EQ(files().GetFileAttributes(Path(L"f.txt")), files().GetFileAttributes(L"\\\\?\\" + Path(L"f.txt")));
  // The long-path prefix works for creating folders too, and the result is visible through the
  // plain path.
  EXPECT_TRUE(files().CreateDirectory(L"\\\\?\\" + Path(L"long")));
  EXPECT_NE(0u, files().GetFileAttributes(Path(L"long")) & os::kFileAttributeDirectory);

  EXPECT_TRUE(files().SetFileAttributes(Path(L"f.txt"), os::kFileAttributeReadOnly));
  EXPECT_NE(0u, files().GetFileAttributes(Path(L"f.txt")) & os::kFileAttributeReadOnly);
  // Wine keeps the read-only attribute as the file's mode bits, which root (our test runs under
  // Wine as root) does not obey: there a read-only file opens for writing and can be deleted.
  if (simulated()) {
    os::UniqueFileHandle writer(files().CreateFile(Path(L"f.txt"), os::kGenericWrite, 0, os::kOpenExisting, 0));
    EXPECT_FALSE(writer.valid());
    EXPECT_EQ(os::kErrorAccessDenied, sync().GetLastError());
    EXPECT_FALSE(files().DeleteFile(Path(L"f.txt")));
    EXPECT_EQ(os::kErrorAccessDenied, sync().GetLastError());
  }
  // Clears read-only so the delete at the end of the test succeeds on both backends.
  EXPECT_TRUE(files().SetFileAttributes(Path(L"f.txt"), os::kFileAttributeNormal));
  const std::uint32_t normal = files().GetFileAttributes(Path(L"f.txt"));
  EXPECT_EQ(0u, normal & os::kFileAttributeReadOnly);
  // Windows reports a file whose attributes were set to normal as normal; Wine as archive.
  if (simulated()) {
    EXPECT_EQ(os::kFileAttributeNormal, normal);
  }
  EXPECT_TRUE(files().DeleteFile(Path(L"f.txt")));
}

TEST_F(FilesContractTest, PathsNameFilesAsTheKernelResolvesThem) {
  ASSERT_TRUE(files().CreateDirectory(Path(L"Dir")));
  // Non-ASCII name checks that names pass through both backends unchanged.
  Write(Path(L"Dir\\caf\u00E9 \u4E2D.txt"), "u");
  // "." and ".." components, forward slashes, repeated separators and another case of the folder.
  EXPECT_EQ("u", Read(Path(L"dir\\.\\..\\DIR//caf\u00E9 \u4E2D.txt")));
  // ".." after a folder that does not exist still resolves, so the path is reduced before any
  // lookup.
  EXPECT_EQ("u", Read(Path(L"none\\..\\Dir\\caf\u00E9 \u4E2D.txt")));
  // A new file named through another case of its folder lands in the stored folder.
  Write(Path(L"DIR\\new.txt"), "n");
  // Listing through the stored folder shows both files, so both writes went into the same folder.
  EXPECT_EQ((std::vector<std::wstring>{L".", L"..", L"caf\u00E9 \u4E2D.txt", L"new.txt"}), List(Path(L"Dir\\*")));
  // A missing name under a folder spelt in another case.
  EXPECT_EQ(os::kInvalidFileAttributes, files().GetFileAttributes(Path(L"dIR\\other.txt")));
  EXPECT_EQ(os::kErrorFileNotFound, sync().GetLastError());
}

TEST_F(FilesContractTest, DirectoriesOpenOnlyWithBackupSemantics) {
  EXPECT_TRUE(files().CreateDirectory(Path(L"d")));
  // A second create of the same folder fails with already-exists.
  EXPECT_FALSE(files().CreateDirectory(Path(L"d")));
  EXPECT_EQ(os::kErrorAlreadyExists, sync().GetLastError());
  EXPECT_FALSE(files().CreateDirectory(Path(L"x\\y")));
  EXPECT_EQ(os::kErrorPathNotFound, sync().GetLastError());
  // Without backup semantics a folder does not open, even when only attributes are asked for.
  EXPECT_EQ(os::InvalidHandle(), files().CreateFile(Path(L"d"), os::kFileReadAttributes, os::kFileShareRead,
                                                    os::kOpenExisting, 0));
  EXPECT_EQ(os::kErrorAccessDenied, sync().GetLastError());
  // Only an opening with data access takes part in sharing: read access, not merely attributes.
  os::UniqueFileHandle held(files().CreateFile(Path(L"d"), os::kGenericRead,
                                               os::kFileShareRead | os::kFileShareWrite, os::kOpenExisting,
                                               os::kFileFlagBackupSemantics | os::kFileFlagOpenReparsePoint));
  ASSERT_TRUE(held.valid());
  os::FileInformation information;
  EXPECT_TRUE(files().GetFileInformationByHandle(held.get(), &information));
  EXPECT_NE(0u, information.attributes & os::kFileAttributeDirectory);
  EXPECT_EQ(0u, information.attributes & os::kFileAttributeReparsePoint);
  // Held without delete sharing, the folder can be neither removed nor renamed.
  EXPECT_FALSE(files().RemoveDirectory(Path(L"d")));
  EXPECT_EQ(os::kErrorSharingViolation, sync().GetLastError());
  // Renaming fails too while the folder is held; the error code is not checked.
  EXPECT_FALSE(files().MoveFileEx(Path(L"d"), Path(L"e"), 0));
  // Releasing the holder leaves only emptiness stopping removal, and a non-empty folder still
  // moves with its contents.
  held.reset();
  Write(Path(L"d\\f"), "x");
  EXPECT_FALSE(files().RemoveDirectory(Path(L"d")));
  EXPECT_EQ(os::kErrorDirNotEmpty, sync().GetLastError());
  EXPECT_TRUE(files().MoveFileEx(Path(L"d"), Path(L"e"), 0));
  EXPECT_EQ("x", Read(Path(L"e\\f")));
}

TEST_F(FilesContractTest, SharingModesAreEnforced) {
  Write(Path(L"s.txt"), "x");
  os::UniqueFileHandle reader(files().CreateFile(Path(L"s.txt"), os::kGenericRead, os::kFileShareRead,
                                                 os::kOpenExisting, 0));
  ASSERT_TRUE(reader.valid());
  // The writer shares everything, but the first holder shares only reading, so write access is
  // refused.
  EXPECT_EQ(os::InvalidHandle(),
            files().CreateFile(Path(L"s.txt"), os::kGenericWrite, os::kFileShareRead | os::kFileShareWrite,
                               os::kOpenExisting, 0));
  EXPECT_EQ(os::kErrorSharingViolation, sync().GetLastError());
  // Read access asked with read sharing fits the first holder, so a second reader opens.
  os::UniqueFileHandle second(files().CreateFile(Path(L"s.txt"), os::kGenericRead, os::kFileShareRead,
                                                 os::kOpenExisting, 0));
  EXPECT_TRUE(second.valid());
  // Neither holder shares delete, so both delete and rename meet a sharing violation.
  EXPECT_FALSE(files().DeleteFile(Path(L"s.txt")));
  EXPECT_EQ(os::kErrorSharingViolation, sync().GetLastError());
  EXPECT_FALSE(files().MoveFileEx(Path(L"s.txt"), Path(L"t.txt"), 0));
  EXPECT_EQ(os::kErrorSharingViolation, sync().GetLastError());
}

TEST_F(FilesContractTest, FindListsMatchesInStoredCase) {
  Write(Path(L"One.txt"), "1");
  Write(Path(L"two.TXT"), "22");
  Write(Path(L"three.log"), "333");
  // Matching ignores case, so "*.txt" takes two.TXT but not three.log; names come back as stored.
  EXPECT_EQ((std::vector<std::wstring>{L"One.txt", L"two.TXT"}), List(Path(L"*.txt")));
  EXPECT_EQ((std::vector<std::wstring>{L".", L"..", L"One.txt", L"three.log", L"two.TXT"}), List(Path(L"*")));
  os::FindData found;
  // An exact name in another case finds the one file and reports its stored name and its 3-byte
  // size.
  os::UniqueFindHandle search(files().FindFirstFile(Path(L"THREE.LOG"), &found));
  ASSERT_TRUE(search.valid());
  EXPECT_EQ(L"three.log", found.name);
  EXPECT_EQ(3u, found.size);
  // A pattern with no match gives no handle and file-not-found.
  EXPECT_EQ(os::InvalidHandle(), files().FindFirstFile(Path(L"*.none"), &found));
  EXPECT_EQ(os::kErrorFileNotFound, sync().GetLastError());
}

TEST_F(FilesContractTest, MoveAndDelete) {
  Write(Path(L"a"), "A");
  Write(Path(L"b"), "B");
  // Without kMoveFileReplaceExisting an existing target refuses the move with already-exists.
  EXPECT_FALSE(files().MoveFileEx(Path(L"a"), Path(L"b"), 0));
  EXPECT_EQ(os::kErrorAlreadyExists, sync().GetLastError());
  // With the flag the target takes the moved content and the source name disappears.
  EXPECT_TRUE(files().MoveFileEx(Path(L"a"), Path(L"b"), os::kMoveFileReplaceExisting));
  EXPECT_EQ("A", Read(Path(L"b")));
  EXPECT_EQ(os::kInvalidFileAttributes, files().GetFileAttributes(Path(L"a")));
  EXPECT_FALSE(files().MoveFileEx(Path(L"a"), Path(L"c"), 0));
  EXPECT_EQ(os::kErrorFileNotFound, sync().GetLastError());
  // Delete ignores case; a second delete of the removed file gives file-not-found.
  EXPECT_TRUE(files().DeleteFile(Path(L"B")));
  EXPECT_FALSE(files().DeleteFile(Path(L"b")));
  EXPECT_EQ(os::kErrorFileNotFound, sync().GetLastError());
}

TEST_F(FilesContractTest, ReplacingMoveKeepsTheMovedFilesAttributes) {
  Write(Path(L"new"), "N");
  Write(Path(L"old"), "O");
  // Marks the target so the check after the move can tell whose attributes survived.
  ASSERT_TRUE(files().SetFileAttributes(Path(L"old"), os::kFileAttributeHidden | os::kFileAttributeSystem));
  EXPECT_TRUE(files().MoveFileEx(Path(L"new"), Path(L"old"), os::kMoveFileReplaceExisting));
  EXPECT_EQ("N", Read(Path(L"old")));
  // Hidden and system belonged to the replaced file and are gone; the result has the attributes of
  // the moved file.
  EXPECT_EQ(0u, files().GetFileAttributes(Path(L"old")) & (os::kFileAttributeHidden | os::kFileAttributeSystem));
}

}  // namespace
}  // namespace contract

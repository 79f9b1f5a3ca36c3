/*
 * Checks the path helpers. The string-only ones run through tables of input and expected output.
 * The file-system ones run against a simulated machine installed per test by
 * ScopedMachineForTesting, whose files are created with PutFile and listed with ListTree.
 */
#include "support/path_util.h"

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;

// Each row holds a base, a relative part and the expected join. The rows cover separator runs on
// both sides, absolute tails kept as given, quotes dropped from either part, and an empty base.
TEST(CombinePathTest, JoinsWithOneSeparatorAndKeepsAbsoluteParts) {
  const struct {
    const wchar_t* base;
    const wchar_t* relative;
    const wchar_t* combined;
  } cases[] = {
      {L"C:\\a\\", L"b", L"C:\\a\\b"},
      {L"C:\\a", L"\\b", L"C:\\a\\b"},
      {L"C:\\a//", L"/b", L"C:\\a\\b"},
      {L"C:\\a", L"D:\\x", L"D:\\x"},
      {L"C:\\a", L"D:/x", L"D:/x"},
      {L"C:\\a", L"\\\\srv\\share", L"\\\\srv\\share"},
      {L"", L"b", L"b"},
      {L"C:\\a", L"\"D:\\x\"", L"D:\\x"},
      {L"\"C:\\a\"", L"'b c'", L"C:\\a\\b c"},
      {L"C:\\a", L"D:", L"C:\\a\\D:"},  // a drive without a separator is not absolute
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.combined, CombinePath(c.base, c.relative)) << c.base << L" + " << c.relative;
  }
}

// Each row applies one flag. The unquote rows show quotes dropped in one order only: double, then
// single.
TEST(NormalizePathTest, AppliesFlagsInOrder) {
  const struct {
    const wchar_t* path;
    unsigned flags;
    const wchar_t* normalized;
  } cases[] = {
      {L"\"'C:\\a'\"", kNormalizeUnquote, L"C:\\a"},
      {L"'\"C:\\a\"'", kNormalizeUnquote, L"\"C:\\a\""},  // double quotes are looked at first
      {L"\"", kNormalizeUnquote, L"\""},
      {L"C:\\a\\//", kNormalizeTrailingSlash, L"C:\\a\\"},
      {L"C:\\a", kNormalizeTrailingSlash, L"C:\\a\\"},
      {L"", kNormalizeTrailingSlash, L""},
      {L"C:\\a\\/", kNormalizeNoTrailingSlash, L"C:\\a"},
  };
  for (const auto& c : cases) {
    std::wstring path = c.path;
    NormalizePath(path, c.flags);
    EXPECT_EQ(c.normalized, path) << c.path;
  }
}

TEST(GetFileNamePartTest, TakesTextAfterTheLastSeparator) {
  EXPECT_EQ(L"", GetFileNamePart(L"C:\\dir\\"));
  EXPECT_EQ(L"name.exe", GetFileNamePart(L"name.exe"));
  EXPECT_EQ(L"c.txt", GetFileNamePart(L"a/b\\c.txt"));
}

// The long form needs an ASCII letter, a colon and more than two characters.
TEST(ToLongPathTest, OnlyDriveLetterPaths) {
  std::wstring longPath;
  EXPECT_TRUE(ToLongPath(L"c:\\x", &longPath));
  EXPECT_EQ(L"\\\\?\\c:\\x", longPath);
  EXPECT_FALSE(ToLongPath(L"C:", &longPath));
  EXPECT_FALSE(ToLongPath(L"\\\\srv\\share", &longPath));
  EXPECT_FALSE(ToLongPath(L"1:\\x", &longPath));
}

TEST(PathTestsTest, FilesAndDirectoriesWithAndWithoutTrailingSeparators) {
  ScopedMachineForTesting machine;
  machine->sim_files().PutFile(L"C:\\dir\\file.txt", "12345");
  EXPECT_TRUE(IsFilePath(L"C:\\dir\\file.txt"));
  // Found through the retry without the trailing separator, even though the simulated files are
  // matched here in a different case.
  EXPECT_TRUE(IsFilePath(L"C:\\DIR\\FILE.TXT\\"));
  EXPECT_TRUE(IsFilePath(L"\"C:\\dir\\file.txt\""));
  EXPECT_FALSE(IsFilePath(L"C:\\dir"));
  EXPECT_TRUE(PathExists(L"C:\\dir\\file.txt\\"));
  EXPECT_TRUE(PathExists(L"C:\\dir\\"));
  EXPECT_TRUE(IsDirectoryPath(L"C:\\dir\\"));
  EXPECT_FALSE(IsDirectoryPath(L"C:\\dir\\file.txt"));
  EXPECT_FALSE(PathExists(L"C:\\missing"));
  EXPECT_EQ(os::kInvalidFileAttributes, GetPathAttributes(L"C:\\missing"));
  // "12345" is five bytes. The directory and the missing path both give 0.
  EXPECT_EQ(5u, GetPathFileSize(L"C:\\dir\\file.txt"));
  EXPECT_EQ(0u, GetPathFileSize(L"C:\\dir"));
  EXPECT_EQ(0u, GetPathFileSize(L"C:\\missing"));
  // No search handle opened by GetPathFileSize stays open.
  EXPECT_EQ(0u, machine->sim_files().OpenHandleCount());
}

TEST(CreateDirectoryTreeTest, CreatesEveryMissingLevel) {
  ScopedMachineForTesting machine;
  EXPECT_FALSE(CreateDirectoryTree(L""));
  EXPECT_TRUE(CreateDirectoryTree(L"C:\\a\\b/c\\"));
  EXPECT_TRUE(IsDirectoryPath(L"C:\\a\\b\\c"));
  // Differing case still finds the directories just created, so the early directory test returns
  // true.
  EXPECT_TRUE(CreateDirectoryTree(L"C:\\A\\B"));  // exists already
  machine->sim_files().PutFile(L"C:\\f", "x");
  // C:\f is a file, so its sub cannot be made and the call reports false.
  EXPECT_FALSE(CreateDirectoryTree(L"C:\\f\\sub"));
  EXPECT_EQ((std::vector<std::wstring>{L"C:\\a\\", L"C:\\a\\b\\", L"C:\\a\\b\\c\\", L"C:\\f"}),
            machine->sim_files().ListTree(L"C:\\"));
}

}  // namespace
}  // namespace QV

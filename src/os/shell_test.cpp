/*
 * Checks AppendPath against a table of path pairs and the results PathAppendW gives, covering
 * separators, "." and "..", roots that cannot be climbed above, parts that replace the path and a
 * trailing backslash, then checks the MAX_PATH limit on both sides of the boundary.
 */
#include "os/shell.h"

#include <gtest/gtest.h>

namespace os {
namespace {

TEST(AppendPathTest, JoinsAndCanonicalizesAsPathAppend) {
  struct {
    const wchar_t* path;
    const wchar_t* more;
    const wchar_t* expected;
  } const cases[] = {
      {L"C:\\windows\\system32", L"netsh.exe", L"C:\\windows\\system32\\netsh.exe"},
      {L"C:\\windows\\system32\\", L"netsh.exe", L"C:\\windows\\system32\\netsh.exe"},
      {L"C:\\windows\\system32", L"..\\sysnative", L"C:\\windows\\sysnative"},
      {L"C:\\windows\\sysnative", L"regsvr32.exe", L"C:\\windows\\sysnative\\regsvr32.exe"},
      {L"C:\\windows\\system32", L".\\a\\.\\b", L"C:\\windows\\system32\\a\\b"},
      {L"C:\\", L"..\\..\\x", L"C:\\x"},
      {L"C:\\windows", L"\\temp\\x", L"C:\\windows\\temp\\x"},
      {L"C:\\windows", L"D:\\other", L"D:\\other"},
      {L"C:\\windows", L"\\\\server\\share", L"\\\\server\\share"},
      {L"C:\\windows", L"", L"C:\\windows"},
      {L"C:\\windows", L"dir\\", L"C:\\windows\\dir\\"},
  };
  // Each case starts from a fresh copy, and the streamed pair labels any failing case.
  for (const auto& c : cases) {
    std::wstring path = c.path;
    EXPECT_TRUE(AppendPath(&path, c.more)) << c.path << L" + " << c.more;
    EXPECT_EQ(c.expected, path) << c.path << L" + " << c.more;
  }
}

TEST(AppendPathTest, ResultLongerThanMaxPathFailsAndKeepsThePath) {
  // 253 characters; joining "\netsh.exe" makes 263, over the limit, so the call fails and the path
  // must stay as it was.
  const std::wstring start = L"C:\\" + std::wstring(250, L'd');
  std::wstring path = start;
  EXPECT_FALSE(AppendPath(&path, L"netsh.exe"));
  EXPECT_EQ(start, path);
  // Joining "\x.exe" gives 253 + 1 + 5 units, the longest result that still fits.
  path = L"C:\\" + std::wstring(250, L'd');
  EXPECT_TRUE(AppendPath(&path, L"x.exe"));  // 259 characters
  EXPECT_EQ(259u, path.size());
}

}  // namespace
}  // namespace os

#include "support/text_file.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"
#include "support/code_page_converter.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;

constexpr const wchar_t* kPath = L"C:\\Windows\\System32\\drivers\\etc\\hosts";

struct Read {
  bool opened = false;
  bool ok = false;
  std::wstring text;
  int encoding = -1;
  std::int32_t codePage = 0;
};

Read ReadFile(const std::wstring& path = kPath) {
  Read result;
  TextFile file;
  result.opened = file.Open(path);
  if (!result.opened) return result;
  result.ok = file.ReadAll(&result.text);
  result.encoding = file.encoding();
  result.codePage = file.detectedCodePage();
  file.Close();
  EXPECT_EQ(19, file.encoding());
  EXPECT_EQ(0, file.markLength());
  return result;
}

std::string Bytes(const char* data, std::size_t size) { return std::string(data, size); }

TEST(TextFileTest, ByteOrderMarksChooseTheEncoding) {
  const struct {
    const char* name;
    std::string bytes;
    bool ok;
    std::wstring text;
    int encoding;
  } cases[] = {
      {"utf-8 mark", "\xEF\xBB\xBF" "a \xE4\xB8\xAD\r\n", true, L"a \u4e2d\r\n", kEncodingUtf8},
      {"utf-16le mark", Bytes("\xFF\xFE" "a\0\x2d\x4e", 6), true, L"a\u4e2d", kEncodingUcs2Le},
      {"utf-16le mark, zero inside", Bytes("\xFF\xFE" "a\0\0\0b\0", 8), true, L"", kEncodingUcs2Le},
      {"utf-16le mark, odd size", Bytes("\xFF\xFE" "a\0b", 5), true, L"", kEncodingUcs2Le},
      // The length test counts whole characters: a lone zero byte at the end is no character,
      // a whole zero character is.
      {"utf-16le mark, odd size ending in a zero byte", Bytes("\xFF\xFE" "a\0b\0\0", 7), true, L"ab",
       kEncodingUcs2Le},
      {"utf-16le mark and a lone zero byte", Bytes("\xFF\xFE\0", 3), true, L"", kEncodingUcs2Le},
      {"utf-16le mark, zero character at the end", Bytes("\xFF\xFE" "a\0b\0\0\0", 8), true, L"", kEncodingUcs2Le},
      {"utf-16be mark", Bytes("\xFE\xFF\0a\x4e\x2d", 6), true, L"a\u4e2d", kEncodingUcs2Be},
      // A zero character inside a marked text reads as empty in every encoding, not as the text
      // before it: what follows would otherwise be lost when the text is written back.
      {"utf-8 mark, zero inside", Bytes("\xEF\xBB\xBF" "a\n\0b\n", 8), true, L"", kEncodingUtf8},
      {"utf-16be mark, zero inside", Bytes("\xFE\xFF\0a\0\0\0b", 8), true, L"", kEncodingUcs2Be},
      // UTF-32 cannot be converted; detection takes the zero bytes for UTF-16, which fails.
      {"utf-32le mark", Bytes("\xFF\xFE\0\0" "a\0\0\0", 8), false, L"", kEncodingUtf32Le},
      {"utf-32be mark", Bytes("\0\0\xFE\xFF\0\0\0a", 8), false, L"", kEncodingUtf32Be},
      {"mark only", "\xEF\xBB\xBF", true, L"", kEncodingUtf8},
      {"empty", "", true, L"", kEncodingNone},
      {"one byte", "a", true, L"a", -1},  // detected; which code page fits is the detector's choice
  };
  for (const auto& c : cases) {
    ScopedMachineForTesting machine;
    machine->sim_files().PutFile(kPath, c.bytes);
    const Read read = ReadFile();
    ASSERT_TRUE(read.opened) << c.name;
    EXPECT_EQ(c.ok, read.ok) << c.name;
    EXPECT_EQ(c.text, read.text) << c.name;
    if (c.encoding != -1) {
      EXPECT_EQ(c.encoding, read.encoding) << c.name;
    }
  }
}

TEST(TextFileTest, MarkedFilesDecodeWithoutCom) {
  ScopedMachineForTesting machine;
  machine->sim_files().PutFile(kPath, "\xEF\xBB\xBF" "127.0.0.1 localhost\r\n");
  EXPECT_EQ(L"127.0.0.1 localhost\r\n", ReadFile().text);
  for (const std::string& call : machine->sim_system().CallsMade()) EXPECT_EQ(std::string::npos, call.find("Co"));
}

TEST(TextFileTest, FilesWithoutMarkAreDetected) {
  const std::string gbk = "127.0.0.1 localhost # \xD6\xD0\xCE\xC4\xB5\xC4\xD6\xF7\xBB\xFA\xC3\xFB\r\n";
  const std::wstring gbkText = L"127.0.0.1 localhost # \u4e2d\u6587\u7684\u4e3b\u673a\u540d\r\n";
  const struct {
    const char* name;
    std::uint32_t ansi;
    std::optional<std::vector<std::uint32_t>> candidates;  // nullopt: ICU's detector
    std::string bytes;
    std::wstring text;
    std::int32_t codePage;
    int encoding;
  } cases[] = {
      {"ascii, western system", 1252, std::nullopt, "10.0.0.1 example.test\n", L"10.0.0.1 example.test\n", 1252, 19},
      {"gbk, chinese system", 936, std::nullopt, gbk, gbkText, 936, 2},
      // The ANSI code page is tried first, before the Western code pages moved to the end.
      {"gbk, western candidates first", 936, std::vector<std::uint32_t>{1252, 850, 936}, gbk, gbkText, 936, 2},
      // On a Western system 936 is accepted only because the system says it can hold the text.
      {"gbk, western system", 1252, std::vector<std::uint32_t>{936}, gbk, gbkText, 936, 2},
      // Bytes that the Western ANSI code page also holds decode with it: it goes first.
      {"gbk, western system, ansi proposed", 1252, std::vector<std::uint32_t>{936, 1252}, "\xD6\xD0",
       L"\u00d6\u00d0", 1252, 19},
      {"utf-8 without mark", 1252, std::vector<std::uint32_t>{65001}, "a\xC3\xA9", L"a\u00e9", 65001, 6},
      {"nothing proposed: ansi", 936, std::vector<std::uint32_t>{}, gbk, gbkText, 0, 19},
  };
  for (const auto& c : cases) {
    ScopedMachineForTesting machine;
    machine->sim_text().SetAnsiCodePage(c.ansi);
    machine->sim_text().SetInputCodePages(c.candidates);
    machine->sim_files().PutFile(kPath, c.bytes);
    const Read read = ReadFile();
    EXPECT_TRUE(read.ok) << c.name;
    EXPECT_EQ(c.text, read.text) << c.name;
    EXPECT_EQ(c.codePage, read.codePage) << c.name;
    EXPECT_EQ(c.encoding, read.encoding) << c.name;
    // COM is started and stopped around the detection, and no object is left behind.
    EXPECT_EQ(0, machine->sim_system().ComInitializations()) << c.name;
    EXPECT_EQ(0u, machine->sim_system().OutstandingComObjects()) << c.name;
  }
}

// Without an answer from the multi-language component, unmarked bytes are read in the ANSI code
// page when they survive the round trip through it; when it answers, its candidates alone count.
TEST(TextFileTest, WithoutDetectionTheAnsiCodePageIsTaken) {
  using SetUp = void (*)(os::sim::SimMachine&);
  const SetUp noClass = [](os::sim::SimMachine& m) { m.sim_system().RemoveLibrary(L"mlang.dll"); };
  const SetUp noCreate = [](os::sim::SimMachine& m) {
    m.sim_system().RemoveEntryPoint(L"ole32.dll", "CoCreateInstance");
  };
  const SetUp noOle32 = [](os::sim::SimMachine& m) { m.sim_system().RemoveLibrary(L"ole32.dll"); };
  const SetUp noCoInitialize = [](os::sim::SimMachine& m) { m.sim_system().FailEntryPoint("CoInitialize"); };
  // Detection fails, as Wine's stub does.
  const SetUp detectionFails = [](os::sim::SimMachine& m) {
    m.sim_text().SetInputCodePages(std::vector<std::uint32_t>{});
  };
  const SetUp unfitCandidates = [](os::sim::SimMachine& m) {
    m.sim_text().SetInputCodePages(std::vector<std::uint32_t>{65001, 1200});
  };
  const std::string latin = "\xD6\xD0\xCE\xC4\r\n";
  const std::string loneLeadByte = "\xD6\xD0\xCE\r\n\xD6";  // code page 936 cannot end on a lead byte
  const struct {
    const char* name;
    SetUp setUp;
    std::uint32_t ansi;
    std::string bytes;
    bool ok;
    std::wstring text;
  } cases[] = {
      {"no MLang class", noClass, 1252, latin, true, L"\u00d6\u00d0\u00ce\u00c4\r\n"},
      {"no CoCreateInstance", noCreate, 1252, latin, true, L"\u00d6\u00d0\u00ce\u00c4\r\n"},
      {"no Ole32", noOle32, 1252, latin, true, L"\u00d6\u00d0\u00ce\u00c4\r\n"},
      {"CoInitialize fails", noCoInitialize, 1252, latin, true, L"\u00d6\u00d0\u00ce\u00c4\r\n"},
      {"detection fails", detectionFails, 936, latin, true, L"\u4e2d\u6587\r\n"},
      {"no MLang class, bytes that do not survive", noClass, 936, loneLeadByte, false, L""},
      {"detection fails, bytes that do not survive", detectionFails, 936, loneLeadByte, false, L""},
      // The component answered: its candidates are all there is, though ANSI would hold the bytes.
      {"only unfit candidates", unfitCandidates, 1252, latin, false, L""},
  };
  for (const auto& c : cases) {
    ScopedMachineForTesting machine;
    machine->sim_text().SetAnsiCodePage(c.ansi);
    c.setUp(machine.machine());
    machine->sim_files().PutFile(kPath, c.bytes);
    TextFile file;
    ASSERT_TRUE(file.Open(kPath)) << c.name;
    std::wstring text;
    EXPECT_EQ(c.ok, file.ReadAll(&text)) << c.name;
    EXPECT_EQ(c.text, text) << c.name;
    EXPECT_EQ(c.ok ? TextRefusal::kNone : TextRefusal::kUndecodable, file.refusal()) << c.name;
    if (c.ok) {
      EXPECT_EQ(0, file.detectedCodePage()) << c.name;
    }
    file.Close();
    EXPECT_EQ(0, machine->sim_system().ComInitializations()) << c.name;
    EXPECT_EQ(0u, machine->sim_system().OutstandingComObjects()) << c.name;
  }
}

TEST(TextFileTest, ShortInputIsRepeatedForDetection) {
  ScopedMachineForTesting machine;
  machine->sim_text().SetAnsiCodePage(936);
  machine->sim_files().PutFile(kPath, "abc");
  EXPECT_EQ(L"abc", ReadFile().text);
  const auto detections = machine->sim_text().InputDetections();
  ASSERT_EQ(2u, detections.size());
  // d = 253: 253 + 253 % 4 = 254 bytes are appended, repeating "abc".
  ASSERT_EQ(257u, detections[0].bytes.size());
  EXPECT_EQ("abcabca", detections[0].bytes.substr(0, 7));
  EXPECT_EQ('b', detections[0].bytes[256]);  // appended byte 253 repeats input byte 253 % 3
  EXPECT_EQ(936u, detections[0].preferredCodePage);
  EXPECT_EQ(1, detections[0].capacity);
  EXPECT_EQ(detections[0].bytes, detections[1].bytes);
  EXPECT_EQ(0u, detections[1].preferredCodePage);
  EXPECT_EQ(8, detections[1].capacity);
}

TEST(TextFileTest, MissingAndOversizedFiles) {
  ScopedMachineForTesting machine;
  EXPECT_FALSE(ReadFile(L"C:\\missing.txt").opened);
  machine->sim_files().PutFile(kPath, std::string(TextFile::kMaxSize + 1, 'a'));
  const Read read = ReadFile();
  EXPECT_TRUE(read.opened);
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(L"", read.text);
  {
    TextFile file;
    ASSERT_TRUE(file.Open(kPath));
    std::wstring text;
    EXPECT_FALSE(file.ReadAll(&text));
    EXPECT_EQ(TextRefusal::kTooLarge, file.refusal());
  }
  TextFile unopened;
  std::wstring text = L"kept";
  EXPECT_FALSE(unopened.ReadAll(&text));
  EXPECT_EQ(L"kept", text);
}

}  // namespace
}  // namespace QV

#include "items/hosts/hosts_config_item.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "items/hosts/hosts_store.h"
#include "items/item_table.h"
#include "os/sim/sim_machine.h"
#include "support/log.h"
#include "support/text_file.h"
#include "testing/mutex_holder.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;

constexpr const wchar_t* kHosts = L"C:\\Windows\\System32\\drivers\\etc\\hosts";
constexpr const wchar_t* kFix = L"C:\\Windows\\System32\\drivers\\etc\\hosts.fix";
constexpr const wchar_t* kSettings = L"C:\\Users\\user\\AppData\\Roaming\\Sentrova\\Config\\DnsAntiHijack";
constexpr const wchar_t* kParameters = L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";

const char kStockHosts[] =
    "# Copyright (c) 1993-2009 Microsoft Corp.\r\n"
    "#\r\n"
    "\r\n"
    "   # indented comment\r\n"
    "127.0.0.1       localhost\r\n";

class HostsItemTest : public ::testing::Test {
 protected:
  HostsItemTest() {
    os::RegValue path;
    path.type = os::kRegExpandSz;
    path.data = os::RegStringData(L"%SystemRoot%\\System32\\drivers\\etc");
    machine_->sim_registry().Put(os::HkeyLocalMachine(), kParameters, L"DataBasePath", path);
  }

  void PutHosts(const std::string& bytes) { machine_->sim_files().PutFile(kHosts, bytes); }
  std::string Hosts() { return machine_->sim_files().FileBytes(kHosts); }
  void PutPins(const std::string& json) {
    machine_->sim_files().PutFile(kSettings, "[DnsConfigSection]\r\nDnsConfigKey=" + json + "\r\n");
  }

  std::uint32_t Check() {
    std::uint32_t fault = 0xdead;
    CreateNetFixItem(kItemHosts)->Check(&fault);
    return fault;
  }
  std::uint32_t Repair(std::uint32_t checkFault = 1) {
    std::uint32_t result = 0xdead;
    CreateNetFixItem(kItemHosts)->Repair(checkFault, &result);
    return result;
  }

  ScopedMachineForTesting machine_;
};

TEST_F(HostsItemTest, LineRules) {
  PutPins(R"([{"name":"Update.Example.com","ip":"10.0.0.5"},{"name":"B\u00dcCHER.test","ip":"10.0.0.9"}])");
  QVHostsStore store;
  ASSERT_TRUE(store.Init());
  EXPECT_EQ(kHosts, store.hostsPath());
  const struct {
    std::wstring line;
    bool acceptable;
  } cases[] = {
      {L"", true},
      {L" \t ", true},
      {L"# comment", true},
      {L"  \t# indented comment", true},
      {L"127.0.0.1 localhost", true},
      {L"127.0.0.1\tLOCALHOST", true},
      {L"  127.0.0.1   localhost  \r", true},
      {L"::1 localhost", false},
      {L"127.0.0.1 localhost # loopback", false},
      {L"127.0.0.1 localhost.localdomain", false},
      {L"10.0.0.5 update.example.com", true},
      {L"10.0.0.5\tUPDATE.EXAMPLE.COM", true},
      {L"10.0.0.6 update.example.com", false},
      {L"10.0.0.5 update.example.com extra", false},
      {L"10.0.0.5 other.example.com", false},
      // Letters outside ASCII fold too.
      {L"10.0.0.9 b\u00fccher.test", true},
      {L"10.0.0.9 B\u00dcCHER.TEST", true},
      {L"10.0.0.9 bucher.test", false},
      {L"10.0.0.5 b\u00fccher.test", false},
      // Lines are looked at up to 399 UTF-16 units; longer ones are acceptable whatever they hold.
      {L"1.2.3.4 evil.test " + std::wstring(382, L'x'), true},     // 400 units
      {L"1.2.3.4 evil.test" + std::wstring(382, L' '), false},     // 399 units
      {L"1.2.3.4 " + std::wstring(196, L'\U0001F600'), true},     // 8 + 392 units (204 characters on Linux)
      {L"1.2.3.4 " + std::wstring(195, L'\U0001F600'), false},    // 398 units
  };
  for (const auto& c : cases) EXPECT_EQ(c.acceptable, store.IsLineAcceptable(c.line, L"")) << c.line.size();
}

TEST_F(HostsItemTest, TargetedLineRule) {
  PutPins(R"([{"name":"a.test","ip":"10.0.0.5"}])");
  QVHostsStore store;
  ASSERT_TRUE(store.Init());
  EXPECT_TRUE(store.IsLineAcceptable(L"1.2.3.4 other.test", L"a.test"));   // does not name it
  EXPECT_TRUE(store.IsLineAcceptable(L"10.0.0.5 A.TEST", L"a.test"));      // starts with its address
  EXPECT_FALSE(store.IsLineAcceptable(L"10.0.0.6 a.test", L"a.test"));
  EXPECT_FALSE(store.IsLineAcceptable(L"10.0.0.5 b.test", L"b.test"));     // no pin for the name
}

TEST_F(HostsItemTest, CheckFindsUnacceptableLines) {
  const struct {
    const char* name;
    std::string hosts;
    std::uint32_t fault;
  } cases[] = {
      {"stock", kStockHosts, 0},
      {"ipv6 localhost", std::string(kStockHosts) + "::1 localhost\r\n", 1},
      {"pinned line", std::string(kStockHosts) + "10.0.0.5 PINNED.test\r\n", 0},
      {"wrong address", std::string(kStockHosts) + "10.0.0.6 pinned.test\r\n", 1},
      {"empty", "", 0},
      {"utf-16 with mark", std::string("\xFF\xFE" "1\0.\0" "2\0.\0" "3\0.\0" "4\0 \0x\0", 16), 1},
  };
  for (const auto& c : cases) {
    PutPins(R"([{"name":"pinned.test","ip":"10.0.0.5"}])");
    PutHosts(c.hosts);
    EXPECT_EQ(c.fault, Check()) << c.name;
  }
}

TEST_F(HostsItemTest, WithoutPinsEveryActiveLineButLocalhostIsAFault) {
  PutHosts(std::string(kStockHosts) + "10.0.0.5 pinned.test\r\n");
  EXPECT_EQ(1u, Check());
}

TEST_F(HostsItemTest, StoreThatCannotBeSetUp) {
  // Invalid settings: the foreign line cannot be judged without the pins, so the check reports
  // it; the repair fails and leaves the file alone.
  PutHosts("1.2.3.4 evil.test\r\n");
  PutPins("{oops");
  EXPECT_EQ(1u, Check());
  EXPECT_EQ(1u, Repair());
  EXPECT_EQ("1.2.3.4 evil.test\r\n", Hosts());
  // No hosts directory in the TCP/IP parameters: no file to look at.
  PutPins("[{\"name\":\"a.test\",\"ip\":\"1.1.1.1\"}]");
  machine_->sim_registry().Put(os::HkeyLocalMachine(), kParameters, L"DataBasePath", os::RegValue{os::kRegDword, os::RegDwordData(1)});
  EXPECT_EQ(0u, Check());
  EXPECT_EQ(1u, Repair());
}

// Item 4 either sees every line the resolver would use, or reports that it could not look. Each
// row: the hosts file (none when missing), what else stands in the way, the check's fault, the
// repair's result, and the log line of both when the file could not be judged.
TEST(HostsItemTableTest, SeesWhatTheResolverSeesOrSaysItCouldNotLook) {
  const std::string evil = "1.2.3.4 evil.test\r\n";
  std::string disguise = "\xFF\xFE" + std::string(kStockHosts) + "203.0.113.66 portal.example\r\n";
  while (disguise.size() < 800) disguise += "# padding of comment lines to make the file long\r\n";
  if (disguise.size() % 2 != 0) disguise += "#";
  auto utf16 = [](const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
      bytes.push_back(static_cast<char>(unit & 0xFF));
      bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
  };
  const std::string utf16Stock = utf16(u"# Copyright\r\n\r\n127.0.0.1 localhost\r\n");
  // 上 is 0A 4E: its first byte is a line feed for the resolver.
  const std::string utf16Chinese = utf16(u"# \u4e0a\u6d77\n# \u4e2d\u6587\n127.0.0.1 localhost\n");
  const std::string utf16Foreign = utf16(u"# \u4e2d\u6587\r\n1.2.3.4 evil.test\r\n");
  enum class Obstacle { kNone, kNoMLang, kHeldMutex, kHeldOpen };
  struct Case {
    const char* name;
    std::optional<std::string> hosts;
    std::string pins;
    Obstacle obstacle;
    std::uint32_t checkFault;
    std::uint32_t repairResult;
    std::string afterRepair;  // empty: the file as it was
    const wchar_t* reason;    // nullptr: no reason logged
  };
  const Case cases[] = {
      {"bytes that fit no code page", std::string(kStockHosts) + evil + "\xD6", "", Obstacle::kNoMLang, 1, 1, "",
       L"hosts file bytes fit no code page, not read"},
      {"mutex held past the wait", evil, "", Obstacle::kHeldMutex, 1, 1, "",
       L"hosts mutex wait timed out, hosts file not read"},
      {"held open by another process", evil, "", Obstacle::kHeldOpen, 1, 1, "",
       L"hosts file could not be opened, not read"},
      {"settings [] and a foreign line", std::string(kStockHosts) + evil, "[]", Obstacle::kNone, 1, 1, "",
       L"anti-hijack settings could not be loaded"},
      {"settings [] and the localhost line only", kStockHosts, "[]", Obstacle::kNone, 0, 1, "",
       L"anti-hijack settings could not be loaded, hosts file left as it is"},
      {"plain lines behind a UTF-16 mark", disguise, "", Obstacle::kNone, 1, 1, "",
       L"hosts file with a Unicode mark holds plain-text lines"},
      {"UTF-16 comments and localhost", utf16Stock, "", Obstacle::kNone, 0, 0,
       "# Copyright\r\n\r\n127.0.0.1 localhost\r\n", nullptr},
      {"UTF-16 Chinese comments, LF", utf16Chinese, "", Obstacle::kNone, 0, 0,
       "# \xC9\xCF\xBA\xA3\r\n# \xD6\xD0\xCE\xC4\r\n127.0.0.1 localhost\r\n", nullptr},
      {"UTF-16 with a foreign line", utf16Foreign, "", Obstacle::kNone, 1, 0,
       "# \xD6\xD0\xCE\xC4\r\n#1.2.3.4 evil.test\r\n", nullptr},
      {"missing", std::nullopt, "", Obstacle::kNone, 0, 0, "", nullptr},
      {"empty", "", "", Obstacle::kNone, 0, 0, "", nullptr},
  };
  for (const Case& c : cases) {
    ScopedMachineForTesting machine;
    os::RegValue path{os::kRegSz, os::RegStringData(L"C:\\Windows\\System32\\drivers\\etc")};
    machine->sim_registry().Put(os::HkeyLocalMachine(), kParameters, L"DataBasePath", path);
    machine->sim_text().SetAnsiCodePage(936);
    if (c.hosts) machine->sim_files().PutFile(kHosts, *c.hosts);
    if (!c.pins.empty()) {
      machine->sim_files().PutFile(kSettings, "[DnsConfigSection]\r\nDnsConfigKey=" + c.pins + "\r\n");
    }
    if (c.obstacle == Obstacle::kNoMLang) machine->sim_system().RemoveLibrary(L"mlang.dll");
    std::optional<testing::NamedMutexHolder> holder;
    if (c.obstacle == Obstacle::kHeldMutex) holder.emplace(QVHostsStore::kMutexName);
    os::UniqueFileHandle held;
    if (c.obstacle == Obstacle::kHeldOpen) {
      held.reset(machine->files().CreateFile(kHosts, os::kGenericRead | os::kGenericWrite, 0, os::kOpenExisting, 0));
      ASSERT_TRUE(held) << c.name;
    }
    testing::ScopedLogCapture capture;
    std::uint32_t fault = 0xdead;
    CreateNetFixItem(kItemHosts)->Check(&fault);
    EXPECT_EQ(c.checkFault, fault) << c.name;
    std::uint32_t result = 0xdead;
    CreateNetFixItem(kItemHosts)->Repair(fault, &result);
    EXPECT_EQ(c.repairResult, result) << c.name;
    held.reset();
    if (holder) holder->LetGo();
    const std::string after = c.afterRepair.empty() ? c.hosts.value_or("") : c.afterRepair;
    EXPECT_EQ(c.hosts.has_value() || !c.afterRepair.empty(), machine->sim_files().Exists(kHosts)) << c.name;
    EXPECT_TRUE(machine->sim_files().FileBytes(kHosts) == after) << c.name;
    EXPECT_FALSE(machine->sim_files().Exists(kFix)) << c.name;
    int reasons = 0;
    for (const std::wstring& message : capture.messages()) {
      if (c.reason != nullptr && message.find(c.reason) != std::wstring::npos) ++reasons;
    }
    if (c.reason == nullptr) {
      EXPECT_TRUE(capture.messages().empty()) << c.name;
    } else {
      EXPECT_LE(1, reasons) << c.name;
    }
    if (c.repairResult == 0 && c.hosts) {
      CreateNetFixItem(kItemHosts)->Check(&fault);
      EXPECT_EQ(0u, fault) << c.name << ": after the repair";
    }
  }
}

TEST_F(HostsItemTest, RepairCommentsOutUnacceptableLines) {
  PutPins(R"([{"name":"pinned.test","ip":"10.0.0.5"}])");
  PutHosts(std::string(kStockHosts) + "::1 localhost\n10.0.0.5 pinned.test\r\n127.0.0.1 localhost # x\r\n\r\n1.2.3.4 evil.test");
  EXPECT_EQ(1u, Check());
  EXPECT_EQ(0u, Repair());
  EXPECT_EQ(std::string(kStockHosts) +
                "#::1 localhost\r\n10.0.0.5 pinned.test\r\n#127.0.0.1 localhost # x\r\n\r\n#1.2.3.4 evil.test\r\n",
            Hosts());
  EXPECT_FALSE(machine_->sim_files().Exists(kFix));
  EXPECT_EQ(0u, Check());
  EXPECT_EQ(0u, machine_->sim_files().OpenHandleCount());
}

TEST_F(HostsItemTest, RepairWithoutFaultRewritesTheSameLines) {
  PutHosts("# only\n127.0.0.1 localhost");
  EXPECT_EQ(0u, Repair(0));
  EXPECT_EQ("# only\r\n127.0.0.1 localhost\r\n", Hosts());
}

TEST_F(HostsItemTest, RepairOfAnEmptyOrMissingFileTouchesNothing) {
  EXPECT_EQ(0u, Repair());
  EXPECT_FALSE(machine_->sim_files().Exists(kHosts));
  EXPECT_FALSE(machine_->sim_files().Exists(kFix));
  PutHosts("");
  EXPECT_EQ(0u, Repair());
  EXPECT_FALSE(machine_->sim_files().Exists(kFix));
  EXPECT_EQ("", Hosts());
  // Carriage returns alone make no line: the file stays as it is.
  for (const std::string& bytes : {std::string("\r\r"), std::string("\r\0", 2)}) {
    PutHosts(bytes);
    EXPECT_EQ(0u, Check());
    EXPECT_EQ(0u, Repair());
    EXPECT_EQ(bytes, Hosts());
  }
}

TEST_F(HostsItemTest, RewrittenFileIsAnsiWithoutMarkUnlessAnsiCannotHoldIt) {
  machine_->sim_text().SetAnsiCodePage(936);
  // UTF-16 with a mark, Chinese comment: rewritten in code page 936.
  const std::string utf16 = std::string("\xFF\xFE#\0\x2d\x4e\r\0\n\0" "1\0 \0x\0", 16);
  PutHosts(utf16);
  EXPECT_EQ(0u, Repair());
  EXPECT_EQ("#\xD6\xD0\r\n#1 x\r\n", Hosts());
  // A character code page 936 cannot hold: UTF-8 with its signature keeps it.
  PutHosts("\xEF\xBB\xBF# \xC3\xA9\xE0\xB8\x81\r\n");
  EXPECT_EQ(0u, Repair());
  EXPECT_EQ("\xEF\xBB\xBF# \xC3\xA9\xE0\xB8\x81\r\n", Hosts());
  EXPECT_EQ(0u, Check());
}

TEST_F(HostsItemTest, UnpairedSurrogatesSurviveTheRewrite) {
  // A foreign line holding a lone low surrogate (DFFF): UTF-8 has no form for it, so the rewrite
  // is UTF-16LE with its mark and keeps the unit as it was.
  const std::string line = std::string("1\0.\0" "2\0 \0" "\xFF\xDF" "x\0", 10);
  PutHosts("\xFF\xFE" + line + std::string("\r\0\n\0", 4));
  EXPECT_EQ(1u, Check());
  EXPECT_EQ(0u, Repair());
  EXPECT_EQ("\xFF\xFE" + std::string("#\0", 2) + line + std::string("\r\0\n\0", 4), Hosts());
  EXPECT_EQ(0u, Check());
}

// Text that only UTF-16 can hold (a lone surrogate) is rewritten in UTF-16, in the byte order whose
// plain bytes hand the resolver no line the check would reject. These units in little-endian
// order are the bytes "A\n1.2.3.4 x\n": an entry for the resolver that the file never held.
TEST_F(HostsItemTest, ARewriteInUtf16HandsTheResolverNoPlainLine) {
  auto bigEndian = [](const std::u16string& units) {
    std::string bytes = "\xFE\xFF";
    for (char16_t unit : units) {
      bytes.push_back(static_cast<char>(unit >> 8));
      bytes.push_back(static_cast<char>(unit & 0xFF));
    }
    return bytes;
  };
  const std::u16string line = u"\u0a41\u2e31\u2e32\u2e33\u2034\u0a78\xdc00";
  PutHosts(bigEndian(line));
  EXPECT_EQ(1u, Check());
  EXPECT_EQ(0u, Repair());
  EXPECT_EQ(bigEndian(u"#" + line + u"\r\n"), Hosts());
  EXPECT_EQ(0u, Check());
}

TEST_F(HostsItemTest, TheRewriteReadsBackAsTheSameText) {
  // Code page 1252 holds these lines, but the ANSI bytes of the rewrite have an even length and
  // detection takes them for UTF-16BE: written that way, the next check would read one line of
  // other characters. The rewrite carries the UTF-8 signature instead.
  PutHosts("# Cvopyri.\xFF\r\n\xFE\xFF##\r");
  EXPECT_EQ(1u, Check());
  EXPECT_EQ(0u, Repair());
  EXPECT_EQ("\xEF\xBB\xBF# Cvopyri.\xC3\xBF\r\n#\xC3\xBE\xC3\xBF##\r\n", Hosts());
  EXPECT_EQ(0u, Check());
  // Here detection finds no code page for the ANSI bytes of the rewrite at all.
  PutHosts("# Cvopyri.\xFF\r\n\xFE\xFF##\x0C");
  EXPECT_EQ(1u, Check());
  EXPECT_EQ(0u, Repair());
  EXPECT_EQ("\xEF\xBB\xBF# Cvopyri.\xC3\xBF\r\n#\xC3\xBE\xC3\xBF##\x0C\r\n", Hosts());
  EXPECT_EQ(0u, Check());
  // Without MLang (as under Wine) unmarked bytes are read in the ANSI code page when they survive
  // the round trip: an ANSI file is found, rewritten in ANSI without a mark, and read back.
  machine_->sim_system().RemoveLibrary(L"ole32.dll");
  PutHosts("# h\xF4tes\r\n127.0.0.1 localhost\r\n1.2.3.4 evil.test\r\n5.6.7.8 other.test\r\n");
  EXPECT_EQ(1u, Check());
  EXPECT_EQ(0u, Repair());
  EXPECT_EQ("# h\xF4tes\r\n127.0.0.1 localhost\r\n#1.2.3.4 evil.test\r\n#5.6.7.8 other.test\r\n", Hosts());
  EXPECT_EQ(0u, Check());
  // A marked file too is rewritten in ANSI, as nothing needs the mark.
  PutHosts("\xEF\xBB\xBF" "1.2.3.4 evil.test\r\n");
  EXPECT_EQ(1u, Check());
  EXPECT_EQ(0u, Repair());
  EXPECT_EQ("#1.2.3.4 evil.test\r\n", Hosts());
  EXPECT_EQ(0u, Check());
}

TEST_F(HostsItemTest, ReadOnlyHostsFileIsReplacedWithoutItsAttributes) {
  PutHosts("1.2.3.4 evil.test\r\n");
  os::Files& files = machine_->files();
  ASSERT_TRUE(files.SetFileAttributes(kHosts, os::kFileAttributeReadOnly | os::kFileAttributeHidden |
                                                  os::kFileAttributeSystem));
  EXPECT_EQ(0u, Repair());
  EXPECT_EQ("#1.2.3.4 evil.test\r\n", Hosts());
  const std::uint32_t attributes = files.GetFileAttributes(kHosts);
  EXPECT_EQ(0u, attributes & (os::kFileAttributeReadOnly | os::kFileAttributeHidden | os::kFileAttributeSystem));
}

TEST_F(HostsItemTest, SideFileCannotBeRedirected) {
  const std::wstring victim = L"C:\\Users\\user\\victim.txt";
  for (bool symbolic : {true, false}) {
    machine_->sim_files().PutFile(victim, "precious");
    PutHosts("1.2.3.4 evil.test\r\n");
    if (symbolic) {
      machine_->sim_files().CreateSymbolicLink(kFix, victim);
    } else {
      machine_->sim_files().CreateHardLink(kFix, victim);
    }
    EXPECT_EQ(0u, Repair()) << symbolic;
    EXPECT_EQ("precious", machine_->sim_files().FileBytes(victim)) << symbolic;
    EXPECT_EQ("#1.2.3.4 evil.test\r\n", Hosts()) << symbolic;
    EXPECT_FALSE(machine_->sim_files().Exists(kFix)) << symbolic;
  }
}

TEST_F(HostsItemTest, FailuresLeaveTheHostsFileInPlace) {
  PutHosts("1.2.3.4 evil.test\r\n");
  // A directory where the side file belongs: it cannot be created.
  machine_->sim_files().MakeDirectories(kFix);
  EXPECT_EQ(1u, Repair());
  EXPECT_EQ("1.2.3.4 evil.test\r\n", Hosts());
  ASSERT_TRUE(machine_->files().RemoveDirectory(kFix));
  // The hosts file held open by another process without delete sharing: the move fails, the
  // old file stays and so does its content.
  os::Handle held = machine_->files().CreateFile(kHosts, os::kGenericRead, os::kFileShareRead, os::kOpenExisting, 0);
  ASSERT_NE(os::InvalidHandle(), held);
  EXPECT_EQ(1u, Repair());
  EXPECT_EQ("1.2.3.4 evil.test\r\n", Hosts());
  machine_->files().CloseHandle(held);
  EXPECT_EQ(0u, Repair());
  EXPECT_EQ("#1.2.3.4 evil.test\r\n", Hosts());
}

TEST_F(HostsItemTest, TheStoreOpensTheSuitesExistingHostsMutex) {
  PutHosts("1.2.3.4 evil.test\r\n");
  EXPECT_EQ(1u, Check());
  os::Sync& sync = machine_->sync();
  os::Handle mutex = sync.CreateMutex(false, QVHostsStore::kMutexName);
  ASSERT_NE(nullptr, mutex);
  {
    QVHostsStore store;
    EXPECT_TRUE(store.alreadyExisted());
  }
  sync.CloseHandle(mutex);
}

// A hosts file the store cannot read in full could hide lines from the check: it is a fault, and
// the repair leaves it as it is rather than rewrite what it read of it.
TEST_F(HostsItemTest, FilesThatCannotBeReadInFullAreFaultsAndKept) {
  const std::string evil = "1.2.3.4 evil.test\r\n";
  const std::string hidden = std::string(kStockHosts) + std::string(1, '\0') + evil;
  struct Case {
    const char* name;
    std::string bytes;
    const wchar_t* reason;
  };
  const Case cases[] = {
      {"unmarked, zero byte", hidden, L"zero character"},
      {"unmarked, zero byte, even length", hidden + "#", L"zero character"},
      {"unmarked, zero unit", std::string("1\0.\0", 4) + std::string(2, '\0') + "2\0", L"zero character"},
      {"utf-8 mark, zero byte", "\xEF\xBB\xBF" + hidden, L"zero character"},
      {"utf-16le mark, zero unit", std::string("\xFF\xFE#\0\0\0" "1\0", 8), L"zero character"},
      {"utf-16be mark, zero unit", std::string("\xFE\xFF\0#\0\0\0" "1", 8), L"zero character"},
      {"utf-16le mark, odd byte count", std::string("\xFF\xFE" "1\0.\0" "2\0 \0x\0\r\0\n\0" "y", 17),
       L"read in full"},
      {"utf-16be mark, odd byte count", std::string("\xFE\xFF\0" "1\0.\0" "2\0 \0x" "y", 13), L"read in full"},
      {"larger than the read limit", std::string(kStockHosts) + evil + std::string(TextFile::kMaxSize, ' '),
       L"read limit"},
  };
  for (const Case& c : cases) {
    PutHosts(c.bytes);
    testing::ScopedLogCapture capture;
    EXPECT_EQ(1u, Check()) << c.name;
    EXPECT_EQ(1u, Repair()) << c.name;
    EXPECT_TRUE(Hosts() == c.bytes) << c.name;
    EXPECT_FALSE(machine_->sim_files().Exists(kFix)) << c.name;
    int reasons = 0;
    for (const std::wstring& message : capture.messages()) {
      if (message.find(c.reason) != std::wstring::npos) ++reasons;
    }
    EXPECT_EQ(2, reasons) << c.name;  // one from the check, one from the repair
  }
  // Zero bytes that are part of UTF-16 characters hide nothing: such a file is read as before.
  PutHosts(std::string("\xFF\xFE" "1\0 \0x\0", 8));
  EXPECT_EQ(1u, Check());
  EXPECT_EQ(0u, Repair());
  EXPECT_EQ("#1 x\r\n", Hosts());
}

// Another process of the suite holds the hosts mutex: the check waits for it before reading.
TEST(HostsItemMutexTest, CheckWaitsForTheHostsMutex) {
  ScopedMachineForTesting machine(os::sim::ClockMode::kReal);
  os::RegValue path{os::kRegSz, os::RegStringData(L"C:\\Windows\\System32\\drivers\\etc")};
  machine->sim_registry().Put(os::HkeyLocalMachine(), kParameters, L"DataBasePath", path);
  machine->sim_files().PutFile(kHosts, "1.2.3.4 evil.test\r\n");
  os::Sync& sync = machine->sync();
  os::Handle mutex = sync.CreateMutex(true, QVHostsStore::kMutexName);
  ASSERT_NE(nullptr, mutex);
  std::atomic<bool> done{false};
  std::uint32_t fault = 0xdead;
  std::thread checker([&] {
    CreateNetFixItem(kItemHosts)->Check(&fault);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done.load());
  EXPECT_TRUE(sync.ReleaseMutex(mutex));
  checker.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(1u, fault);
  // The check released the mutex: this thread takes it at once.
  EXPECT_EQ(os::kWaitObject0, sync.WaitForSingleObject(mutex, 0));
  sync.ReleaseMutex(mutex);
  sync.CloseHandle(mutex);
}

// Another owner keeps the hosts mutex: check and repair wait 30 s, then report that they could
// not look (a fault, nothing rewritten) and say so in the log.
TEST_F(HostsItemTest, HeldHostsMutexIsAFaultAfterThirtySeconds) {
  PutHosts("1.2.3.4 evil.test\r\n");
  testing::NamedMutexHolder holder(QVHostsStore::kMutexName);
  os::Clock& clock = machine_->clock();
  for (const bool repair : {false, true}) {
    const char* operation = repair ? "repair" : "check";
    QV::testing::ScopedLogCapture capture;
    const std::uint32_t start = clock.GetTickCount();
    EXPECT_EQ(1u, repair ? Repair() : Check()) << operation;
    EXPECT_EQ(30000u, clock.GetTickCount() - start) << operation;
    const std::vector<std::wstring> messages = capture.messages();
    EXPECT_EQ(1, std::count(messages.begin(), messages.end(),
                            std::wstring(L"hosts mutex wait timed out, hosts file not read\r\n")))
        << operation;
  }
  EXPECT_EQ("1.2.3.4 evil.test\r\n", Hosts());
  EXPECT_FALSE(machine_->sim_files().Exists(kFix));
  holder.LetGo();
  EXPECT_EQ(1u, Check());
}

}  // namespace
}  // namespace QV

#include "log_config_edit.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log_config_text.h"

namespace linkmend_host {
namespace {

const wchar_t kConfig[] = L"c:\\OrvoAvScan\\OrvoLog.xml";
const char kShown[] = "c:\\OrvoAvScan\\OrvoLog.xml";
const wchar_t kRecord[] = L"c:\\OrvoAvScan\\OrvoLog.xml.linkmend-record";
const wchar_t kSide[] = L"c:\\OrvoAvScan\\OrvoLog.xml.linkmend-new";
const char kUserConfig[] = "<Root>\r\n <Global LogLevel=\"0\">\r\n  <Exe Name=\"other.exe\" LogLevel=\"5\"/>\r\n </Global>\r\n</Root>\r\n";

// The process ends here, as by TerminateProcess.
struct Killed {};

// Files in memory. Each call that changes something counts as a step; the step numbered killAt
// kills the process: a write dies halfway through its bytes, a move or a delete before it acts.
class MemoryFiles final : public ConfigFiles {
 public:
  ReadResult Read(const std::wstring& path, size_t maxBytes, std::string* bytes) override {
    auto found = files.find(path);
    if (found == files.end()) return ReadResult::kMissing;
    if (found->second.size() > maxBytes) return ReadResult::kFailed;
    *bytes = found->second;
    return ReadResult::kRead;
  }
  bool Write(const std::wstring& path, const std::string& bytes) override {
    written.push_back(path);
    if (Step()) {
      files[path] = bytes.substr(0, bytes.size() / 2);
      throw Killed();
    }
    if (failing.count(path) != 0) return false;
    files[path] = bytes;
    return true;
  }
  bool MoveReplacing(const std::wstring& from, const std::wstring& to) override {
    if (Step()) throw Killed();
    auto found = files.find(from);
    if (failing.count(to) != 0 || found == files.end()) return false;
    files[to] = found->second;
    files.erase(from);
    return true;
  }
  bool Delete(const std::wstring& path) override {
    if (files.count(path) == 0) return true;
    if (Step()) throw Killed();
    if (failing.count(path) != 0) return false;
    files.erase(path);
    return true;
  }
  void MakeDirectory(const std::wstring&) override {}
  bool ClaimEdit() override {
    if (claimedElsewhere) return false;
    ++claims;
    return true;
  }
  void ReleaseEdit() override { --claims; }

  std::map<std::wstring, std::string> files;
  std::set<std::wstring> failing;  // writes, moves onto and deletes of these paths fail
  std::vector<std::wstring> written;
  int killAt = -1;
  int steps = 0;
  int claims = 0;  // held now
  bool claimedElsewhere = false;

 private:
  bool Step() { return steps++ == killAt; }
};

std::vector<std::wstring> Paths(const MemoryFiles& files) {
  std::vector<std::wstring> paths;
  for (const auto& file : files.files) paths.push_back(file.first);
  return paths;
}

// One run: install, the passes, restore. False when the run was killed.
bool RunOnce(MemoryFiles& files, std::vector<std::string>* notes = nullptr) {
  LogConfigEdit edit(files, kConfig, kShown);
  std::string error;
  try {
    EXPECT_TRUE(edit.Install("linkmend.exe", 5, &error)) << error;
    EXPECT_NE(files.files[kConfig].find(ExeEntry("linkmend.exe", 5)), std::string::npos);
    EXPECT_TRUE(edit.Restore(&error)) << error;
  } catch (const Killed&) {
    return false;
  }
  if (notes != nullptr) *notes = edit.TakeNotes();
  return true;
}

TEST(LogConfigEdit, TheFileIsPutBackByteForByteOrRemovedAndOnlySideFilesAreWritten) {
  for (const bool existed : {true, false}) {
    MemoryFiles files;
    if (existed) files.files[kConfig] = kUserConfig;
    std::vector<std::string> notes;
    ASSERT_TRUE(RunOnce(files, &notes));
    EXPECT_EQ(existed ? std::vector<std::wstring>{kConfig} : std::vector<std::wstring>{}, Paths(files));
    if (existed) {
      EXPECT_EQ(kUserConfig, files.files[kConfig]);
    }
    EXPECT_EQ(std::vector<std::string>{}, notes);
    // Never truncated and rewritten in place: every write goes to the side file, which a move
    // puts in place.
    for (const std::wstring& path : files.written) EXPECT_EQ(kSide, path);
    EXPECT_EQ(0, files.claims);
  }
}

// A run killed at every step of the install, during the run and at every step of the restore:
// the next run puts the file back first, installs its own entry, and puts that back too.
TEST(LogConfigEdit, ARunKilledAtAnyStepIsPutRightByTheNextRun) {
  MemoryFiles counted;
  counted.files[kConfig] = kUserConfig;
  ASSERT_TRUE(RunOnce(counted));
  const int steps = counted.steps;
  ASSERT_GE(steps, 6);  // record (write, move), entry (write, move), put back (write, move), record delete
  for (const bool existed : {true, false}) {
    for (int killAt = 0; killAt < steps; ++killAt) {
      MemoryFiles files;
      if (existed) files.files[kConfig] = kUserConfig;
      files.killAt = killAt;
      if (RunOnce(files)) continue;  // fewer steps without a file
      const std::string what = (existed ? "file, killed at step " : "no file, killed at step ") + std::to_string(killAt);
      files.killAt = -1;
      // The next run: what the module reads during it is this run's entry over the user's file.
      LogConfigEdit next(files, kConfig, kShown);
      std::string error;
      ASSERT_TRUE(next.Install("linkmend.exe", 4, &error)) << what << ": " << error;
      std::string expected = NewLogConfig("linkmend.exe", 4);
      if (existed) {
        ASSERT_TRUE(AddExeEntry(kUserConfig, "linkmend.exe", 4, &expected, &error));
      }
      EXPECT_EQ(expected, files.files[kConfig]) << what;
      ASSERT_TRUE(next.Restore(&error)) << what << ": " << error;
      EXPECT_EQ(existed ? std::vector<std::wstring>{kConfig} : std::vector<std::wstring>{}, Paths(files)) << what;
      if (existed) {
        EXPECT_EQ(kUserConfig, files.files[kConfig]) << what;
      }
    }
  }
}

// A run without --log-level puts back what a killed run left too, before the module reads the
// file, but never while another run holds the edit.
TEST(LogConfigEdit, EveryRunPutsBackALeftoverUnlessAnotherRunIsEditing) {
  for (const bool otherRunLive : {false, true}) {
    MemoryFiles files;
    std::string installed, error;
    ASSERT_TRUE(AddExeEntry(kUserConfig, "linkmend.exe", 5, &installed, &error));
    files.files[kConfig] = installed;
    files.files[kRecord] = EncodeLogConfigRecord(true, kUserConfig, installed, ExeEntry("linkmend.exe", 5));
    files.claimedElsewhere = otherRunLive;
    LogConfigEdit edit(files, kConfig, kShown);
    EXPECT_TRUE(edit.PutBackLeftover(&error)) << error;
    EXPECT_EQ(otherRunLive ? installed : std::string(kUserConfig), files.files[kConfig]);
    EXPECT_EQ(otherRunLive ? 1u : 0u, files.files.count(kRecord));
    EXPECT_EQ(otherRunLive ? 0u : 1u, edit.TakeNotes().size());
    EXPECT_EQ(0, files.claims);
  }
}

TEST(LogConfigEdit, ALeftoverRecordIsPutBackFirstAndSaidSo) {
  MemoryFiles files;
  std::string installed;
  std::string error;
  ASSERT_TRUE(AddExeEntry(kUserConfig, "linkmend.exe", 5, &installed, &error));
  files.files[kConfig] = installed;
  files.files[kRecord] = EncodeLogConfigRecord(true, kUserConfig, installed, ExeEntry("linkmend.exe", 5));
  LogConfigEdit edit(files, kConfig, kShown);
  ASSERT_TRUE(edit.Install("linkmend.exe", 4, &error)) << error;
  EXPECT_EQ((std::vector<std::string>{"an earlier run with --log-level did not finish: c:\\OrvoAvScan\\OrvoLog.xml "
                                      "put back as it was before that run"}),
            edit.TakeNotes());
  // The earlier entry is gone: only this run's is there.
  EXPECT_EQ(std::string::npos, files.files[kConfig].find(ExeEntry("linkmend.exe", 5)));
  ASSERT_TRUE(edit.Restore(&error)) << error;
  EXPECT_EQ(kUserConfig, files.files[kConfig]);
  EXPECT_EQ(0u, files.files.count(kRecord));
}

// An edit made while the passes run is kept: the file is put back only while it holds exactly
// what was installed; otherwise this run's entry is taken out, or the file left as it is.
TEST(LogConfigEdit, ChangesMadeDuringTheRunAreKept) {
  const std::string entry = ExeEntry("linkmend.exe", 5);
  const std::string theirs = "<Exe Name=\"third.exe\" LogLevel=\"4\" LogToFile=\"1\"/>";
  const struct {
    const char* what;
    std::string original;  // empty: no file
    // The file during the run, from what was installed.
    std::string (*change)(const std::string& installed, const std::string& entry, const std::string& theirs);
    std::string expected;  // empty: no file
    const char* note;
  } cases[] = {
      {"an entry added beside ours", kUserConfig,
       [](const std::string& installed, const std::string& entry, const std::string& theirs) {
         std::string changed = installed;
         changed.insert(changed.find(entry) + entry.size(), theirs);
         return changed;
       },
       std::string(kUserConfig).insert(std::string(kUserConfig).find("</Global>"), theirs),
       "c:\\OrvoAvScan\\OrvoLog.xml was changed during the run: removed this run's Exe entry and kept the other "
       "changes"},
      // The user's own file held an entry like ours already: only the one this run added goes.
      {"the original held the same entry", "<Root><Global>" + entry + "</Global></Root>",
       [](const std::string& installed, const std::string&, const std::string&) { return installed + "\r\n"; },
       "<Root><Global>" + entry + "</Global></Root>\r\n",
       "c:\\OrvoAvScan\\OrvoLog.xml was changed during the run: removed this run's Exe entry and kept the other "
       "changes"},
      {"replaced without our entry", kUserConfig,
       [](const std::string&, const std::string&, const std::string&) { return std::string("<Root/>"); },
       "<Root/>",
       "c:\\OrvoAvScan\\OrvoLog.xml was changed during the run and no longer holds this run's Exe entry: left as it "
       "is"},
      {"created by us, then edited", "",
       [](const std::string& installed, const std::string& entry, const std::string& theirs) {
         std::string changed = installed;
         changed.insert(changed.find(entry), theirs);
         return changed;
       },
       "", "c:\\OrvoAvScan\\OrvoLog.xml was changed during the run: removed this run's Exe entry and kept the other "
           "changes"},
  };
  for (const auto& c : cases) {
    MemoryFiles files;
    if (!c.original.empty()) files.files[kConfig] = c.original;
    LogConfigEdit edit(files, kConfig, kShown);
    std::string error;
    ASSERT_TRUE(edit.Install("linkmend.exe", 5, &error)) << c.what << ": " << error;
    const std::string installed = files.files[kConfig];
    files.files[kConfig] = c.change(installed, entry, theirs);
    ASSERT_TRUE(edit.Restore(&error)) << c.what << ": " << error;
    std::string expected = c.expected;
    if (expected.empty()) {
      expected = c.change(installed, entry, theirs);
      expected.erase(expected.find(entry), entry.size());
    }
    EXPECT_EQ(expected, files.files[kConfig]) << c.what;
    EXPECT_EQ(std::vector<std::string>{c.note}, edit.TakeNotes()) << c.what;
    EXPECT_EQ(0u, files.files.count(kRecord)) << c.what;
  }
}

TEST(LogConfigEdit, AFailedRestoreIsAnErrorNamingTheFileAndTheNextRunPutsItBack) {
  MemoryFiles files;
  files.files[kConfig] = kUserConfig;
  {
    LogConfigEdit edit(files, kConfig, kShown);
    std::string error;
    ASSERT_TRUE(edit.Install("linkmend.exe", 5, &error)) << error;
    files.failing.insert(kConfig);
    EXPECT_FALSE(edit.Restore(&error));
    EXPECT_NE(std::string::npos, error.find(kShown)) << error;
    EXPECT_EQ(1u, files.files.count(kRecord));
  }
  files.failing.clear();
  std::vector<std::string> notes;
  ASSERT_TRUE(RunOnce(files, &notes));
  EXPECT_EQ(kUserConfig, files.files[kConfig]);
  EXPECT_EQ(1u, notes.size());
}

TEST(LogConfigEdit, NothingChangesWhenTheEditCannotBegin) {
  const struct {
    const char* what;
    void (*prepare)(MemoryFiles&);
  } cases[] = {
      {"another run holds the edit", [](MemoryFiles& f) { f.claimedElsewhere = true; }},
      {"a record that cannot be understood", [](MemoryFiles& f) { f.files[kRecord] = "garbage"; }},
      {"a record that is cut short",
       [](MemoryFiles& f) { f.files[kRecord] = EncodeLogConfigRecord(true, "abc", "abcd", "e").substr(0, 60); }},
      {"the record cannot be written", [](MemoryFiles& f) { f.failing.insert(kRecord); }},
      {"the file cannot be replaced", [](MemoryFiles& f) { f.failing.insert(kConfig); }},
      {"the file is not XML", [](MemoryFiles& f) { f.files[kConfig] = "not xml"; }},
  };
  for (const auto& c : cases) {
    MemoryFiles files;
    files.files[kConfig] = kUserConfig;
    c.prepare(files);
    const std::map<std::wstring, std::string> before = files.files;
    LogConfigEdit edit(files, kConfig, kShown);
    std::string error;
    EXPECT_FALSE(edit.Install("linkmend.exe", 5, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(before, files.files) << c.what;
    EXPECT_TRUE(edit.Restore(&error)) << c.what;  // nothing installed, nothing to do
    EXPECT_EQ(before, files.files) << c.what;
    EXPECT_EQ(0, files.claims) << c.what;
  }
}

}  // namespace
}  // namespace linkmend_host

// The --log-level edit of the module's logger configuration, made so that the user's file is never
// lost: before the file changes, its original bytes (or the fact that there was none) and the
// bytes installed are recorded beside it; every write goes to a side file that then replaces its
// target in one move; and the file is put back only while it still holds exactly what was
// installed. A run killed at any point leaves the record, and the next run puts the file back
// first, by the same rules.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace linkmend_host {

// The file calls the edit makes: on Windows, or in memory for tests.
class ConfigFiles {
 public:
  enum class ReadResult { kRead, kMissing, kFailed };
  virtual ~ConfigFiles() = default;
  // Whole file, at most maxBytes; kFailed when larger or unreadable.
  virtual ReadResult Read(const std::wstring& path, size_t maxBytes, std::string* bytes) = 0;
  // Makes path anew (removing what was there, a link itself rather than its target), writes bytes
  // and flushes them to the disk.
  virtual bool Write(const std::wstring& path, const std::string& bytes) = 0;
  // Moves from over to, replacing it, and returns once the move is on the disk.
  virtual bool MoveReplacing(const std::wstring& from, const std::wstring& to) = 0;
  // True when path is gone afterwards (also when there was none).
  virtual bool Delete(const std::wstring& path) = 0;
  virtual void MakeDirectory(const std::wstring& path) = 0;
  // Claims the edit until ReleaseEdit or the end of the process, however it ends; false while
  // another run of the program holds it.
  virtual bool ClaimEdit() = 0;
  virtual void ReleaseEdit() = 0;
};

class LogConfigEdit {
 public:
  // configPath: the configuration; the record and the side file are named after it. shownPath:
  // the same path as notes and errors show it (UTF-8).
  LogConfigEdit(ConfigFiles& files, const std::wstring& configPath, const std::string& shownPath);
  LogConfigEdit(const LogConfigEdit&) = delete;
  LogConfigEdit& operator=(const LogConfigEdit&) = delete;

  // Puts back a file left edited by an earlier run that did not finish, adding a note that says
  // so. Nothing is done while another run holds the edit (its record is not a leftover). False,
  // with error, when the file could not be put back: the record stays.
  bool PutBackLeftover(std::string* error);

  // Puts back what an earlier run left, as PutBackLeftover, then adds the Exe entry for exeNameUtf8 at level. False, with error, when nothing was
  // installed; the file is then as this call found it or as the earlier run's record says.
  bool Install(const std::string& exeNameUtf8, uint32_t level, std::string* error);

  // Puts the file back as Install found it, when it still holds what was installed; else removes
  // this run's Exe entry if it is still there, else leaves it (each with a note). Does nothing
  // when nothing is installed. False, with error, when the file could not be put back: the record
  // stays for the next run. Safe to call from another thread while Install runs: it waits.
  bool Restore(std::string* error);

  // What the calls said a person should know, in order; cleared by the call.
  std::vector<std::string> TakeNotes();

  std::wstring recordPath() const { return recordPath_; }

 private:
  struct Record {
    bool existed = false;
    std::string original;
    std::string installed;
    std::string entry;
  };

  bool ReplaceFile(const std::wstring& path, const std::string& bytes);
  bool WriteRecord(const Record& record);
  // Reads the record: kMissing when there is none.
  ConfigFiles::ReadResult ReadRecord(Record* record, std::string* error);
  // Puts the file back by the record's rules and removes the record; prefix starts each note.
  bool PutBackLocked(const Record& record, const std::string& prefix, std::string* error);
  // With the edit claimed: a leftover record's file put back.
  bool PutBackLeftoverLocked(std::string* error);

  ConfigFiles& files_;
  const std::wstring configPath_;
  const std::wstring recordPath_;
  const std::wstring sidePath_;
  const std::string shownPath_;
  std::mutex lock_;
  bool installed_ = false;
  Record record_;
  std::vector<std::string> notes_;
};

// The record's own format, for tests that plant one.
std::string EncodeLogConfigRecord(bool existed, const std::string& original, const std::string& installed,
                                  const std::string& entry);

}  // namespace linkmend_host

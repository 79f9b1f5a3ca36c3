/*
 * Carries out the --log-level edit through ConfigFiles so that the configuration can always be put
 * back. Install claims the edit, puts back any leftover from an earlier run, writes a record of
 * the original and installed bytes beside the file, and only then replaces the file. Restore, or
 * the next run's PutBackLeftover, hands the record to PutBackLocked, which decides by comparing
 * the file's current bytes with it. Every write goes through ReplaceFile's side file, and lock_
 * guards installed_, record_ and notes_.
 */
#include "log_config_edit.h"

#include <utility>

#include "log_config_text.h"

namespace linkmend_host {
namespace {

// Larger configurations are refused rather than read: the logger's file is a few lines.
const size_t kMaxConfigBytes = 1 << 20;
// The record holds a configuration twice and the entry.
const size_t kMaxRecordBytes = 2 * kMaxConfigBytes + 4096;

// Every record starts with this exact line; DecodeRecord refuses anything else.
const char kRecordTitle[] = "linkmend.exe --log-level record\r\n";

std::wstring DirectoryOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  // Counts occurrences that do not overlap, searching on from the end of each: "aaaa" holds "aa"
  // twice.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// Reads "name N\r\n" at text[*at]; N is decimal, or "none" (missing is then set).
bool ReadField(const std::string& text, size_t* at, const char* name, size_t* value, bool* missing) {
  const std::string prefix = std::string(name) + " ";
  if (text.compare(*at, prefix.size(), prefix) != 0) return false;
  const size_t end = text.find("\r\n", *at);
  if (end == std::string::npos) return false;
  const std::string number = text.substr(*at + prefix.size(), end - *at - prefix.size());
  *at = end + 2;
  // Only a caller that passes missing accepts "none"; here that is the original field, where it
  // stands for a file that did not exist.
  if (missing != nullptr && number == "none") {
    *missing = true;
    *value = 0;
    return true;
  }
  // At most nine digits keeps each value under 10^9, so stoul cannot overflow and neither can the
  // sum of the three sizes.
  if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) return false;
  *value = static_cast<size_t>(std::stoul(number));
  if (missing != nullptr) *missing = false;
  return true;
}

bool DecodeRecord(const std::string& text, bool* existed, std::string* original, std::string* installed,
                  std::string* entry) {
  // sizeof counts the terminating zero, so subtracting one puts at just past the title.
  size_t at = sizeof(kRecordTitle) - 1;
  if (text.compare(0, at, kRecordTitle) != 0) return false;
  size_t originalSize = 0, installedSize = 0, entrySize = 0;
  bool missing = false;
  // The three sizes must account for every byte after the fields: with original 3, installed 5 and
  // entry 2, exactly 10 bytes must follow.
  if (!ReadField(text, &at, "original", &originalSize, &missing) ||
      !ReadField(text, &at, "installed", &installedSize, nullptr) ||
      !ReadField(text, &at, "entry", &entrySize, nullptr) ||
      text.size() - at != originalSize + installedSize + entrySize) {
    return false;
  }
  *existed = !missing;
  *original = text.substr(at, originalSize);
  *installed = text.substr(at + originalSize, installedSize);
  *entry = text.substr(at + originalSize + installedSize, entrySize);
  // An empty entry is refused: CountOf, searching for an empty string, would never move forward.
  return !entry->empty();
}

}  // namespace

std::string EncodeLogConfigRecord(bool existed, const std::string& original, const std::string& installed,
                                  const std::string& entry) {
  // With existed false the original's size is written as "none" and its bytes are left out, so
  // DecodeRecord reads it back as no file.
  return std::string(kRecordTitle) + "original " + (existed ? std::to_string(original.size()) : "none") +
         "\r\ninstalled " + std::to_string(installed.size()) + "\r\nentry " + std::to_string(entry.size()) + "\r\n" +
         (existed ? original : std::string()) + installed + entry;
}

LogConfigEdit::LogConfigEdit(ConfigFiles& files, const std::wstring& configPath, const std::string& shownPath)
    : files_(files),
      configPath_(configPath),
      recordPath_(configPath + L".linkmend-record"),
      sidePath_(configPath + L".linkmend-new"),
      shownPath_(shownPath) {}

std::vector<std::string> LogConfigEdit::TakeNotes() {
  std::lock_guard<std::mutex> hold(lock_);
  return std::move(notes_);
}

bool LogConfigEdit::ReplaceFile(const std::wstring& path, const std::string& bytes) {
  // The target is touched only by the move; when the write or the move fails, the side file is
  // removed and false returned.
  if (files_.Write(sidePath_, bytes) && files_.MoveReplacing(sidePath_, path)) return true;
  files_.Delete(sidePath_);
  return false;
}

bool LogConfigEdit::WriteRecord(const Record& record) {
  return ReplaceFile(recordPath_, EncodeLogConfigRecord(record.existed, record.original, record.installed, record.entry));
}

ConfigFiles::ReadResult LogConfigEdit::ReadRecord(Record* record, std::string* error) {
  std::string bytes;
  const ConfigFiles::ReadResult read = files_.Read(recordPath_, kMaxRecordBytes, &bytes);
  // A record over kMaxRecordBytes already comes back from Read as kFailed; one that reads but does
  // not decode becomes kFailed too, with an error telling the user what to do.
  if (read == ConfigFiles::ReadResult::kRead &&
      !DecodeRecord(bytes, &record->existed, &record->original, &record->installed, &record->entry)) {
    *error = "the record of an earlier run cannot be understood; " + shownPath_ +
             " is left as it is: compare it with that record, then delete the record";
    return ConfigFiles::ReadResult::kFailed;
  }
  if (read == ConfigFiles::ReadResult::kFailed) *error = "the record of an earlier run cannot be read";
  return read;
}

bool LogConfigEdit::PutBackLocked(const Record& record, const std::string& prefix, std::string* error) {
  std::string current;
  const ConfigFiles::ReadResult read = files_.Read(configPath_, kMaxConfigBytes, &current);
  if (read == ConfigFiles::ReadResult::kFailed) {
    *error = "cannot put back " + shownPath_ + ": it cannot be read";
    return false;
  }
  const bool exists = read == ConfigFiles::ReadResult::kRead;
  bool done = true;
  // The cases are tried in order: unchanged since the install, already as found, entry still
  // present, else left alone. Comparing counts tells this run's copy from copies already in the
  // original: an original holding the entry once and a file now holding it twice still has the
  // run's copy.
  if (exists && current == record.installed) {
    // Nobody changed it: back to the bytes found, or to no file.
    done = record.existed ? ReplaceFile(configPath_, record.original) : files_.Delete(configPath_);
  } else if (exists == record.existed && (!exists || current == record.original)) {
    // Already as it was found (a restore that ended before it removed the record).
  } else if (exists && CountOf(current, record.entry) > CountOf(record.existed ? record.original : "", record.entry)) {
    // Changed meanwhile: only the entry this run added goes, the last one, where it was put.
    std::string edited = current;
    edited.erase(edited.rfind(record.entry), record.entry.size());
    done = ReplaceFile(configPath_, edited);
    if (done) notes_.push_back(prefix + shownPath_ + " was changed during the run: removed this run's Exe entry and kept the other changes");
  } else {
    // This outcome still counts as done, so the record is removed and the next run does not look
    // at the file again.
    notes_.push_back(prefix + shownPath_ + " was changed during the run and no longer holds this run's Exe entry: left as it is");
  }
  if (!done) {
    *error = "cannot put back " + shownPath_ + ": it cannot be replaced";
    return false;
  }
  // The record goes only once the file is settled; any failure before this keeps it for the next
  // run's PutBackLeftover.
  if (!files_.Delete(recordPath_)) {
    *error = "cannot remove the record of the original " + shownPath_;
    return false;
  }
  return true;
}

bool LogConfigEdit::PutBackLeftoverLocked(std::string* error) {
  files_.Delete(sidePath_);  // a side file of a run killed while writing it
  Record leftover;
  const ConfigFiles::ReadResult readRecord = ReadRecord(&leftover, error);
  if (readRecord == ConfigFiles::ReadResult::kFailed) return false;
  // kMissing means no earlier run left anything, so nothing is put back.
  if (readRecord == ConfigFiles::ReadResult::kRead) {
    const std::string prefix = "an earlier run with --log-level did not finish: ";
    if (!PutBackLocked(leftover, prefix, error)) return false;
    notes_.push_back(prefix + shownPath_ + " put back as it was before that run");
  }
  return true;
}

bool LogConfigEdit::PutBackLeftover(std::string* error) {
  std::lock_guard<std::mutex> hold(lock_);
  // When this object has already installed, or another run holds the claim, there is nothing of
  // ours to put back and true is returned.
  if (installed_ || !files_.ClaimEdit()) return true;
  const bool done = PutBackLeftoverLocked(error);
  files_.ReleaseEdit();
  return done;
}

bool LogConfigEdit::Install(const std::string& exeNameUtf8, uint32_t level, std::string* error) {
  std::lock_guard<std::mutex> hold(lock_);
  if (installed_) return true;
  if (!files_.ClaimEdit()) {
    *error = "another linkmend.exe run with --log-level is using " + shownPath_ + "; try again when it has ended";
    return false;
  }
  // Released on every way out but success; Restore releases it then.
  struct Claim {
    ConfigFiles& files;
    bool keep = false;
    ~Claim() {
      if (!keep) files.ReleaseEdit();
    }
  } claim{files_};
  // The leftover goes first, so an earlier run's record is never overwritten by this run's.
  if (!PutBackLeftoverLocked(error)) return false;

  Record record;
  const ConfigFiles::ReadResult read = files_.Read(configPath_, kMaxConfigBytes, &record.original);
  if (read == ConfigFiles::ReadResult::kFailed) {
    *error = shownPath_ + " left as it is: it cannot be read (or is larger than 1 MiB)";
    return false;
  }
  record.existed = read == ConfigFiles::ReadResult::kRead;
  record.entry = ExeEntry(exeNameUtf8, level);
  if (!record.existed) {
    record.installed = NewLogConfig(exeNameUtf8, level);
    const std::wstring directory = DirectoryOf(configPath_);
    if (!directory.empty()) files_.MakeDirectory(directory);  // may exist already
  } else {
    std::string reason;
    if (!AddExeEntry(record.original, exeNameUtf8, level, &record.installed, &reason)) {
      *error = shownPath_ + " left as it is: " + reason;
      return false;
    }
  }
  // The record is written before the file changes, so a run killed after the replace always leaves
  // a record to restore from.
  if (!WriteRecord(record)) {
    *error = shownPath_ + " left as it is: the record of its original cannot be written beside it";
    return false;
  }
  if (!ReplaceFile(configPath_, record.installed)) {
    // The move did not happen, so the file still holds what was found and the record would only
    // mislead the next run.
    files_.Delete(recordPath_);
    *error = shownPath_ + " left as it is: it cannot be replaced";
    return false;
  }
  record_ = std::move(record);
  installed_ = true;
  claim.keep = true;
  return true;
}

bool LogConfigEdit::Restore(std::string* error) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!installed_) return true;
  // Cleared before the put-back, so a failed Restore is not retried by this object; its record
  // stays on disk for the next run.
  installed_ = false;
  const bool done = PutBackLocked(record_, std::string(), error);
  files_.ReleaseEdit();
  return done;
}

}  // namespace linkmend_host

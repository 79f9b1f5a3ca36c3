/*
 * Keeps each run as a JSON file named after its sequence number, with the copies produced by
 * FormatEntry written beside it. Save writes the copies before the JSON. Load parses the JSON and
 * reads the copies back through a callback. Sequences lists the runs by parsing file names, and
 * Prune deletes every file of the oldest runs beyond kKeptRuns.
 */
#include "journal/journal_store.h"

#include <algorithm>
#include <cstdio>

#include "os/machine.h"
#include "os/unique_handle.h"
#include "support/code_page.h"
#include "support/locations.h"

namespace QV {
namespace journal {
namespace {

// 16 MiB, the largest journal text that Load will read.
constexpr std::uint64_t kMaxJournalBytes = 16u << 20;

// "run-000042.json" -> 42; false for any other name.
bool SequenceOf(const std::wstring& name, std::uint32_t* sequence) {
  // The name must be "run-", six digits and ".json": 4 + 6 + 5 = 15 characters.
  if (name.size() != 15 || name.compare(0, 4, L"run-") != 0 || name.compare(10, 5, L".json") != 0) return false;
  std::uint32_t value = 0;
  for (std::size_t i = 4; i < 10; ++i) {
    if (name[i] < L'0' || name[i] > L'9') return false;
    value = value * 10 + static_cast<std::uint32_t>(name[i] - L'0');
  }
  *sequence = value;
  return true;
}

std::wstring RunPrefix(std::uint32_t sequence) {
  char prefix[16];
  // The number is zero-padded to six digits, so 42 gives "run-000042".
  std::snprintf(prefix, sizeof(prefix), "run-%06u", static_cast<unsigned>(sequence));
  return Utf8ToWide(prefix);
}

std::vector<std::wstring> Names(const std::wstring& folder) {
  std::vector<std::wstring> names;
  os::Files& files = os::CurrentMachine().files();
  os::FindData data;
  os::UniqueFindHandle search(files.FindFirstFile(folder + L"\\*", &data));
  if (!search.valid()) return names;
  do {
    // Only files are listed; subfolders are skipped, and a missing folder gives an empty list.
    if ((data.attributes & os::kFileAttributeDirectory) == 0) names.push_back(data.name);
  } while (files.FindNextFile(search.get(), &data));
  return names;
}

struct CopyContext {
  const JournalStore* store;
};

// This is the ParseEntry callback: it resolves a copy's name against the store's folder, capped at
// kMaxFileBytes.
bool ReadCopy(void* context, const std::string& name, std::string* bytes) {
  const JournalStore& store = *static_cast<CopyContext*>(context)->store;
  return ReadWholeFile(store.folder() + L"\\" + Utf8ToWide(name), kMaxFileBytes, bytes);
}

}  // namespace

std::wstring JournalStore::DefaultFolder() {
  std::wstring base = ExpandEnvironment(L"%ProgramData%");
  // A result that still holds '%' was not expanded. The fallback is then tried, and an empty path
  // is returned when neither variable expands.
  if (base.empty() || base.find(L'%') != std::wstring::npos) {
    base = ExpandEnvironment(L"%ALLUSERSPROFILE%");
    if (base.empty() || base.find(L'%') != std::wstring::npos) return std::wstring();
    base += L"\\Application Data";
  }
  return base + L"\\Linkmend\\journal";
}

std::wstring JournalStore::EntryPath(std::uint32_t sequence) const {
  return folder_ + L"\\" + RunPrefix(sequence) + L".json";
}

bool JournalStore::EnsureFolder() {
  os::Files& files = os::CurrentMachine().files();
  // Visits every prefix ending at a backslash, then the whole path, skipping empty prefixes and
  // drive parts ending in ':'. The results of CreateDirectory are ignored because the check at the
  // end decides.
  for (std::size_t at = folder_.find(L'\\'); ; at = folder_.find(L'\\', at + 1)) {
    const std::wstring part = at == std::wstring::npos ? folder_ : folder_.substr(0, at);
    if (!part.empty() && part.back() != L':' && files.GetFileAttributes(part) == os::kInvalidFileAttributes) {
      files.CreateDirectory(part);
    }
    if (at == std::wstring::npos) break;
  }
  const std::uint32_t attributes = files.GetFileAttributes(folder_);
  return attributes != os::kInvalidFileAttributes && (attributes & os::kFileAttributeDirectory) != 0;
}

std::vector<std::uint32_t> JournalStore::Sequences() {
  std::vector<std::uint32_t> sequences;
  for (const std::wstring& name : Names(folder_)) {
    std::uint32_t sequence = 0;
    if (SequenceOf(name, &sequence)) sequences.push_back(sequence);
  }
  std::sort(sequences.begin(), sequences.end());
  return sequences;
}

bool JournalStore::Save(const JournalEntry& entry, std::string* error) {
  std::vector<std::pair<std::string, std::string>> copies;
  const std::string text = FormatEntry(entry, &copies);
  for (const auto& copy : copies) {
    const std::wstring path = folder_ + L"\\" + Utf8ToWide(copy.first);
    // A copy never changes once written: the same name holds the same bytes.
    std::string existing;
    // A copy is rewritten only when its bytes differ, so saving the same run twice leaves
    // unchanged copies alone.
    if (ReadWholeFile(path, kMaxFileBytes, &existing) && existing == copy.second) continue;
    if (!WriteFileAtomically(path, copy.second)) {
      *error = "cannot write " + WideToUtf8(path);
      return false;
    }
  }
  // The JSON goes last, so a failed copy leaves the previous journal text in place.
  const std::wstring path = EntryPath(entry.sequence);
  if (!WriteFileAtomically(path, text)) {
    *error = "cannot write " + WideToUtf8(path);
    return false;
  }
  return true;
}

bool JournalStore::Load(std::uint32_t sequence, JournalEntry* entry, std::string* error) {
  const std::wstring path = EntryPath(sequence);
  std::string text;
  if (!ReadWholeFile(path, kMaxJournalBytes, &text)) {
    *error = WideToUtf8(path) + ": missing or unreadable";
    return false;
  }
  CopyContext context{this};
  std::string reason;
  if (!ParseEntry(text, &ReadCopy, &context, entry, &reason)) {
    *error = WideToUtf8(path) + ": " + reason;
    return false;
  }
  // Rejects a file whose contents carry a different sequence from the one in its name.
  if (entry->sequence != sequence) {
    *error = WideToUtf8(path) + ": it names another run";
    return false;
  }
  return true;
}

void JournalStore::Prune() {
  std::vector<std::uint32_t> sequences = Sequences();
  if (sequences.size() <= kKeptRuns) return;
  // The sequences are ascending, so the oldest remain in the list: with 23 runs, the first 3 are
  // deleted.
  sequences.resize(sequences.size() - kKeptRuns);
  os::Files& files = os::CurrentMachine().files();
  const std::vector<std::wstring> names = Names(folder_);
  for (std::uint32_t sequence : sequences) {
    // The dot ends the prefix, so every file of that run is matched.
    const std::wstring prefix = RunPrefix(sequence) + L".";
    for (const std::wstring& name : names) {
      if (name.compare(0, prefix.size(), prefix) == 0) files.DeleteFile(folder_ + L"\\" + name);
    }
  }
}

}  // namespace journal
}  // namespace QV

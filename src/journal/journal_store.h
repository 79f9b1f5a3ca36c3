// The journal's folder: one JSON file per repairing run ("run-000042.json"), the copies of file
// places beside it, every file written through a side file that replaces it in one move, and only
// the latest runs kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "journal/journal_entry.h"

namespace QV {
namespace journal {

constexpr std::size_t kKeptRuns = 20;

class JournalStore {
 public:
  explicit JournalStore(std::wstring folder) : folder_(std::move(folder)) {}

  // The per-machine folder: "Linkmend\journal" in the common application data folder
  // (%ProgramData%, or "Application Data" under %ALLUSERSPROFILE% where there is none).
  static std::wstring DefaultFolder();

  const std::wstring& folder() const { return folder_; }
  std::wstring EntryPath(std::uint32_t sequence) const;

  // Creates the folder and its parents.
  bool EnsureFolder();
  // The sequence numbers of the runs in the folder, oldest first.
  std::vector<std::uint32_t> Sequences();
  // Writes the entry's copies, then its JSON. False with a message naming the file that could not
  // be written.
  bool Save(const JournalEntry& entry, std::string* error);
  // Reads a run's journal. False with a message naming the file and the reason.
  bool Load(std::uint32_t sequence, JournalEntry* entry, std::string* error);
  // Removes the oldest runs and their copies until kKeptRuns are left.
  void Prune();

 private:
  std::wstring folder_;
};

}  // namespace journal
}  // namespace QV

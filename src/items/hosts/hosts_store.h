// The system's hosts file as the hosts file item sees it: every active line is suspect except
// the standard localhost line and the lines that pin a host name to the address the suite's DNS
// anti-hijack settings give it. One store serves one check or one repair.
#pragma once

#include <string>
#include <vector>

#include "items/hosts/anti_hijack_pins.h"
#include "items/hosts/hosts_pin_index.h"
#include "os/unique_handle.h"
#include "support/sync_guards.h"
#include "support/text_file.h"

namespace QV {

class QVHostsStore {
 public:
  // The suite's processes serialise their access to the hosts file with this mutex.
  static constexpr const wchar_t* kMutexName = L"A4C652B6-551C-4A59-A6B2-9ECB46820AAF";
  // Any process of the suite may hold the mutex; after this long the file counts as unreadable.
  static constexpr std::uint32_t kMutexWaitMs = 30000;
  // Lines longer than this many UTF-16 units are not looked at.
  static constexpr std::size_t kMaxLineLength = 399;

  QVHostsStore();
  ~QVHostsStore();
  QVHostsStore(const QVHostsStore&) = delete;
  QVHostsStore& operator=(const QVHostsStore&) = delete;

  // The hosts path from the TCP/IP parameters and the anti-hijack pins; false when either
  // cannot be had (an empty hostsPath() or a false pinsLoaded() tells which).
  bool Init();
  bool LoadAntiHijackPins();
  // The hosts file as read while holding the suite's hosts mutex (at most kMutexWaitMs). A
  // missing or empty file gives the empty text and no reason. A file with content that gives no
  // text, or a mutex still held by another owner, gives a reason that names why the file could
  // not be looked at. A file with a UTF-16 or UTF-32 mark also gives its bytes after the mark,
  // as the system's resolver reads them.
  struct Reading {
    std::wstring text;
    const wchar_t* unread = nullptr;
    std::string plainBytes;
  };
  void ReadHostsText(Reading* reading);
  // True when every line is acceptable (with names: for every name). A file that could not be
  // looked at, or whose plain bytes hold a line the resolver would use and the rule rejects, is
  // not acceptable: it could hide lines. Writes a log line naming the reason in those cases and
  // when the pins could not be loaded.
  bool Scan(const std::vector<std::wstring>& names);
  // Comments out the unacceptable lines through a side file; true when done or nothing to do.
  // A file that Scan would refuse for its reading is never rewritten: the rewrite would lose
  // what it hides.
  bool Fix(const std::vector<std::wstring>& names);
  bool IsLineAcceptable(const std::wstring& line, const std::wstring& name) const;
  // Moves the side file over the hosts file.
  bool ReplaceHostsFile(const std::wstring& fixPath);

  const std::wstring& hostsPath() const { return hostsPath_; }
  const AntiHijackPins& pins() const { return pins_; }
  bool pinsLoaded() const { return pinsLoaded_; }
  bool alreadyExisted() const { return alreadyExisted_; }

 private:
  // The line rule with a buffer for the squeezed line, reused from line to line.
  bool IsLineAcceptable(const std::wstring& line, const std::wstring& name, std::wstring* squeezed) const;
  bool IsLineAcceptableForAll(const std::wstring& line, const std::vector<std::wstring>& names,
                              std::wstring* squeezed) const;
  // Whether the reading hides nothing: false, with a log line from function naming the reason,
  // when the file could not be looked at or its plain bytes hold an entry the rule rejects.
  bool ReadInFull(const Reading& reading, const std::vector<std::wstring>& names, const wchar_t* function) const;
  // Whether every line of plain bytes that could be a resolver's entry is acceptable.
  bool PlainEntriesAcceptable(const std::string& plainBytes, const std::vector<std::wstring>& names) const;
  // The same for the bytes of a rewrite after a UTF-16 or UTF-32 mark; true without such a mark.
  bool RewriteHidesNothing(const std::string& bytes, const std::vector<std::wstring>& names) const;
  bool WriteSideFile(const std::wstring& fixPath, const std::string& bytes, os::UniqueFileHandle* file);

  AntiHijackPins pins_;
  HostsPinIndex pinIndex_;
  std::wstring hostsPath_;
  bool pinsLoaded_ = false;
  MutexRecord lock_;
  bool alreadyExisted_ = false;
};

// Reads the lines of a hosts text one by one without copying the text: every line feed ends a
// line (an empty one included), the text after the last one is a line only when it is not empty,
// and carriage returns are left out wherever they stand.
class HostsLineReader {
 public:
  explicit HostsLineReader(const std::wstring& text) : text_(text) {}
  // The next line into *line (its buffer is reused); false when there is none.
  bool Next(std::wstring* line);

  private:
  const std::wstring& text_;
  std::size_t at_ = 0;
  bool done_ = false;
};

// The lines of a hosts text as HostsLineReader reads them.
std::vector<std::wstring> HostsLines(const std::wstring& text);

// The bytes of the rewritten hosts file from its text, each line already ending in CR LF: the
// ANSI code page when it holds every character and the reader (marks first, then detection)
// reads the bytes back as the same text, else UTF-8 with its signature, else (an unpaired
// surrogate) UTF-16LE with its mark, so that nothing is lost.
std::string EncodeHostsText(const std::wstring& text);

}  // namespace QV

// Reads a text file of unknown encoding into wide text: a byte-order mark names UTF-8, UTF-16 or
// UTF-32 of either byte order; without one, the code page is detected. One object serves one
// read: Open, ReadAll, Close.
#pragma once

#include <cstdint>
#include <string>

#include "os/unique_handle.h"

namespace QV {

class TextFile {
 public:
  // Files larger than this are not read (outside input is bounded).
  static constexpr std::uint64_t kMaxSize = 16u * 1024u * 1024u;

  // Why ReadAll gave no text for a file that holds some: too large to be read; a zero character
  // inside, which ends the text for every reader of it and so could hide what follows; or UTF-16
  // that does not fill the file (an odd byte count, a short read).
  enum class Refusal { kNone, kTooLarge, kZeroCharacter, kIncomplete };

  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Opens an existing file for reading (shared for reading) and reads its byte-order mark.
  bool Open(const std::wstring& path);
  // The whole text after the mark; an empty file gives the empty text and true.
  bool ReadAll(std::wstring* text);
  void Close();

  int encoding() const { return encoding_; }
  int markLength() const { return markLength_; }
  std::int32_t detectedCodePage() const { return detectedCodePage_; }
  bool ok() const { return ok_; }
  Refusal refusal() const { return refusal_; }

 private:
  int markLength_ = 0;
  os::UniqueFileHandle file_;
  int encoding_ = 19;
  bool ok_ = true;
  std::int32_t detectedCodePage_ = -1;
  Refusal refusal_ = Refusal::kNone;
};

}  // namespace QV

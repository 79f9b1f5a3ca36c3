// The system's multi-language component (MLang), created through COM: which code pages fit a
// byte buffer, and which can hold a text. COM must be initialised on the thread (ComSession).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "os/system.h"
#include "os/unique_handle.h"

namespace QV {

// CoInitialize for the scope, CoUninitialize at its end when the start-up succeeded; both looked
// up in Ole32.dll through the library cache, skipped when missing.
class ComSession {
 public:
  ComSession();
  ~ComSession();
  ComSession(const ComSession&) = delete;
  ComSession& operator=(const ComSession&) = delete;

 private:
  bool initialized_ = false;
};

class MultiLanguage {
 public:
  // Creates the MLang object and queries the two interfaces; either may be missing.
  MultiLanguage();
  ~MultiLanguage();
  MultiLanguage(const MultiLanguage&) = delete;
  MultiLanguage& operator=(const MultiLanguage&) = delete;

  // The candidate code pages for bytes: two detections (the ANSI code page preferred, room for
  // one; none preferred, room for eight), each new code page once, in the reported order. Short
  // input is lengthened to 256 bytes by repeating it. False when detection is not possible.
  bool CollectCandidates(const char* bytes, std::size_t count, std::vector<std::uint32_t>* codePages);
  // Whether codePage is among the code pages proposed as able to hold text (room for eight).
  // False when the test cannot be made.
  bool OutboundHas(const std::wstring& text, std::uint32_t codePage);
  // Whether an outbound test asked of this object could not be made (no interface, or the call
  // failed), as opposed to answering without the code page.
  bool outboundUnanswered() const { return outboundUnanswered_; }

 private:
  // Released in the reverse order: the interfaces before the object they were queried from.
  os::UniqueComObject unknown_;
  os::UniqueComObject detector_;  // IMultiLanguage2
  os::UniqueComObject outbound_;  // IMultiLanguage3
  bool outboundUnanswered_ = false;
};

// The bytes that detection sees for input shorter than 256 bytes: with d = 256 - length,
// d + (d mod 4) bytes repeating the input from its start are appended.
std::string PadForDetection(const char* bytes, std::size_t count);

}  // namespace QV

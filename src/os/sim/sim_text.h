// The simulated machine's code pages: ICU stands in for the kernel's conversions, and a test sets
// the machine's ANSI code page.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <unicode/ucnv.h>

#include "os/sim/sim_call_log.h"
#include "os/text.h"

namespace os {
namespace sim {

class SimKernel;
class SimSystem;

class SimText final : public Text {
 public:
  SimText(SimKernel& kernel, SimSystem& system) : kernel_(kernel), system_(system) {}

  int MultiByteToWideChar(std::uint32_t codePage, const char* bytes, int length, wchar_t* out,
                          int capacity) override;
  int WideCharToMultiByte(std::uint32_t codePage, const wchar_t* text, int length, char* out,
                          int capacity) override;
  std::uint32_t GetACP() override { return ansiCodePage_.load(); }
  // ICU's simple case mapping of each code point.
  void MapLetterCase(LetterCase to, wchar_t* text, std::size_t length) override;
  // ICU's charset detector proposes the input code pages, most confident first (the preferred
  // code page first when it is among them); the outbound code pages are those of a fixed list,
  // the ANSI code page first, that hold the whole text.
  std::int32_t DetectInputCodepage(ComObject multiLanguage2, std::uint32_t flags, std::uint32_t preferredCodePage,
                                   const char* bytes, int length, int capacity,
                                   std::vector<std::uint32_t>* codePages) override;
  std::int32_t DetectOutboundCodePage(ComObject multiLanguage3, std::uint32_t flags, const wchar_t* text, int length,
                                      int capacity, std::vector<std::uint32_t>* codePages) override;

  // Set-up: the machine's ANSI code page (1252 unless set; 936 for a Chinese system).
  void SetAnsiCodePage(std::uint32_t codePage) { ansiCodePage_.store(codePage); }
  // Set-up: every conversion from or to this code page fails with ERROR_NO_UNICODE_TRANSLATION,
  // as for input the system will not convert (nullopt restores the conversions).
  void SetRefusedCodePage(std::optional<std::uint32_t> codePage);
  // Set-up: fixed answers of the input detection instead of ICU's (nullopt restores ICU); an
  // empty list makes the detection fail (E_FAIL).
  void SetInputCodePages(const std::optional<std::vector<std::uint32_t>>& codePages);

  // Inspection: the latest input detections made, as the bytes each saw and its preferred code
  // page (fewer than other call logs keep: each holds a whole input).
  struct InputDetection {
    std::string bytes;
    std::uint32_t preferredCodePage;
    int capacity;
  };
  std::vector<InputDetection> InputDetections();

 private:
  // Windows' argument checks of both conversions, then the converter of the code page (0: the
  // ANSI code page). Null, with ERROR_INVALID_PARAMETER, when either fails.
  UConverter* ConverterForCall(std::uint32_t codePage, bool hasInput, int length, int capacity, bool hasOut);

  SimKernel& kernel_;
  SimSystem& system_;
  std::atomic<std::uint32_t> ansiCodePage_{1252};
  std::mutex lock_;
  std::optional<std::vector<std::uint32_t>> inputCodePages_;
  std::optional<std::uint32_t> refusedCodePage_;
  CallLog<InputDetection, 64> inputDetections_;
  // ICU's answers for the bytes detected last, most recent first: a text is read twice per
  // detection (the preferred code page alone, then every candidate) and read again after each
  // rewrite, and ICU's statistics are the costliest step of a read.
  struct Detected {
    std::string bytes;
    std::vector<std::uint32_t> codePages;
  };
  static constexpr std::size_t kRememberedDetections = 4;
  std::vector<Detected> detected_;
};

}  // namespace sim
}  // namespace os

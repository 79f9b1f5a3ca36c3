// The simulated machine's code pages: ICU stands in for the kernel's conversions, and a test sets
// the machine's ANSI code page.
#pragma once

#include <atomic>
#include <cstdint>

#include "os/text.h"

namespace os {
namespace sim {

class SimKernel;

class SimText final : public Text {
 public:
  explicit SimText(SimKernel& kernel) : kernel_(kernel) {}

  int MultiByteToWideChar(std::uint32_t codePage, const char* bytes, int length, wchar_t* out,
                          int capacity) override;
  int WideCharToMultiByte(std::uint32_t codePage, const wchar_t* text, int length, char* out,
                          int capacity) override;
  std::uint32_t GetACP() override { return ansiCodePage_.load(); }

  // Set-up: the machine's ANSI code page (1252 unless set; 936 for a Chinese system).
  void SetAnsiCodePage(std::uint32_t codePage) { ansiCodePage_.store(codePage); }

 private:
  SimKernel& kernel_;
  std::atomic<std::uint32_t> ansiCodePage_{1252};
};

}  // namespace sim
}  // namespace os

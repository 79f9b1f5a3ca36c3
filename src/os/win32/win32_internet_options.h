/*
 * Declares the Windows form of InternetOptions, whose three calls each receive an EntryPoint to
 * call, along with a per-connection option list or an option number.
 */
#pragma once

#include "os/internet_options.h"

namespace os {
namespace win32 {

class Win32InternetOptions final : public InternetOptions {
 public:
  bool CallQueryPerConnectionOptions(EntryPoint fn, PerConnOptionList* list, std::uint32_t length) override;
  bool CallSetPerConnectionOptions(EntryPoint fn, std::uint32_t option, const PerConnOptionList& list,
                                   std::uint32_t length) override;
  bool CallSetOption(EntryPoint fn, std::uint32_t option) override;
};

}  // namespace win32
}  // namespace os

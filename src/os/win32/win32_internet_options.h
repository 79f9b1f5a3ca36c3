#pragma once

#include "os/internet_options.h"

namespace os {
namespace win32 {

class Win32InternetOptions final : public InternetOptions {
 public:
};

}  // namespace win32
}  // namespace os

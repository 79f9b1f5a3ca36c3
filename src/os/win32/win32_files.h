#pragma once

#include "os/files.h"

namespace os {
namespace win32 {

class Win32Files final : public Files {
 public:
};

}  // namespace win32
}  // namespace os

// Internal: hands a statement to a test's ScopedLogCapture, when one lives.
#pragma once

#include <cstdint>
#include <string>

namespace QV {

// Whether a test's ScopedLogCapture lives.
bool IsLogCaptureActive();
void CaptureLogStatement(std::uint32_t level, const std::wstring& message, const wchar_t* functionName, int line);

}  // namespace QV

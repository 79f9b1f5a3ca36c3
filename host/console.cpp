#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>


#include "console.h"
#include "report/progress_line.h"

namespace linkmend_host {
namespace {

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

const size_t kLegacyLineWidth = 79;

bool IsConsole(HANDLE handle, DWORD* mode) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR &&
         GetConsoleMode(handle, mode);
}

}  // namespace

OutputStream PrepareOutput(int which) {
  OutputStream stream;
  stream.file = which == 2 ? stderr : stdout;
  _setmode(_fileno(stream.file), _O_BINARY);
  HANDLE handle = GetStdHandle(which == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (IsConsole(handle, &mode)) {
    stream.terminal = true;
    stream.escapes = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
                     SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  return stream;
}

void Write(const OutputStream& stream, const std::string& text) {
  if (stream.file == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), stream.file);
  std::fflush(stream.file);
}

bool InputIsTerminal() {
  DWORD mode = 0;
  return IsConsole(GetStdHandle(STD_INPUT_HANDLE), &mode);
}

bool ReadLine(std::string* line) {
  line->clear();
  int c;
  while ((c = std::fgetc(stdin)) != EOF) {
    if (c == '\n') return true;
    if (c != '\r') line->push_back(static_cast<char>(c));
  }
  return !line->empty();
}

void ProgressDisplay::Show(const QV::report::RecordCopy& record, uint32_t elapsedMs) {
  if (stream_ == nullptr) return;
  if (!stream_->terminal) {
    Write(*stream_, QV::report::PlainProgressLine(record, elapsedMs));
    lineShown_ = true;
    return;
  }
  std::string line = QV::report::TerminalProgressLine(record, elapsedMs);
  if (!stream_->escapes) {
    // A console without escape sequences: blank out the rest of the line with spaces instead.
    const std::string erase = "\x1b[K";
    if (line.size() >= erase.size() && line.compare(line.size() - erase.size(), erase.size(), erase) == 0)
      line.resize(line.size() - erase.size());
    if (line.size() < kLegacyLineWidth + 1) line.append(kLegacyLineWidth + 1 - line.size(), ' ');
  }
  Write(*stream_, line);
  lineShown_ = true;
}

void ProgressDisplay::Finish() {
  if (stream_ == nullptr || !lineShown_) return;
  lineShown_ = false;
  if (!stream_->terminal) {
    Write(*stream_, "\n");  // a blank line between the progress lines and what follows
    return;
  }
  Write(*stream_, stream_->escapes ? QV::report::TerminalProgressClear()
                                   : "\r" + std::string(kLegacyLineWidth, ' ') + "\r");
}

}  // namespace linkmend_host

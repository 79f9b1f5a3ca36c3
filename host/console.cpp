/*
 * Gets the program's stdout and stderr ready and shows progress on them. PrepareOutput puts a
 * stream in binary mode and, when its handle is a console, marks it as a terminal and takes its
 * width; Write and ProgressDisplay go by those two fields. Show writes a padded line on a terminal
 * and a plain line elsewhere, and records that a line is up so that Finish knows whether anything
 * needs clearing or ending.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include "console.h"
#include "report/progress_line.h"

namespace linkmend_host {
namespace {

bool IsConsole(HANDLE handle, DWORD* mode) {
  // A character device is not enough by itself; GetConsoleMode must also succeed on the handle.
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
    CONSOLE_SCREEN_BUFFER_INFO info;
    // A failed query or a zero width keeps the default of 80 columns.
    if (GetConsoleScreenBufferInfo(handle, &info) && info.dwSize.X > 0) stream.width = static_cast<size_t>(info.dwSize.X);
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
  // False only when the input ended with nothing read, so a last line without "\n" is still
  // returned; an empty line ended by "\n" gives true, and a '\r' anywhere in the line is dropped.
  return !line->empty();
}

void ProgressDisplay::Show(const QV::report::RecordCopy& record, uint32_t elapsedMs) {
  if (stream_ == nullptr) return;
  if (!stream_->terminal) {
    Write(*stream_, QV::report::PlainProgressLine(record, elapsedMs));
    lineShown_ = true;
    return;
  }
  // Consoles on Windows before 10, and Wine's, print escape sequences as text: the line is
  // padded with blanks instead of erased.
  const std::string line = QV::report::PaddedProgressLine(record, elapsedMs, stream_->width);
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
  Write(*stream_, QV::report::PaddedProgressClear(stream_->width));
}

}  // namespace linkmend_host

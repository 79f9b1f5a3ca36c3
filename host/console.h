// The program's two output streams and its questions to the person at the terminal.
#pragma once

#include <cstdio>
#include <string>

#include "report/run_record.h"

namespace linkmend_host {

struct OutputStream {
  FILE* file = nullptr;
  bool terminal = false;  // a console, not a pipe or a file
  size_t width = 80;      // the console's columns
};

// Puts the stream in binary mode, so lines end in "\n" alone wherever they go, and finds out
// whether it is a console and how wide. which is 1 (stdout) or 2 (stderr).
OutputStream PrepareOutput(int which);

void Write(const OutputStream& stream, const std::string& text);

// Whether standard input is a terminal a person can answer from.
bool InputIsTerminal();

// Reads one line of standard input; false at its end.
bool ReadLine(std::string* line);

// Shows each record of a pass as it arrives: the updating line on a terminal, plain lines
// elsewhere, nothing when there is no stream.
class ProgressDisplay {
 public:
  explicit ProgressDisplay(const OutputStream* stream) : stream_(stream) {}
  void Show(const QV::report::RecordCopy& record, uint32_t elapsedMs);
  // Clears the updating line, or ends the plain lines with a blank one, so the report starts clean.
  void Finish();

 private:
  const OutputStream* stream_;
  bool lineShown_ = false;
};

}  // namespace linkmend_host

// The command line of linkmend.exe.
#pragma once

#include <cstdint>
#include <string>

#include "driver/command.h"

namespace linkmend_host {

using QV::driver::Command;

struct Options {
  Command command = Command::kCheck;
  std::string commandName;  // as typed: "check", "fix", ... or "--mode"
  int32_t mode = 0;         // the pass mode of --mode N
  bool json = false;        // one JSON document on stdout
  bool yes = false;         // no confirmation for the strong repair
  bool records = false;     // also print every record's fields as it arrives
  bool hasLogLevel = false;
  uint32_t logLevel = 0;    // --log-level N

  QV::driver::CommandRequest request() const {
    QV::driver::CommandRequest request;
    request.command = command;
    request.mode = mode;
    return request;
  }
};

extern const char kUsage[];

// Options may come in any order around the one command. False with a message for anything else.
bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error);

}  // namespace linkmend_host

#include "driver/command.h"

namespace QV {
namespace driver {
namespace {

struct CommandWord {
  const char* word;
  Command command;
};

const CommandWord kCommandWords[] = {
    {"check", Command::kCheck},           {"fix", Command::kFix},       {"repair", Command::kRepair},
    {"repair-all", Command::kRepairAll}, {"strong", Command::kStrong},   {"undo", Command::kUndo},
    {"history", Command::kHistory},
};

}  // namespace

bool CommandFromWord(const std::string& word, Command* command) {
  for (const CommandWord& entry : kCommandWords) {
    if (word == entry.word) {
      *command = entry.command;
      return true;
    }
  }
  return false;
}

std::string CommandTitle(const CommandRequest& request) {
  if (request.command == Command::kMode) return "--mode " + std::to_string(request.mode);
  for (const CommandWord& entry : kCommandWords) {
    if (request.command == entry.command) return entry.word;
  }
  return "?";
}

}  // namespace driver
}  // namespace QV

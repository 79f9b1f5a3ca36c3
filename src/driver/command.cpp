/*
 * Turns command words into Command values and back through one table, kCommandWords, which
 * CommandFromWord and CommandTitle both scan. Pass modes map to commands through a separate
 * switch, and EffectiveCommand uses that switch to turn "--mode N" into the command it stands for.
 */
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
  // kMode has no table entry, so its title is built here; for example, mode 4 gives "--mode 4".
  if (request.command == Command::kMode) return "--mode " + std::to_string(request.mode);
  for (const CommandWord& entry : kCommandWords) {
    if (request.command == entry.command) return entry.word;
  }
  // Reached only by a Command value that has no entry in the table.
  return "?";
}

bool CommandForMode(int32_t mode, Command* command) {
  switch (mode) {
    case 0: *command = Command::kCheck; return true;
    case 2: *command = Command::kRepair; return true;
    case 4: *command = Command::kRepairAll; return true;
    case 5: *command = Command::kStrong; return true;
    default: return false;
  }
}

Command EffectiveCommand(const CommandRequest& request) {
  Command command = request.command;
  // For example, mode 2 gives kRepair, while mode 3 matches no case and yields kMode.
  if (request.command == Command::kMode && !CommandForMode(request.mode, &command)) return Command::kMode;
  return command;
}

bool CommandRepairs(Command command) {
  return command == Command::kFix || command == Command::kRepair || command == Command::kRepairAll ||
         command == Command::kStrong;
}

}  // namespace driver
}  // namespace QV

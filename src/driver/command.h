// The commands both programs take, and the name a report gives the command that ran.
#pragma once

#include <cstdint>
#include <string>

namespace QV {
namespace driver {

// kUndo puts back what the latest repairing run changed, then checks; kHistory lists the runs
// and runs no pass.
enum class Command { kCheck, kFix, kRepair, kRepairAll, kStrong, kMode, kUndo, kHistory };

struct CommandRequest {
  Command command = Command::kCheck;
  int32_t mode = 0;  // the pass mode of "--mode N"
};

// "check", "fix", "repair", "repair-all", "strong", "undo", "history". False for any other word ("--mode" is an
// option with a number and is not a command word).
bool CommandFromWord(const std::string& word, Command* command);

// What the reports call the command: the word, or "--mode N".
std::string CommandTitle(const CommandRequest& request);

// The command a pass mode stands for: 0 check, 2 repair, 4 repair-all, 5 strong. False for any
// other number, which no command of the programs runs.
bool CommandForMode(int32_t mode, Command* command);

// The command that runs: "--mode N" is the command of mode N (kMode for a number no command has).
Command EffectiveCommand(const CommandRequest& request);

// True for the commands that repair and check again: fix, repair, repair-all, strong.
bool CommandRepairs(Command command);

}  // namespace driver
}  // namespace QV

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

}  // namespace driver
}  // namespace QV

#include "options.h"


namespace linkmend_host {

const char kUsage[] =
    "usage: linkmend.exe COMMAND [--json] [--yes] [--log-level N] [--records]\n"
    "commands:\n"
    "  check       check the seven items and say what is wrong\n"
    "  fix         check, repair what was found, check again and show before and after\n"
    "  repair      check, then repair what was found\n"
    "  repair-all  run every item's repair without a check\n"
    "  strong      reset the IP stack and Winsock (asks first; --yes does not ask)\n"
    "  undo        put back what the latest repairing run changed, then check (asks first)\n"
    "  history     list the journaled runs: time, command, changes, undone or not\n"
    "  --mode N    run one pass of mode N\n"
    "options:\n"
    "  --json          print one JSON document instead of the report\n"
    "  --yes           confirm the strong repair or the undo without asking\n"
    "  --log-level N   write the module's log for this run at level N (4 or 5 for its texts)\n"
    "  --records       also print every record's fields as it arrives\n";

namespace {

// A decimal number without sign or spaces; at most 2147483647, the largest level the logger
// reads back as the same number.
bool ParseNumber(const char* text, long long max, long long* value) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  long long number = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    number = number * 10 + (*p - '0');
    if (number > max) return false;
  }
  *value = number;
  return true;
}

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error) {
  Options parsed;
  bool haveCommand = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--json") {
      parsed.json = true;
    } else if (arg == "--yes") {
      parsed.yes = true;
    } else if (arg == "--records") {
      parsed.records = true;
    } else if (arg == "--log-level") {
      long long level = 0;
      if (i + 1 >= argc || !ParseNumber(argv[i + 1], 2147483647LL, &level)) {
        *error = "--log-level needs a level from 0 to 2147483647";
        return false;
      }
      parsed.hasLogLevel = true;
      parsed.logLevel = static_cast<uint32_t>(level);
      ++i;
    } else if (arg == "--mode") {
      long long mode = 0;
      if (haveCommand) {
        *error = "one command only: " + parsed.commandName + " and --mode";
        return false;
      }
      if (i + 1 >= argc || !ParseNumber(argv[i + 1], 2147483647LL, &mode)) {
        *error = "--mode needs a pass mode number";
        return false;
      }
      parsed.command = Command::kMode;
      parsed.commandName = "--mode";
      parsed.mode = static_cast<int32_t>(mode);
      haveCommand = true;
      ++i;
    } else if (!arg.empty() && arg[0] != '-' && !haveCommand) {
      if (!QV::driver::CommandFromWord(arg, &parsed.command)) {
        *error = "unknown command: " + arg;
        return false;
      }
      parsed.commandName = arg;
      haveCommand = true;
    } else if (!arg.empty() && arg[0] != '-') {
      *error = "one command only: " + parsed.commandName + " and " + arg;
      return false;
    } else {
      *error = "unknown option: " + arg;
      return false;
    }
  }
  if (!haveCommand) {
    *error = "no command given";
    return false;
  }
  *options = parsed;
  return true;
}

}  // namespace linkmend_host

/*
 * Turns argv into Options in a single left-to-right pass. Flags may appear anywhere, --log-level
 * and --mode consume the following argument, and exactly one command is allowed, either a word or
 * --mode N. The result is built in a local and copied out only on success, so after any error the
 * caller's Options stay as they were and error holds one message.
 */
#include "options.h"


namespace linkmend_host {

// main prints this to stdout for --help and to stderr after a parse error.
const char kUsage[] =
    "usage: linkmend.exe COMMAND [--json] [--yes] [--log-level N] [--records]\n"
    "       linkmend.exe --help | --version\n"
    "commands:\n"
    "  check       check every item and say what is wrong\n"
    "  fix         check, repair what was found, check again; a second round when the first\n"
    "              changed what the check finds and left faults\n"
    "  repair      check, repair what was found once, check again\n"
    "  repair-all  check, run every item's repair, check again\n"
    "  strong      check, reset the IP stack and Winsock, check again (asks first; --yes does\n"
    "              not ask; without a terminal it refuses)\n"
    "  --mode N    the command of pass mode N: 0 check, 2 repair, 4 repair-all, 5 strong\n"
    "  undo        put back what the latest repairing run changed, then check (asks first)\n"
    "  history     list the journaled runs: time, command, changes, undone or not\n"
    "  help, --help, -h  print this text\n"
    "  --version   print the versions of linkmend.exe and of the Linkmend.dll it loads\n"
    "options:\n"
    "  --json          print one JSON document instead of the report\n"
    "  --yes           confirm the strong repair or the undo without asking\n"
    "  --log-level N   write the module's log for this run at level N (4 or 5 for its texts)\n"
    "  --records       also print every record's fields as it arrives\n"
    "exit status: 0 nothing wrong after the last check, 1 faults remain or a pass did not end,\n"
    "2 usage errors, a refused strong repair or a Linkmend.dll that cannot be loaded\n";

namespace {

// A decimal number without sign or spaces; at most 2147483647, the largest level the logger
// reads back as the same number.
bool ParseNumber(const char* text, long long max, long long* value) {
  // The first character must be a digit, which rejects null, empty text, signs and leading spaces.
  if (text == nullptr || *text < '0' || *text > '9') return false;
  long long number = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    number = number * 10 + (*p - '0');
    // Checking after each digit keeps number at most max before the next multiply, so it cannot
    // overflow; "2147483648" fails on its last digit.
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
    // A bare "help" is a flag, not a command, so it can stand beside one.
    if (arg == "--help" || arg == "-h" || arg == "help") {
      parsed.help = true;
    } else if (arg == "--version") {
      parsed.version = true;
    } else if (arg == "--json") {
      parsed.json = true;
    } else if (arg == "--yes") {
      parsed.yes = true;
    } else if (arg == "--records") {
      parsed.records = true;
    } else if (arg == "--log-level") {
      long long level = 0;
      // A missing value, or one like "-1", fails here.
      if (i + 1 >= argc || !ParseNumber(argv[i + 1], 2147483647LL, &level)) {
        *error = "--log-level needs a level from 0 to 2147483647";
        return false;
      }
      parsed.hasLogLevel = true;
      parsed.logLevel = static_cast<uint32_t>(level);
      ++i;
    } else if (arg == "--mode") {
      long long mode = 0;
      // A second --mode also lands here, and a command word after --mode is caught by the branch
      // below.
      if (haveCommand) {
        *error = "one command only: " + parsed.commandName + " and --mode";
        return false;
      }
      if (i + 1 >= argc || !ParseNumber(argv[i + 1], 2147483647LL, &mode)) {
        *error = "--mode needs a pass mode number";
        return false;
      }
      Command modeCommand = Command::kMode;
      // The mapped command only validates the number; the stored command stays kMode, and main
      // maps it again through the request.
      if (!QV::driver::CommandForMode(static_cast<int32_t>(mode), &modeCommand)) {
        *error = "--mode takes 0 (check), 2 (repair), 4 (repair-all) or 5 (strong), not " + std::to_string(mode);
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
  // --help or --version alone needs no command.
  if (!haveCommand && !parsed.help && !parsed.version) {
    *error = "no command given";
    return false;
  }
  *options = parsed;
  return true;
}

}  // namespace linkmend_host

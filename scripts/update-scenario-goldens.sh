#!/bin/sh
# Rewrites the golden reports of the scenario library from this tree's linkmend-sim (linux
# preset). With no arguments every scenarios/*.golden is rewritten; name goldens to write only
# those, including new ones: scripts/update-scenario-goldens.sh scenarios/NAME.COMMAND.golden
# (scenarios/NAME.COMMAND.json.golden for the --json report). Read every rewritten golden before
# committing it: it must show what the scenario's machine really has.
set -eu
cd "$(dirname "$0")/.."
[ -f build/linux/CMakeCache.txt ] || cmake --preset linux >/dev/null
cmake --build --preset linux --target linkmend-sim >/dev/null
tool=build/linux/tools/linkmend-sim/linkmend-sim
if [ "$#" -eq 0 ]; then
  set -- scenarios/*.golden
fi
for golden in "$@"; do
  file=$(basename "$golden")
  name=${file%%.*}
  rest=${file#*.}
  command=${rest%%.*}
  json=
  case "$rest" in
    *.json.golden) json=--json ;;
  esac
  cmake -DTOOL="$tool" -DSCENARIO="scenarios/$name.json" -DCOMMAND="$command" -DJSON="$json" \
        -DGOLDEN="scenarios/$file" -DUPDATE=ON -P tools/linkmend-sim/check_golden.cmake
  echo "wrote scenarios/$file"
done

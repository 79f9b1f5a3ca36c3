#!/usr/bin/env bash
# Runs inside the private network: "fix --json" with a foreign line in the hosts file. stdout must
# be exactly one JSON document that reports the hosts file item's fault 1 before the repair and 0
# after it, with the fault's meaning, and the change the journal recorded; the progress goes to
# stderr.
# Usage: fix_json.sh HOST_EXE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scripts=$(cd "$here/../../scripts" && pwd)
host=$1
work=$(mktemp -d)
. "$here/foreign_hosts_line.sh"
trap 'restore_hosts_file; rm -rf "$work"' EXIT

"$scripts/wine-run.sh" "$host" fix --json >"$work/out.json" 2>"$work/err" </dev/null
status=$?
cat "$work/out.json" "$work/err"
[ $status -eq 0 ] || { echo "fix_json: exited with $status"; exit 1; }
grep -q 'hosts file: FAULT 0x1' "$work/err" || { echo "fix_json: no progress on stderr"; exit 1; }

python3 - "$work/out.json" <<'PY' || exit 1
import json, sys

with open(sys.argv[1], encoding="utf-8") as f:
    doc = json.load(f)  # fails on anything besides one document

def need(condition, what):
    if not condition:
        sys.exit("fix_json: " + what)

need(doc["command"] == "fix", "command")
need([p["mode"] for p in doc["passes"]] == [0, 2, 0], "passes: check, repair, check")
fields = {"last", "percent", "pace", "kind", "state", "item_id", "code", "flags", "tally", "extra"}
need(set(doc) == {"command", "passes", "items", "rounds", "faults_remaining", "exit_code", "changes", "not_undoable"},
     "document fields")
# The journal's change of the hosts file, in words, with the file's sizes before and after.
need(len(doc["changes"]) == 1, "one change")
change = doc["changes"][0]
need(set(change) == {"item", "place", "kind", "before", "after", "summary"}, "change fields")
need(change["item"] == "hosts file" and change["kind"] == "file", "the hosts file changed")
need(change["place"].lower().endswith("\\drivers\\etc\\hosts"), "the hosts file's path")
need(change["summary"] == "hosts file: 1 line commented out: 1.2.3.4 evil.test (copy kept)", "change summary")
need(doc["not_undoable"] == [], "nothing lasting")
for p in doc["passes"]:
    need(set(p) == {"mode", "elapsed_ms", "records"} and isinstance(p["elapsed_ms"], int), "pass fields")
    for r in p["records"]:
        need(set(r) == fields, "record fields %s" % sorted(r))
need(len(doc["passes"][0]["records"]) == 14 and len(doc["passes"][1]["records"]) == 2, "record counts")
items = doc["items"]
need([i["id"] for i in items] == list(range(7)), "item ids")
for item in items:
    need(set(item) == {"id", "name", "check", "after", "repair", "rounds"}, "item %d fields %s" % (item["id"], sorted(item)))
    if item["id"] != 4:
        need(item["check"]["fault"] == 0 and item["after"]["fault"] == 0, "item %d sound" % item["id"])
hosts = items[4]
need(hosts["name"] == "hosts file", "hosts item name")
need(hosts["check"]["fault"] == 1, "hosts fault 1 before")
need(hosts["check"]["meanings"] and "hosts file" in hosts["check"]["meanings"][0], "hosts meaning")
need(hosts["after"]["fault"] == 0 and hosts["after"]["meanings"] == [], "hosts fault 0 after")
need(hosts["repair"] == {"ran": True, "result": "reported-success", "state": "fixed"}, "hosts fixed")
need(doc["rounds"] == 1, "one round")
need(doc["faults_remaining"] == 0 and doc["exit_code"] == 0, "nothing remains")
PY
echo "fix_json: ok"

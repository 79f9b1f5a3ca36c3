// The live progress of a pass, one record at a time: an updating line for a terminal, or plain
// lines without control sequences for a pipe or a file.
#pragma once

#include <cstdint>
#include <string>

#include "report/run_record.h"

namespace QV {
namespace report {

// The record's percent clamped to 0..100; 100 for the single record of a repair-all or strong
// repair pass, which carries no percent of its own.
int DisplayPercent(const RecordCopy& record);

// What the record says in words: "checking DNS", "DNS: sound", "DNS: FAULT 0x4",
// "repairing hosts file", "hosts file: repaired", "check stopped", "strong repair: launched".
std::string ActivityText(const RecordCopy& record);

// "m:ss" (minutes grow past 59).
std::string ElapsedText(uint32_t elapsedMs);

// A carriage return, a bar of the display percent, the percent, the activity and the elapsed
// time, then an erase to the end of the line; no line break, so the next one overwrites it.
std::string TerminalProgressLine(const RecordCopy& record, uint32_t elapsedMs);

// Erases the terminal progress line, leaving the cursor at its start.
std::string TerminalProgressClear();

// The same line for a console that shows escape sequences as text (Windows consoles without
// virtual terminal processing, Wine's console): a carriage return and the text padded with
// blanks to width - 1 columns, so it covers a longer line before it.
std::string PaddedProgressLine(const RecordCopy& record, uint32_t elapsedMs, size_t width);

// Blanks out a padded progress line and returns the cursor to the start of the line.
std::string PaddedProgressClear(size_t width);

// "[ 40%] 0:05 DHCP service: sound" and a line break; only printable characters.
std::string PlainProgressLine(const RecordCopy& record, uint32_t elapsedMs);

}  // namespace report
}  // namespace QV

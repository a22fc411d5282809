#pragma once
// The operator's messages: printed on the console between blank lines and,
// with logging on, appended to the log file as "[INFO] <text>" lines, both in
// UTF-8 (the game's texts are code page 1252). No
// text is ever used as a format, and control characters (which a player's
// name could carry) are shown as '?', so no text forges a line or drives
// the terminal.
#include "server/server_config.h"

#include <cstdio>

constexpr int LOG_UNOPENED = 0;
constexpr int LOG_CLOSED = 1;
constexpr int LOG_OPEN = 2;
constexpr size_t LOG_LINE_SIZE = 1024;

struct LogFile {
    char path[CONFIG_PATH_SIZE]; // "kmr.log" until the log is opened
    int state;
    FILE* file;
};

extern LogFile log_file;
extern LogFile* log_handle; // nullptr until the log is opened

// Opens server_config.log_path for appending; the state becomes open when
// the file opened. Returns the handle.
LogFile* open_log();
void close_log();

// Appends one line: "[INFO] ", the text (at most 1022 characters in front
// of the newline), a newline; a text of more than 1018 characters is not
// written. Each line reaches the file at once, so a killed server keeps it.
void log_info(LogFile* handle, const char* text);

// The problem lines of report_problem (already UTF-8), logged when
// server:logging is 1.
void log_problem(const char* line);

// Prints "\n<text>\n" and, when server:logging is 1, logs the text.
void print_and_log(const char* text);

// Prints "\n<text>\n" only (console replies).
void print_reply(const char* text);

// Prints a set-up question as it is, without blank lines.
void print_prompt(const char* text);

// The text with each control character replaced by '?'.
void copy_printable_text(char* out, size_t size, const char* text);

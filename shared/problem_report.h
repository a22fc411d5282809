#pragma once
// Problems that keep a file or a setting from being used, each told the
// moment it happens as one line on standard error, and through the log hook
// where the program has one (the server's log while logging is on).

using ProblemLogHook = void (*)(const char* line);
void set_problem_log_hook(ProblemLogHook hook);

// One line from a format of the program's own; its arguments are file names,
// numbers and reasons (game text converted to UTF-8 by the caller). Control
// characters come out as '?', so no argument adds a line of its own.
void report_problem(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A data file that did not load: "<path>: the <kind> cannot be read (<the
// system's reason>)" when it does not open or read, else "<path>: the <kind>
// is damaged".
void report_unloaded_file(const char* path, const char* kind);

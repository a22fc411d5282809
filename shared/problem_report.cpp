/*
 * Turns a problem into one line of text, writes it to standard error and hands the same text to
 * the log hook if one is set. For a data file that did not load, it opens the file again to tell
 * an unreadable one from a damaged one.
 */
#include "shared/problem_report.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

static ProblemLogHook problem_log_hook = nullptr;

void set_problem_log_hook(ProblemLogHook hook)
{
    problem_log_hook = hook;
}

void report_problem(const char* format, ...)
{
    // Longer text is cut to 1023 characters.
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    for (char* p = line; *p; p++)
        if ((unsigned char)*p < 0x20 || *p == 0x7F)
            *p = '?';
    fprintf(stderr, "%s\n", line);
    fflush(stderr);
    if (problem_log_hook)
        problem_log_hook(line);
}

void report_unloaded_file(const char* path, const char* kind)
{
    FILE* file = fopen(path, "rb");
    int error = file ? 0 : errno;
    if (file) {
        // A folder opens but does not read.
        char byte;
        // An empty file also gives a short read, but without ferror, so it counts as damaged.
        if (fread(&byte, 1, 1, file) != 1 && ferror(file))
            error = errno ? errno : EIO;
        fclose(file);
    }
    if (error)
        report_problem("%s: the %s cannot be read (%s)", path, kind, strerror(error));
    else
        report_problem("%s: the %s is damaged", path, kind);
}

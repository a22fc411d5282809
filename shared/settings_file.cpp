/*
 * Loads a settings file by way of a temporary copy in which lines iniparser cannot take are left
 * empty. iniparser parses the copy, and a callback puts the real path back into its messages
 * before they reach standard error. The callback finds both paths in file-level pointers that are
 * set only around the parse, so two loads must not run at the same time. The caller owns the
 * returned dictionary.
 */
#include "shared/settings_file.h"

#include "shared/problem_report.h"

#include <iniparser.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

// iniparser reads the filtered copy; its messages name the real file.
const char* copy_path = nullptr;
const char* real_path = nullptr;

// Needs copy_path and real_path set. The search goes on behind the inserted path, so a real path
// that contains the copy's path cannot make the loop endless.
int report_parser_message(const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string message = text;
    for (size_t at = message.find(copy_path); at != std::string::npos; at = message.find(copy_path, at))
        message.replace(at, strlen(copy_path), real_path), at += strlen(real_path);
    fputs(message.c_str(), stderr);
    fflush(stderr);
    return 0;
}

// Length of a line without its trailing white space.
size_t trimmed_length(const char* line, size_t length)
{
    while (length > 0 && (line[length - 1] == ' ' || line[length - 1] == '\t' || line[length - 1] == '\r' ||
                          line[length - 1] == '\n' || line[length - 1] == '\v' || line[length - 1] == '\f'))
        length--;
    return length;
}

// Copies in to out with each line iniparser could not take left empty, so
// the line numbers of its own messages stay right. 0, or -1 on a read or
// write error.
int copy_taking_lines(FILE* in, FILE* out, const char* path)
{
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t got;
    int number = 0;
    size_t carried = 0; // characters of earlier lines that a backslash continues
    while ((got = getline(&line, &capacity, in)) >= 0) {
        number++;
        size_t length = (size_t)got;
        if (length > 0 && line[length - 1] == '\n')
            length--;
        // A first line of 600 characters ending in a backslash carries 599; a second one of 500
        // makes 1099, above 1022, and is left empty. The empty line also ends the continuation, so
        // the count restarts at 0.
        if (carried + length > (size_t)SETTINGS_LINE_LIMIT || memchr(line, '\0', length)) {
            report_problem("%s: line %d is longer than %d characters; it is skipped", path, number,
                           SETTINGS_LINE_LIMIT);
            fputc('\n', out);
            carried = 0;
            continue;
        }
        fwrite(line, 1, (size_t)got, out);
        // White space behind the backslash is ignored, so such a line still counts as continued.
        size_t kept = trimmed_length(line, length);
        // The backslash itself is overwritten by the next line.
        carried = kept > 0 && line[kept - 1] == '\\' ? carried + kept - 1 : 0;
    }
    int failed = ferror(in);
    free(line);
    return failed ? -1 : 0;
}

} // namespace

dictionary* load_settings_file(const char* path, int* result)
{
    // Stored in *result at once, so the early returns below report this value unless they set
    // another.
    int status = SETTINGS_UNREADABLE;
    if (result)
        *result = status;
    FILE* in = fopen(path, "r");
    if (!in) {
        if (errno == ENOENT) {
            if (result)
                *result = SETTINGS_MISSING;
        } else {
            report_problem("%s cannot be read (%s)", path, strerror(errno));
        }
        return nullptr;
    }
    const char* folder = getenv("TMPDIR");
    std::string copy = std::string(folder && *folder ? folder : P_tmpdir) + "/kmr-settings-XXXXXX";
    // mkstemp replaces the X characters inside copy itself, which from here on holds the real
    // name.
    int fd = mkstemp(copy.data());
    FILE* out = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!out) {
        if (fd >= 0)
            close(fd);
        fclose(in);
        report_problem("%s cannot be read (no room for its copy: %s)", path, strerror(errno));
        return nullptr;
    }
    int copied = copy_taking_lines(in, out, path);
    // Saved before fclose, which may change errno.
    int read_error = errno;
    fclose(in);
    // Written data may still sit in the buffer, so a full disk can show only when the copy is
    // closed. An earlier copy error keeps its own reason.
    if (fclose(out) != 0 && copied == 0) {
        copied = -1;
        read_error = errno;
    }
    dictionary* settings = nullptr;
    if (copied != 0) {
        report_problem("%s cannot be read (%s)", path, strerror(read_error));
    } else {
        copy_path = copy.c_str();
        real_path = path;
        iniparser_set_error_callback(report_parser_message);
        settings = iniparser_load(copy.c_str());
        // The callback goes before the pointers are cleared, because it would search for a null
        // path otherwise.
        iniparser_set_error_callback(nullptr);
        copy_path = real_path = nullptr;
        if (settings)
            status = SETTINGS_LOADED;
    }
    unlink(copy.c_str());
    if (result)
        *result = status;
    return settings;
}

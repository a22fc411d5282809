#include "server/server_log.h"

#include "engine/platform/code_page.h"

#include <cstring>

LogFile log_file = {"kmr.log", LOG_UNOPENED, nullptr};
LogFile* log_handle = nullptr;

static const char LOG_LEVEL_TAG[] = "[INFO]";
static const size_t LOG_TEXT_MAX = LOG_LINE_SIZE - 6;   // longer texts are not logged
static const size_t LOG_LINE_MAX = LOG_LINE_SIZE - 2;   // characters in front of the newline

static char to_printable(char c)
{
    unsigned char u = (unsigned char)c;
    return u < 0x20 || u == 0x7F ? '?' : c;
}

void copy_printable_text(char* out, size_t size, const char* text)
{
    if (size == 0)
        return;
    size_t i = 0;
    for (; text[i] && i + 1 < size; i++)
        out[i] = to_printable(text[i]);
    out[i] = '\0';
}

// The game's texts are one byte per character; the terminal and the log
// read UTF-8.
static void write_printable(FILE* stream, const char* text)
{
    char piece[256];
    char utf8[sizeof piece * 3];
    while (*text) {
        size_t n = 0;
        for (; text[n] && n + 1 < sizeof piece; n++)
            piece[n] = to_printable(text[n]);
        piece[n] = '\0';
        text += n;
        utf8_from_cp1252(utf8, sizeof utf8, piece);
        fputs(utf8, stream);
    }
}

LogFile* open_log()
{
    snprintf(log_file.path, sizeof log_file.path, "%s", server_config.log_path);
    if (log_file.state != LOG_OPEN) {
        log_file.file = fopen(log_file.path, "a");
        if (log_file.file)
            log_file.state = LOG_OPEN;
    }
    return &log_file;
}

void close_log()
{
    if (log_file.state == LOG_OPEN && log_file.file) {
        fflush(log_file.file);
        fclose(log_file.file);
        log_file.file = nullptr;
    }
    log_file.state = LOG_CLOSED;
}

// One "[INFO] " line; game text (code page 1252) is turned into UTF-8 on
// the way, a line that already is UTF-8 goes as it is. The limits count
// characters of the text as given.
static void write_log_line(LogFile* handle, const char* text, bool game_text)
{
    if (!handle || handle->state != LOG_OPEN || !handle->file)
        return;
    if (strlen(text) > LOG_TEXT_MAX)
        return;
    char line[LOG_LINE_SIZE];
    size_t length = sizeof LOG_LEVEL_TAG - 1;
    memcpy(line, LOG_LEVEL_TAG, length);
    line[length++] = ' ';
    for (const char* p = text; *p && length < LOG_LINE_MAX; p++)
        line[length++] = to_printable(*p);
    line[length] = '\0';
    char utf8[LOG_LINE_SIZE * 3 + 1];
    size_t bytes = game_text ? utf8_from_cp1252(utf8, sizeof utf8 - 1, line) : length;
    if (!game_text)
        memcpy(utf8, line, length);
    utf8[bytes++] = '\n';
    fwrite(utf8, 1, bytes, handle->file);
    fflush(handle->file);
}

void log_info(LogFile* handle, const char* text)
{
    write_log_line(handle, text, true);
}

void log_problem(const char* line)
{
    if (server_config.logging == 1)
        write_log_line(log_handle, line, false);
}

void print_and_log(const char* text)
{
    print_reply(text);
    if (server_config.logging == 1)
        log_info(log_handle, text);
}

void print_reply(const char* text)
{
    fputc('\n', stdout);
    write_printable(stdout, text);
    fputc('\n', stdout);
    fflush(stdout);
}

void print_prompt(const char* text)
{
    fputs(text, stdout);
    fflush(stdout);
}

/*
 * Tests whether an address stands in a text list and adds entries to one. Entries are compared as
 * text, so an address must be spelled exactly as format_dotted_address writes it. No list is held
 * in memory: a test reads the file anew and sees entries appended before it.
 */
#include "server/address_list.h"

#include "engine/platform/code_page.h"
#include "server/server_log.h"
#include "shared/problem_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

void format_dotted_address(uint32_t address, char out[DOTTED_ADDRESS_SIZE])
{
    // Network order puts the first part at the lowest memory address, so reading bytes works on
    // hosts of either byte order.
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&address);
    snprintf(out, DOTTED_ADDRESS_SIZE, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

constexpr int LIST_PIECE_SIZE = 64; // 63 characters and a NUL

static int is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int is_address_listed(const char* file_name, const char* address)
{
    FILE* file = fopen(file_name, "r");
    if (!file) {
        // No file lists nobody; a file that is there but unreadable would
        // silently lift every ban.
        if (errno != ENOENT)
            report_problem("%s cannot be read (%s); its entries are not applied", file_name, strerror(errno));
        return 0;
    }
    char piece[LIST_PIECE_SIZE];
    int listed = 0;
    while (!listed && fgets(piece, sizeof piece, file)) {
        char* word = piece;
        while (*word && is_blank(*word))
            word++;
        char* end = word;
        while (*end && !is_blank(*end))
            end++;
        *end = '\0';
        if (*word == '\0' || *word == '#')
            continue;
        listed = strcmp(word, address) == 0;
    }
    // fgets returns null both at the end of the file and on a failure; ferror tells them apart.
    if (!listed && ferror(file))
        report_problem("%s cannot be read (%s); its entries are not applied", file_name, strerror(errno));
    fclose(file);
    return listed;
}

int append_address_list_entry(const char* file_name, uint32_t address, const char* name)
{
    FILE* file = fopen(file_name, "a");
    if (!file)
        return -1;
    char dotted[DOTTED_ADDRESS_SIZE];
    format_dotted_address(address, dotted);
    char printable[64];
    copy_printable_text(printable, sizeof printable, name);
    // A cp1252 character takes at most three bytes in UTF-8.
    char utf8[sizeof printable * 3];
    utf8_from_cp1252(utf8, sizeof utf8, printable);
    fprintf(file, "\n%s\t# %s", dotted, utf8);
    // The short entry usually sits in the stream's buffer until fclose, so a full disk shows up
    // here.
    return fclose(file) == 0 ? 0 : -1;
}

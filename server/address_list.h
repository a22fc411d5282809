#pragma once
#include <cstdint>

// The two address lists of the server's working folder: a line whose first
// word is a dotted IPv4 address lists that address; a first word beginning
// with '#' is a comment.

constexpr const char BAN_LIST_FILE[] = "banlist.txt";
constexpr const char ADMIN_LIST_FILE[] = "adminlist.txt";
constexpr int DOTTED_ADDRESS_SIZE = 16;

// "a.b.c.d" of an address in network order, as ENet holds it.
void format_dotted_address(uint32_t address, char out[DOTTED_ADDRESS_SIZE]);

// 1 when the file lists the dotted address (exact text), 0 otherwise or when
// the file cannot be read (a file that exists but cannot be read is named on
// standard error and in the log). The file is read in pieces of at most 63
// characters, each taken up to its line end.
int is_address_listed(const char* file_name, const char* address);

// Appends a line end, the dotted address (network order), a tab, "# " and
// the name in UTF-8, with its control characters shown as '?' so a name
// cannot add a line of its own. 0, or -1 when the file cannot be opened.
int append_address_list_entry(const char* file_name, uint32_t address, const char* name);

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
// the file cannot be read. The file is read in pieces of at most 63
// characters, each taken up to its line end.
int is_address_listed(const char* file_name, const char* address);

// Appends a line "<address>\t# <name>" after a line end; a control
// character in name becomes a blank, so no name adds a line of its own.
// Nothing is written when the file cannot be opened.
void append_address_list(const char* file_name, const char* address, const char* name);

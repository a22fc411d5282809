#pragma once
#include <cstdint>

// The address lists banlist.txt and adminlist.txt in the working folder.

constexpr const char ADMIN_LIST_FILE[] = "adminlist.txt";

// Appends a line end, the dotted address (network order), a tab, "# " and
// the name, with its control characters shown as '?' so a name cannot add
// a line of its own. 0, or -1 when the file cannot be opened.
int append_address_list_entry(const char* file_name, uint32_t address, const char* name);

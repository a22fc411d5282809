#include "server/address_list.h"

#include "server/server_log.h"

#include <cstdio>

#include <arpa/inet.h>

int append_address_list_entry(const char* file_name, uint32_t address, const char* name)
{
    FILE* file = fopen(file_name, "a");
    if (!file)
        return -1;
    in_addr host;
    host.s_addr = address;
    char dotted[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &host, dotted, sizeof dotted);
    char printable[64];
    copy_printable_text(printable, sizeof printable, name);
    fprintf(file, "\n%s\t# %s", dotted, printable);
    return fclose(file) == 0 ? 0 : -1;
}

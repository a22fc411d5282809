// A program that embeds the server through the shared library's exports:
// it runs the server until the operator quits, then keeps the hosts until
// it is told on standard input to shut the server down.
#include "server/exports.h"

#include <cstdio>

int main()
{
    int result = kmr_server(1);
    printf("\nembedded run returned %d\n", result);
    fflush(stdout);
    char line[64];
    if (!fgets(line, sizeof line, stdin))
        return 2;
    deinit_server();
    printf("\nembedded server shut down\n");
    fflush(stdout);
    return result == 0 ? 0 : 1;
}

/*
 * Runs the server through kmr_server(0) and returns its result as exit status.
 */
#include "server/exports.h"

int main()
{
    return kmr_server(0);
}

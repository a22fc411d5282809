/*
 * Hands the command line to client_main, whose result becomes the process's exit status.
 */
#include "client/game/client_main.h"

int main(int argc, char** argv)
{
    return client_main(argc, argv);
}

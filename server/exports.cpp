// The embeddable server: the four entry points live in server_lib; naming
// them here makes the linker take them (and all they use) into the shared
// library, and exports.map keeps every other symbol local.
#include "server/exports.h"

__attribute__((used)) static int (*const entry_points[])(int) = {kmr_server, init_kmr_server};
__attribute__((used)) static int (*const entry_points_no_argument[])() = {run_kmr_server, deinit_server};

// bench-libs: server_lib test_support
// A 32-bot game of capture the flag on a generated landscape: besides
// moving, building and digging, the bots fire in bursts with hit reports,
// reload and throw grenades. Prints tick time p50/p99/max (server_bench.h).
#include "bench/server_bench.h"

int main()
{
    return run_server_bench("bench_server_game", true);
}

// bench-libs: server_lib test_support
// 32 bots join a server on a generated landscape at once and then move,
// switch tools, build and dig; tick time p50/p99/max and the joins' worst
// tick gap (server_bench.h).
#include "bench/server_bench.h"

int main()
{
    return run_server_bench("bench_server_load", false);
}

#pragma once
// The four entry points an embedding program drives the server through:
// init_kmr_server once, then run_kmr_server (returns when the operator
// quits), then deinit_server; kmr_server does the first two in one call.

extern "C" {
// 0 started; -2 the console set-up failed; -1 the configured set-up failed.
int init_kmr_server(int embedded);
// 0 after quit or exit.
int run_kmr_server();
int deinit_server();
// What init_kmr_server returned when not 0, else what run_kmr_server returned.
int kmr_server(int embedded);
}

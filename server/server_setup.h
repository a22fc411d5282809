#pragma once
// The two ways of choosing a game's settings; both end in start_server.

// Asks on the console. What start_server returned, or -2 at the end of
// input.
int setup_interactive();

// Takes the settings from server_config.ini. What start_server returned.
int setup_from_config();

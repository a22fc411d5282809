#pragma once
// The client's data files for tests that run it from a folder of their own:
// it works from its folder and rewrites its settings there.
#include <string>

// Links languages/, png/, wav/, fonts/ and kv6/ of the run folder into
// folder, each unless the folder has its own. 0, or 1.
int link_client_data(const std::string& folder);

#pragma once
// The client's data files for tests that run it from a folder of their own:
// it works from its folder and rewrites its settings there.
#include <string>

// Links languages/ (unless the folder has its own), png/, wav/, fonts/ and
// kv6/ of the run folder into folder; when the run folder has no models,
// model files of the sizes the client checks are written instead. 0, or 1.
int link_client_data(const std::string& folder);

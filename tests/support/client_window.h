#pragma once
// The real client program in a window on a test display, started as a
// person starts it: from a folder of its own holding the program and its
// data files.
#include "tests/support/server_process.h"
#include "tests/support/x_session.h"

#include <string>
#include <vector>

constexpr const char* LOCAL_SERVER_ARGUMENT = "xyz://16777343/"; // 127.0.0.1 after six characters

// Starts the client on the session's display with args; config is written
// as its config.ini unless empty (a first start). It says which screen it
// shows on standard error (KMR_TRACE_SCREENS), and with trace_frames every
// frame's times too. 0, or 1.
int start_client_in_window(ServerProcess* client, const XSession* x, const std::string& config,
                           const std::vector<std::string>& args = {LOCAL_SERVER_ARGUMENT}, bool trace_frames = false);

// Waits until the client reported screen (0 name entry .. 4 game) at or
// after offset from of its standard error.
bool wait_for_client_screen(ServerProcess* client, int screen, int timeout_ms, size_t from = 0);

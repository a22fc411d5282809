#pragma once
// Shared pieces of the end-to-end tests of the client program.
#include "tests/e2e/e2e_helpers.h"
#include "tests/support/client_folder.h"

#include <signal.h>

#include <cstdlib>
#include <string>
#include <vector>

// Generous: the sanitizer build starts slowly, and a failed connection
// waits 2.5 s.
constexpr int CLIENT_E2E_MS = 60000;
// The server on this machine: 127.0.0.1 after any six characters.
inline const std::string ADDRESS = "xyz://16777343/";

// The client program, run as a person runs it, through the same runner.
using ClientProcess = ServerProcess;

inline void prepare_client_e2e()
{
    load_test_language();
    setenv("KMR_TRACE_SCREENS", "1", 1); // the client says which screen it shows
}

// A client in a fresh folder with the run folder's data and a first
// settings file, started with args.
inline void start_client(ClientProcess* client, const std::vector<std::string>& args)
{
    ASSERT_EQ(make_server_folder(client, "client"), 0);
    ASSERT_EQ(link_client_data(client->folder), 0);
    write_server_file(client, "config.ini", "[client]\nwindowed = 1\nxres = 640\nyres = 480\nname = Tester\n");
    ASSERT_EQ(start_server_process(client, false, "client", args), 0);
}

inline std::string fatal_text(int n)
{
    return "ERROR: " + language_text(n);
}

inline bool has_sanitizer_report(const std::string& errors)
{
    return errors.find("Sanitizer") != std::string::npos || errors.find("runtime error") != std::string::npos;
}

// A client refused with reason shows the reason under caption 74, keeps
// its loading screen up until closed, and closes cleanly on SIGTERM.
inline void expect_refusal_shown(ClientProcess* client, int reason)
{
    start_client(client, {ADDRESS});
    std::string box = language_text(TEXT_REFUSAL_CAPTION) + ": " + language_text(reason);
    ASSERT_NE(wait_for_errors(client, box, CLIENT_E2E_MS), std::string::npos) << get_server_errors(client);
    EXPECT_EQ(wait_for_server_exit(client, 1500), -1) << "the loading screen stays until the player closes it";
    signal_server(client, SIGTERM);
    EXPECT_EQ(wait_for_server_exit(client, CLIENT_E2E_MS), 0);
    EXPECT_FALSE(has_sanitizer_report(get_server_errors(client))) << get_server_errors(client);
}

// Screens the client reported, in order, as "0 1 2".
inline std::string get_screen_path(ClientProcess* client)
{
    std::string errors = get_server_errors(client), path;
    for (size_t at = errors.find("screen "); at != std::string::npos; at = errors.find("screen ", at + 1)) {
        if (!path.empty())
            path += ' ';
        path += errors[at + 7];
    }
    return path;
}

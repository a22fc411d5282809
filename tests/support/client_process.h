#pragma once
// The client program as a person runs it, for end-to-end tests: a copy of
// the built client in a fresh folder (it works from its own folder and
// rewrites its settings there), with the run folder's data files beside it,
// its standard error collected as it arrives.
#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ClientProcess {
    std::string folder;
    pid_t pid = -1;
    int errors_fd = -1;
    int exit_status = -1; // 0..255 after an exit; 256 + signal when killed
    std::thread reader;
    std::mutex lock;
    std::string errors;

    ~ClientProcess();
};

// A fresh folder with languages/, png/, wav/, fonts/ and kv6/ of the run
// folder (models written for the test when the run folder has none), and a
// copy of the client when copy_program is set. The folder's path, or "".
std::string make_client_folder(bool copy_program);

void write_client_file(const std::string& folder, const std::string& name, const std::string& text);
std::string read_client_file(const std::string& folder, const std::string& name);

// Starts folder/client with the arguments after its name and extra
// environment entries ("NAME=value"). 0, or 1.
int start_client_process(ClientProcess* client, const std::string& folder, const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {});

// Position of text in standard error at or after from, waiting up to
// timeout_ms; std::string::npos at the time-out or once the program ended
// without writing it.
size_t wait_for_client_errors(ClientProcess* client, const std::string& text, int timeout_ms, size_t from = 0);
std::string get_client_errors(ClientProcess* client);

// The exit status, waiting up to timeout_ms; -1 while it still runs.
int wait_for_client_exit(ClientProcess* client, int timeout_ms);
void signal_client(ClientProcess* client, int signal_number);

// The English language file of the run folder, loaded into this process.
void load_client_test_language();

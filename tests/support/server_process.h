#pragma once
// The real server program run for end-to-end tests: copied with languages/
// into a fresh fixture folder (it works from its own folder), its standard
// input a pipe or a terminal, its output collected as it arrives.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ServerProcess {
    std::string folder;
    pid_t pid = -1;
    int input_fd = -1;    // the pipe's writing end, or the terminal's master
    int output_fd = -1;   // standard output: a pipe, or the terminal's master
    int errors_fd = -1;   // standard error
    int terminal_fd = -1; // the terminal's own side, held open to read its settings
    int exit_status = -1; // 0..255 after a normal exit; 256 + signal when killed
    std::thread reader;
    std::mutex lock;
    std::string output;   // a terminal's "\r\n" kept as "\n"
    std::string errors;
    std::atomic<bool> streams_ended{false}; // both streams read to their end

    ~ServerProcess();
};

// Makes the fixture folder: a copy of program (from the run folder),
// languages/ and an empty vxl/. 0, or 1.
int make_server_folder(ServerProcess* server, const char* program = "server");
// Copies another file of the run folder or a built file into the fixture.
int copy_into_server_folder(ServerProcess* server, const std::string& source, const std::string& name);
// Writes a file, relative to the fixture folder (folders are made).
void write_server_file(ServerProcess* server, const std::string& name, const std::string& bytes);
void write_server_file(ServerProcess* server, const std::string& name, const std::vector<uint8_t>& bytes);
std::string read_server_file(ServerProcess* server, const std::string& name);
bool server_file_exists(ServerProcess* server, const std::string& name);

// Starts the fixture's program with the fixture as working folder and args
// after its name. With use_terminal, standard input and output are a new
// pseudo-terminal. 0, or 1.
int start_server_process(ServerProcess* server, bool use_terminal = false, const char* program = "server",
                         const std::vector<std::string>& args = {});

// Position of text in the output at or after from, waiting up to
// timeout_ms; std::string::npos at the time-out or once the program ended
// without printing it.
size_t wait_for_output(ServerProcess* server, const std::string& text, int timeout_ms, size_t from = 0);
// The same for standard error.
size_t wait_for_errors(ServerProcess* server, const std::string& text, int timeout_ms, size_t from = 0);
std::string get_server_output(ServerProcess* server);
std::string get_server_errors(ServerProcess* server);

void send_server_input(ServerProcess* server, const std::string& bytes);
void close_server_input(ServerProcess* server);
void signal_server(ServerProcess* server, int signal_number);

// The exit status, waiting up to timeout_ms; -1 while it still runs. Once
// it ended, what it wrote last has been read too (within the same wait),
// unless its output is a terminal.
int wait_for_server_exit(ServerProcess* server, int timeout_ms);

// 1 when a UDP socket on any address cannot bind port, because somebody holds it.
int is_udp_port_taken(uint16_t port);

// Loads the run folder's English language file into this process, so tests
// compare the program's output with get_language_string's texts.
void load_test_language();

// Counts the times text occurs in output.
int count_occurrences(const std::string& output, const std::string& text);

// The message printed by print_and_log: "\n<text>\n".
std::string as_message(const std::string& text);

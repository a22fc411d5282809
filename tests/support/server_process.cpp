/*
 * Runs a program in a temporary folder of its own and lets a test drive it through descriptors,
 * signals and files. make_server_folder has to come first, because starting the program and the
 * file helpers build their paths from server->folder. start_server_process forks the program and
 * starts a thread that appends both streams to strings guarded by server->lock; the wait functions
 * poll copies of those strings. wait_for_server_exit reaps the program and keeps its status, which
 * the other functions use to tell whether it still runs. The destructor stops whatever is left and
 * removes the folder.
 */
#include "tests/support/server_process.h"

#include "shared/language.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace fs = std::filesystem;
using ProcessClock = std::chrono::steady_clock;

// A non-empty environment variable wins over the built-in KMR_BIN_DIR; an empty one counts as
// unset.
static std::string get_run_folder()
{
    const char* bin = getenv("KMR_BIN_DIR");
    return bin && *bin ? bin : KMR_BIN_DIR;
}

int make_server_folder(ServerProcess* server, const char* program)
{
    // mkdtemp replaces the X's in place, so it needs a writable buffer with its own terminator,
    // not the string's constant data.
    std::string pattern = (fs::temp_directory_path() / "kmr-e2e-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        return 1;
    // Stored before anything is copied, so that the destructor removes the folder even when a
    // later step fails.
    server->folder = name.data();
    std::error_code error;
    fs::path run = get_run_folder();
    fs::copy(run / "languages", fs::path(server->folder) / "languages", fs::copy_options::recursive, error);
    if (error)
        return 1;
    fs::create_directory(fs::path(server->folder) / "vxl", error);
    return copy_into_server_folder(server, (run / program).string(), program);
}

// Replaces a file that is already there. Unlike write_server_file it makes no parent folders, so a
// name in a folder that doesn't exist gives 1.
int copy_into_server_folder(ServerProcess* server, const std::string& source, const std::string& name)
{
    std::error_code error;
    fs::copy_file(source, fs::path(server->folder) / name, fs::copy_options::overwrite_existing, error);
    return error ? 1 : 0;
}

void write_server_file(ServerProcess* server, const std::string& name, const std::string& bytes)
{
    fs::path path = fs::path(server->folder) / name;
    fs::create_directories(path.parent_path());
    // Any earlier content is dropped. The unnamed stream closes at the end of this statement, so
    // the program can read the whole file once the call returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

void write_server_file(ServerProcess* server, const std::string& name, const std::vector<uint8_t>& bytes)
{
    write_server_file(server, name, std::string(bytes.begin(), bytes.end()));
}

// A file that can't be opened reads as an empty string, just like an empty file;
// server_file_exists tells the two apart.
std::string read_server_file(ServerProcess* server, const std::string& name)
{
    std::ifstream in(fs::path(server->folder) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool server_file_exists(ServerProcess* server, const std::string& name)
{
    return fs::exists(fs::path(server->folder) / name);
}

// Body of the reader thread. It works on its own copies of the descriptors and marks an ended
// stream with -1, which poll skips; the descriptors in the record stay open until the destructor
// has joined the thread.
static void read_server_streams(ServerProcess* server)
{
    int fds[2] = {server->output_fd, server->errors_fd};
    int open_count = 2;
    while (open_count > 0) {
        pollfd waiting[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
        if (poll(waiting, 2, 100) <= 0)
            continue;
        for (int i = 0; i < 2; i++) {
            // A closed pipe may report POLLHUP without POLLIN. It must still be read, since only
            // the read's result of 0 ends the stream.
            if (fds[i] < 0 || !(waiting[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char piece[4096];
            ssize_t got = read(fds[i], piece, sizeof piece);
            if (got <= 0) {
                // A terminal's master reports EIO once the program is gone.
                fds[i] = -1;
                open_count--;
                continue;
            }
            // Held just for the append, not during poll or read, so the getters never wait for the
            // program to print.
            std::lock_guard<std::mutex> guard(server->lock);
            std::string& kept = i == 0 ? server->output : server->errors;
            // A terminal turns "\n" into "\r\n", so "ok\r\n" is kept as "ok\n". With a terminal,
            // each '\r' is dropped, in standard error too.
            for (ssize_t k = 0; k < got; k++)
                if (!(server->terminal_fd >= 0 && piece[k] == '\r'))
                    kept += piece[k];
        }
    }
    // Set after the last append: whoever sees true finds the complete text in both strings.
    server->streams_ended = true;
}

// 0 means that the fork worked, not that the program runs: if it can't be executed, that shows
// later as exit status 127.
int start_server_process(ServerProcess* server, bool use_terminal, const char* program,
                         const std::vector<std::string>& args)
{
    int input[2] = {-1, -1}, output[2] = {-1, -1}, errors[2];
    int master = -1;
    std::string terminal_name;
    // Standard error is a pipe even with a terminal, which keeps it apart from the output.
    // O_CLOEXEC keeps the spare pipe ends out of the program; holding the writing end of its own
    // input, it would never see that input end.
    if (pipe2(errors, O_CLOEXEC) != 0)
        return 1;
    if (use_terminal) {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return 1;
        terminal_name = ptsname(master);
        // While this side is open the master doesn't report an end. A value of 0 or more also
        // tells the reader and wait_for_server_exit that a terminal is in use.
        server->terminal_fd = open(terminal_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    } else if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
        return 1;
    }
    std::string path = server->folder + "/" + program;
    // Built before the fork, so that the child needs no memory allocation, whose lock another
    // thread might hold at that moment. The pointers lead into path and args, and execv needs the
    // closing null.
    std::vector<char*> argv{path.data()};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0) {
        if (use_terminal) {
            // Only the leader of a session without a terminal can take one as its controlling
            // terminal, which is what lets a typed Ctrl-C reach the program as a signal.
            setsid();
            int terminal = open(terminal_name.c_str(), O_RDWR);
            ioctl(terminal, TIOCSCTTY, 0);
            dup2(terminal, 0);
            dup2(terminal, 1);
        } else {
            dup2(input[0], 0);
            dup2(output[1], 1);
        }
        dup2(errors[1], 2);
        if (chdir(server->folder.c_str()) != 0)
            _exit(127);
        execv(path.c_str(), argv.data());
        // _exit leaves without running the test process's exit handlers or flushing its copied
        // buffers a second time.
        _exit(127);
    }
    server->pid = pid;
    // With this copy of the writing end left open, the reader would never see standard error end.
    close(errors[1]);
    server->errors_fd = errors[0];
    if (use_terminal) {
        server->input_fd = master;
        // A descriptor of its own for the output, so that close_server_input can close input_fd
        // while the reader goes on.
        server->output_fd = dup(master);
    } else {
        close(input[0]);
        close(output[1]);
        server->input_fd = input[1];
        server->output_fd = output[0];
    }
    server->streams_ended = false;
    // Started last, because the reader copies the descriptors as its first step.
    server->reader = std::thread(read_server_streams, server);
    return 0;
}

std::string get_server_output(ServerProcess* server)
{
    std::lock_guard<std::mutex> guard(server->lock);
    return server->output;
}

std::string get_server_errors(ServerProcess* server)
{
    std::lock_guard<std::mutex> guard(server->lock);
    return server->errors;
}

// Searches before it looks at the clock, so a timeout of 0 still searches once. The position
// counts from the start of the whole stream; passing it plus the text's length as from finds the
// next occurrence.
static size_t wait_for_text(ServerProcess* server, std::string (*get)(ServerProcess*), const std::string& text,
                            int timeout_ms, size_t from)
{
    ProcessClock::time_point end = ProcessClock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        size_t at = get(server).find(text, from);
        if (at != std::string::npos)
            return at;
        if (ProcessClock::now() >= end)
            return std::string::npos;
        // The zero timeout only checks for an exit and reaps it. A program that has ended prints
        // nothing more, so waiting out the full time would be pointless.
        if (server->exit_status >= 0 || wait_for_server_exit(server, 0) >= 0) {
            // Output written just before the exit may still be on its way.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return get(server).find(text, from);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

size_t wait_for_output(ServerProcess* server, const std::string& text, int timeout_ms, size_t from)
{
    return wait_for_text(server, get_server_output, text, timeout_ms, from);
}

size_t wait_for_errors(ServerProcess* server, const std::string& text, int timeout_ms, size_t from)
{
    return wait_for_text(server, get_server_errors, text, timeout_ms, from);
}

// Repeats until all bytes are taken, as one write may accept only part of them. Gives up silently
// on an error or when the input is closed.
void send_server_input(ServerProcess* server, const std::string& bytes)
{
    if (server->input_fd < 0)
        return;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = write(server->input_fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0)
            return;
        done += (size_t)put;
    }
}

// On a pipe the program then reads the end of its input. On a terminal the master stays open
// through output_fd, so it sees no hang-up. The -1 makes a second call harmless.
void close_server_input(ServerProcess* server)
{
    if (server->input_fd >= 0)
        close(server->input_fd);
    server->input_fd = -1;
}

void signal_server(ServerProcess* server, int signal_number)
{
    // Once the exit has been reaped, the system may give the same pid to another process, so no
    // signal is sent then.
    if (server->pid > 0 && server->exit_status < 0)
        kill(server->pid, signal_number);
}

int wait_for_server_exit(ServerProcess* server, int timeout_ms)
{
    // The status is kept because a child can be reaped only once; later calls answer from here. A
    // program that was not started gives -1 at once.
    if (server->exit_status >= 0 || server->pid <= 0)
        return server->exit_status;
    ProcessClock::time_point end = ProcessClock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int status = 0;
        if (waitpid(server->pid, &status, WNOHANG) == server->pid) {
            // An exit with 3 gives 3, a death by SIGKILL (9) gives 265, so the two ranges can't
            // overlap.
            server->exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 256 + WTERMSIG(status);
            // A loaded machine may not yet have handed the reader the last
            // lines. (A terminal's master, held open here, never ends.)
            while (server->terminal_fd < 0 && !server->streams_ended && ProcessClock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return server->exit_status;
        }
        if (ProcessClock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ServerProcess::~ServerProcess()
{
    // The order matters. The program dies first so that its streams end; terminal_fd closes before
    // the join, since the master would otherwise not end and the join would hang; the descriptors
    // being read close after the join; the folder goes last, when the program can no longer write
    // to it.
    if (pid > 0 && exit_status < 0) {
        kill(pid, SIGKILL);
        wait_for_server_exit(this, 10000);
    }
    close_server_input(this);
    if (terminal_fd >= 0)
        close(terminal_fd);
    if (reader.joinable())
        reader.join();
    if (output_fd >= 0)
        close(output_fd);
    if (errors_fd >= 0)
        close(errors_fd);
    if (!folder.empty()) {
        std::error_code error;
        fs::remove_all(folder, error);
    }
}

// Finds out by binding the port for a moment, so the answer holds only for that moment. A bind
// refused for another reason, such as missing rights, gives 0.
int is_udp_port_taken(uint16_t port)
{
    int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    int taken = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == EADDRINUSE;
    close(probe);
    return taken;
}

void load_test_language()
{
    // The same run folder that make_server_folder copies from, so both processes work with the
    // same texts.
    std::ifstream in(fs::path(get_run_folder()) / "languages" / "KmrLang-EN.bin", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    load_language_data(bytes.data(), bytes.size());
}

int count_occurrences(const std::string& output, const std::string& text)
{
    int count = 0;
    // Continues behind each match, so overlapping ones aren't counted: "aa" occurs once in "aaa".
    // text must not be empty, or the search would not move on.
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size()))
        count++;
    return count;
}

std::string as_message(const std::string& text)
{
    // The line breaks on both sides make a search match whole lines: "\nfull\n" isn't found in
    // "\nfull house\n".
    return "\n" + text + "\n";
}

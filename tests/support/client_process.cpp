/*
 * Runs the client as a child process and collects its standard error for tests to search. A test
 * prepares a folder, starts the program copied there, and then polls for text or for the exit
 * every 10 ms until a deadline. A reader thread appends the output to errors, which it shares with
 * the test under lock. exit_status stays negative until the child has been reaped; it is checked
 * before the child is signalled or waited for, because the system may give the pid to another
 * process afterwards.
 */
#include "tests/support/client_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shared/language.h"
#include "tests/support/kv6_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// TEMPORARY: the body-part sizes the client checks, until the run folder
// carries generated models.
const int32_t STAND_IN_BODY_SIZES[6][3] = {{6, 6, 6}, {8, 4, 9}, {8, 4, 6}, {8, 12, 4}, {3, 3, 12}, {3, 4, 7}};

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool copy_file(const std::string& from, const std::string& to)
{
    FILE* in = fopen(from.c_str(), "rb");
    if (!in)
        return false;
    FILE* out = fopen(to.c_str(), "wb");
    if (!out) {
        fclose(in);
        return false;
    }
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0)
        fwrite(buffer, 1, n, out);
    fclose(in);
    fclose(out);
    // fopen creates files without execute permission, which execv needs.
    return chmod(to.c_str(), 0755) == 0;
}

// Runs on the reader thread until the write end of the pipe is closed or reading fails. The
// blocking read happens outside the lock, so get_client_errors never waits for the client to
// write.
void read_errors(ClientProcess* client)
{
    char buffer[4096];
    for (;;) {
        ssize_t n = read(client->errors_fd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        std::lock_guard<std::mutex> guard(client->lock);
        client->errors.append(buffer, (size_t)n);
    }
}

// 1 once the child has ended, leaving it to be waited for.
bool has_ended(pid_t pid)
{
    // Zeroed because waitid reports a child that still runs by leaving si_pid at 0. WNOWAIT keeps
    // the exit status for the waitpid that follows later. A failing waitid counts as ended, so
    // callers do not keep polling for a child that is not there.
    siginfo_t info = {};
    return waitid(P_PID, (id_t)pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid;
}

} // namespace

ClientProcess::~ClientProcess()
{
    // The child goes first: while it lives it holds the pipe open, and the join below could wait
    // forever. The descriptor is closed last because the reader uses it until it ends.
    if (pid > 0 && exit_status < 0) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    if (reader.joinable())
        reader.join();
    if (errors_fd >= 0)
        close(errors_fd);
}

std::string make_client_folder(bool copy_program)
{
    // A writable array, since mkdtemp replaces the X's in place with the name it chose.
    char pattern[] = "/tmp/kmr-client-XXXXXX";
    if (!mkdtemp(pattern))
        return "";
    std::string folder = pattern;
    const std::string bin = KMR_BIN_DIR;
    for (const char* dir : {"languages", "png", "wav", "fonts"})
        if (symlink((bin + "/" + dir).c_str(), (folder + "/" + dir).c_str()) != 0)
            return "";
    if (exists(bin + "/kv6"))
        symlink((bin + "/kv6").c_str(), (folder + "/kv6").c_str());
    else
        write_kv6_models(folder, STAND_IN_BODY_SIZES);
    if (copy_program && !copy_file(bin + "/client", folder + "/client"))
        return "";
    return folder;
}

void write_client_file(const std::string& folder, const std::string& name, const std::string& text)
{
    FILE* file = fopen((folder + "/" + name).c_str(), "wb");
    if (!file)
        return;
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
}

std::string read_client_file(const std::string& folder, const std::string& name)
{
    std::string text;
    FILE* file = fopen((folder + "/" + name).c_str(), "rb");
    // A file that cannot be opened reads as empty text, the same as an empty file.
    if (!file)
        return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    fclose(file);
    return text;
}

int start_client_process(ClientProcess* client, const std::string& folder, const std::vector<std::string>& args,
                         const std::vector<std::string>& env)
{
    client->folder = folder;
    int errors[2];
    if (pipe(errors) != 0)
        return 1;
    std::string program = folder + "/client";
    pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0) {
        dup2(errors[1], 2);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        close(errors[0]);
        // Descriptor 2 still refers to the pipe after this, so the child's standard error stays
        // connected.
        close(errors[1]);
        for (const std::string& entry : env)
            putenv(strdup(entry.c_str()));
        std::vector<char*> argv{strdup(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(strdup(a.c_str()));
        argv.push_back(nullptr);
        // Starts the client away from its folder, so it does not inherit the test's working
        // directory. A test sees status 126 when this fails and 127 when execv does. _exit leaves
        // out the exit handlers and stdio buffers copied from the parent.
        if (chdir("/") != 0)
            _exit(126);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent's copy of the write end must go, or the reader would never see the end of the
    // output.
    close(errors[1]);
    client->pid = pid;
    client->errors_fd = errors[0];
    // Started last, because the thread reads errors_fd at once.
    client->reader = std::thread(read_errors, client);
    return 0;
}

std::string get_client_errors(ClientProcess* client)
{
    std::lock_guard<std::mutex> guard(client->lock);
    return client->errors;
}

int wait_for_client_exit(ClientProcess* client, int timeout_ms)
{
    if (client->exit_status >= 0)
        return client->exit_status;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int status = 0;
        pid_t done = waitpid(client->pid, &status, WNOHANG);
        if (done == client->pid) {
            // An exit with 3 gives 3; a death by SIGKILL, signal 9, gives 256 + 9 = 265, beyond
            // the range of exit codes. Joining the reader then makes errors complete before the
            // status is returned.
            client->exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 256 + WTERMSIG(status);
            if (client->reader.joinable())
                client->reader.join();
            return client->exit_status;
        }
        // Tested after the poll, so a time-out of 0 still checks once.
        if (Clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

size_t wait_for_client_errors(ClientProcess* client, const std::string& text, int timeout_ms, size_t from)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        bool ended = client->exit_status >= 0 || has_ended(client->pid);
        {
            // The lock ends with this block: wait_for_client_exit joins the reader, which needs
            // the lock to append its last output.
            std::lock_guard<std::mutex> guard(client->lock);
            size_t at = client->errors.find(text, from);
            if (at != std::string::npos)
                return at;
        }
        if (ended) {
            // What the program wrote last may still be in the pipe.
            wait_for_client_exit(client, 1000);
            std::lock_guard<std::mutex> guard(client->lock);
            return client->errors.find(text, from);
        }
        if (Clock::now() >= deadline)
            return std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void signal_client(ClientProcess* client, int signal_number)
{
    if (client->pid > 0 && client->exit_status < 0)
        kill(client->pid, signal_number);
}

// The working directory belongs to the whole process, so relative paths in other threads also
// resolve against the run folder until it is restored.
void load_client_test_language()
{
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return;
    if (chdir(KMR_BIN_DIR) == 0) {
        load_language(0);
        if (chdir(cwd) != 0)
            return;
    }
}

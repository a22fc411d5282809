// CPU use of the idle server program: starts it from a copy of the run
// folder (in a network namespace of its own when the machine allows, so the
// game port never collides), waits for the end of start-up, then measures
// the processor time it takes over five seconds with nobody connected.
// bench-libs: game_shared
#include "shared/language.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <climits>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

static fs::path find_run_folder()
{
    const char* bin = getenv("KMR_BIN_DIR");
    if (bin && *bin)
        return bin;
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    self[length > 0 ? length : 0] = '\0';
    return fs::path(self).parent_path().parent_path() / "bin";
}

// Processor seconds (user and system) the process has used so far.
static double read_cpu_seconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return -1;
    unsigned long utime = 0, stime = 0;
    // Fields after the name: state, then 10 numbers, then utime and stime.
    sscanf(stat.c_str() + end + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
    return (double)(utime + stime) / (double)sysconf(_SC_CLK_TCK);
}

// Reads the server's output until one of the texts appears or time runs out.
static bool wait_for_texts(int fd, const std::vector<std::string>& texts, int timeout_s)
{
    std::string output;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    while (std::chrono::steady_clock::now() < end) {
        pollfd waiting = {fd, POLLIN, 0};
        if (poll(&waiting, 1, 100) != 1)
            continue;
        char piece[4096];
        ssize_t got = read(fd, piece, sizeof piece);
        if (got <= 0)
            return false;
        output.append(piece, (size_t)got);
        for (const std::string& text : texts)
            if (output.find(text) != std::string::npos)
                return true;
    }
    return false;
}

int main()
{
    fs::path run = find_run_folder();
    std::string pattern = (fs::temp_directory_path() / "kmr-bench-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        return 1;
    fs::path folder = name.data();
    fs::copy(run / "languages", folder / "languages", fs::copy_options::recursive);
    fs::create_directory(folder / "vxl");
    fs::copy_file(run / "server", folder / "server");
    // Every setting at its default, without the INI library's note about a
    // missing file.
    std::ofstream(folder / "server_config.ini") << "";

    std::ifstream language(run / "languages" / "KmrLang-EN.bin", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(language)), std::istreambuf_iterator<char>());
    load_language_data(bytes.data(), bytes.size());
    std::string found = get_language_string(TEXT_PUBLIC_ADDRESS, 0u);
    std::vector<std::string> end_of_start = {get_language_string(TEXT_NO_PUBLIC_ADDRESS), found.substr(0, found.find('0'))};

    bool own_network = system("unshare --net true >/dev/null 2>&1") == 0;
    int input[2], output[2];
    if (pipe(input) != 0 || pipe(output) != 0)
        return 1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(input[0], 0);
        dup2(output[1], 1);
        close(input[1]);
        close(output[0]);
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        if (own_network)
            execlp("unshare", "unshare", "--net", "sh", "-c", "ip link set lo up 2>/dev/null; exec ./server",
                   (char*)nullptr);
        execl("./server", "./server", (char*)nullptr);
        _exit(127);
    }
    close(input[0]);
    close(output[1]);

    int status = 1;
    if (wait_for_texts(output[0], end_of_start, 120)) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        double before = read_cpu_seconds(pid);
        auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        double after = read_cpu_seconds(pid);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        printf("idle server: %.2f%% of one core over %.1f s (%.3f s of processor time)%s\n",
               100.0 * (after - before) / wall, wall, after - before,
               own_network ? "" : " [shared network]");
        status = 0;
    } else {
        fprintf(stderr, "the server did not finish its start-up\n");
    }
    if (write(input[1], "quit\n", 5) != 5)
        kill(pid, SIGKILL);
    int exit_status = 0;
    waitpid(pid, &exit_status, 0);
    fs::remove_all(folder);
    return status;
}

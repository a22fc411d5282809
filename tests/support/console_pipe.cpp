/*
 * Points the console's input at a pipe for the object's lifetime; the destructor closes both ends
 * and gives standard input back.
 */
#include "tests/support/console_pipe.h"

#include "engine/platform/console.h"

#include <gtest/gtest.h>

#include <unistd.h>

ConsolePipe::ConsolePipe()
{
    EXPECT_EQ(pipe(fds), 0);
    set_console_input(fds[0]);
}

ConsolePipe::~ConsolePipe()
{
    close_writer();
    close(fds[0]);
    set_console_input(STDIN_FILENO);
}

void ConsolePipe::write_bytes(const std::string& bytes)
{
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), (ssize_t)bytes.size());
}

void ConsolePipe::close_writer()
{
    if (fds[1] >= 0)
        close(fds[1]);
    // The -1 makes a second call, such as the destructor's, do nothing.
    fds[1] = -1;
}

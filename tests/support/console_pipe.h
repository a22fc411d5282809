#pragma once
// The console's input replaced by a pipe the test writes into, for the life
// of the record.
#include <string>

struct ConsolePipe {
    int fds[2] = {-1, -1};

    ConsolePipe();
    ~ConsolePipe();
    void write_bytes(const std::string& bytes);
    // End of input, as when the operator's side closes.
    void close_writer();
};

#pragma once
// A fresh working folder for one test; the client's files are read from and
// written to the working folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/client_process.h"

class FolderTest : public ::testing::Test {
protected:
    std::string folder;
    std::string previous;

    // With data, the folder also holds the run folder's data files.
    void enter_folder(bool data)
    {
        char cwd[4096];
        previous = getcwd(cwd, sizeof cwd) ? cwd : "/";
        if (data) {
            folder = make_client_folder(false);
        } else {
            char pattern[] = "/tmp/kmr-test-XXXXXX";
            folder = mkdtemp(pattern) ? pattern : "";
        }
        ASSERT_FALSE(folder.empty());
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }

    void SetUp() override { enter_folder(false); }

    void TearDown() override
    {
        if (chdir(previous.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << previous;
        std::string command = "rm -rf '" + folder + "'";
        if (!folder.empty() && system(command.c_str()) != 0)
            ADD_FAILURE() << "cannot remove " << folder;
    }

    void write(const std::string& name, const std::string& text) { write_client_file(folder, name, text); }
    std::string read(const std::string& name) { return read_client_file(folder, name); }
};

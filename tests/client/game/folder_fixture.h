#pragma once
// A fresh working folder for one test; the client's files are read from and
// written to the working folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/client_folder.h"
#include "tests/support/temp_folder.h"

class FolderTest : public ::testing::Test {
protected:
    std::unique_ptr<TempFolder> temp;
    std::string folder;

    // With data, the folder also holds the run folder's data files.
    void enter_folder(bool data)
    {
        temp = std::make_unique<TempFolder>();
        folder = temp->path;
        ASSERT_FALSE(folder.empty());
        if (data) {
            ASSERT_EQ(link_client_data(folder), 0);
        }
    }

    void SetUp() override { enter_folder(false); }
    void TearDown() override { temp.reset(); }

    void write(const std::string& name, const std::string& text) { write_text_file(folder + "/" + name, text); }
    std::string read(const std::string& name) { return read_text_file(folder + "/" + name); }
};

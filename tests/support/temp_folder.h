#pragma once
// A fresh folder that is the working folder for the life of the record, for
// tests of code that opens files relative to the working folder.
#include <string>

struct TempFolder {
    std::string path;
    std::string previous;

    TempFolder();
    ~TempFolder();
};

void write_text_file(const std::string& path, const std::string& bytes);
std::string read_text_file(const std::string& path);

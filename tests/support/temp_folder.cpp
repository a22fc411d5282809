/*
 * Gives a test a fresh working folder and helpers that write and read files byte for byte; as the
 * working folder belongs to the whole process, nested records must end in reverse order.
 */
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    previous = fs::current_path().string();
    std::string pattern = (fs::temp_directory_path() / "kmr-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()))
        path = name.data();
    fs::current_path(path);
}

TempFolder::~TempFolder()
{
    // Leaves the folder before deleting it. Errors go into the code, because a destructor must not
    // throw.
    std::error_code error;
    fs::current_path(previous, error);
    fs::remove_all(path, error);
}

void write_text_file(const std::string& path, const std::string& bytes)
{
    fs::path file(path);
    if (file.has_parent_path())
        fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string read_text_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

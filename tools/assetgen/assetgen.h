#pragma once
#include <string>

// Each generator writes one family of data files into the run folder and
// returns 0, or prints what is wrong and returns non-zero (the build fails).
struct AssetContext {
    std::string data_dir; // sources under data/
    std::string out_dir;  // the run folder, build/bin
};

using AssetGenerator = int (*)(const AssetContext& context);

struct AssetFamily {
    const char* name;
    AssetGenerator generate;
};

int write_file_bytes(const std::string& path, const void* data, size_t size);
int make_folder(const std::string& path);

#pragma once
#include <string>
#include <vector>

#include "tools/assetgen/assetgen.h"

// Writes languages/KmrLang-<code>.bin for every language code.
int generate_language_files(const AssetContext& context);

// Compiles one text table into the bytes of its language file; returns 0, or
// prints what is wrong and returns 1.
int build_language_file(const std::string& table_path, std::vector<unsigned char>* file);

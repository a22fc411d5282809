/*
 * Puts links to the run folder's data directories into a test's own folder, keeping those already
 * there and stopping at the first link that fails.
 */
#include "tests/support/client_folder.h"

#include <filesystem>

namespace fs = std::filesystem;

int link_client_data(const std::string& folder)
{
    const char* bin_env = getenv("KMR_BIN_DIR");
    // An unset or empty variable falls back to the compiled-in folder.
    fs::path run = bin_env && *bin_env ? bin_env : KMR_BIN_DIR;
    std::error_code error;
    for (const char* dir : {"languages", "png", "wav", "fonts", "kv6"}) {
        fs::path own = fs::path(folder) / dir;
        if (fs::exists(own))
            continue;
        fs::create_directory_symlink(run / dir, own, error);
        if (error)
            return 1;
    }
    return 0;
}

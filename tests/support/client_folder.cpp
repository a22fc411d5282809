#include "tests/support/client_folder.h"

#include <filesystem>

#include "tests/support/kv6_fixture.h"

namespace fs = std::filesystem;

namespace {

// TEMPORARY: the body-part sizes the client checks, until the run folder
// carries generated models.
const int32_t STAND_IN_BODY_SIZES[6][3] = {{6, 6, 6}, {8, 4, 8}, {8, 6, 6}, {10, 11, 3}, {3, 3, 12}, {3, 6, 7}};

} // namespace

int link_client_data(const std::string& folder)
{
    const char* bin_env = getenv("KMR_BIN_DIR");
    fs::path run = bin_env && *bin_env ? bin_env : KMR_BIN_DIR;
    std::error_code error;
    for (const char* dir : {"languages", "png", "wav", "fonts", "kv6"}) {
        fs::path own = fs::path(folder) / dir;
        if (fs::exists(own) || !fs::exists(run / dir))
            continue;
        fs::create_directory_symlink(run / dir, own, error);
        if (error)
            return 1;
    }
    if (!fs::exists(fs::path(folder) / "kv6"))
        write_kv6_models(folder, STAND_IN_BODY_SIZES);
    return 0;
}

/*
 * Lists the dynamic symbols defined by the built server library with nm and compares them as a
 * set, so an extra export fails just as a missing one does.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

// The embeddable server shows exactly its four entry points.
TEST(Exports, SharedLibraryExportsExactlyTheFourEntryPoints)
{
    const char* bin = getenv("KMR_BIN_DIR");
    // An unset or empty environment variable falls back to the directory compiled in.
    std::string library = std::string(bin && *bin ? bin : KMR_BIN_DIR) + "/libkmr_server.so";
    std::string command = "nm -D --defined-only '" + library + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        char type[8], name[400];
        if (sscanf(line, "%*s %7s %399s", type, name) == 2)
            names.insert(name);
    }
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(names, (std::set<std::string>{"kmr_server", "init_kmr_server", "run_kmr_server", "deinit_server"}));
}

} // namespace

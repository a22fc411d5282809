/*
 * Checks how the client reads config.ini and controls.ini, limits or replaces bad values, and
 * writes config.ini back. Most tests write a file into the test's folder, load it, and then
 * compare both the global settings and the text left on disk. Others capture standard error to
 * check the messages for files that are too long in a line, malformed or not writable. The loaded
 * dictionary is global and is freed after each test.
 */
#include "client/game/client_config.h"
#include "client/game/key_bindings.h"

#include <sys/stat.h>
#include <unistd.h>

#include "tests/client/game/folder_fixture.h"

namespace {

class ClientConfigTest : public FolderTest {
protected:
    // The configuration is freed first, while the fixture's folder is still in place.
    void TearDown() override
    {
        free_client_config();
        FolderTest::TearDown();
    }
};

// Builds a line as iniparser writes it, with the key padded to 30 columns. The expected files are
// compared to the byte, so the padding matters.
std::string line(const char* key, const char* value)
{
    char text[128];
    snprintf(text, sizeof text, "%-30s = %s\n", key, value);
    return text;
}

TEST_F(ClientConfigTest, AppliedValuesAreWrittenBackAndTheFileRewritten)
{
    write("config.ini", "[client]\nxres = 2000\nyres = -5\nvol = 0x0A\nmouse_sensitivity = 12.5\n"
                        "name = ABCDEFGHIJKLMNOPQRST\nlanguage = 257\nwindowed = 1\n");
    EXPECT_EQ(load_client_config(), 1);
    // Numbers are brought to the nearest limit: 2000 becomes 1280, -5 becomes 240 and 12.5 becomes
    // 10. The volume 0x0A is read as hexadecimal, and the name of 20 letters is cut to 15.
    EXPECT_EQ(client_config.screen_width, 1280);
    EXPECT_EQ(client_config.screen_height, MIN_SCREEN_HEIGHT) << "a frame of no rows cannot be drawn";
    EXPECT_EQ(client_config.volume, 10);
    EXPECT_FLOAT_EQ(client_config.mouse_sensitivity, 10.0f);
    EXPECT_FLOAT_EQ(client_config.mouse_factor, 0.005f);
    EXPECT_STREQ(client_config.name, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(client_config.language, 1);
    EXPECT_EQ(client_config.windowed_mode, 1);
    // The language is written back only after the rewrite.
    EXPECT_EQ(read("config.ini"), "\n[client]\n" + line("xres", "1280") + line("yres", "240") + line("vol", "10") +
                                      line("mouse_sensitivity", "10.000000") + line("name", "ABCDEFGHIJKLMNO") +
                                      line("language", "257") + line("windowed", "1") + line("inverty", "0") +
                                      "\n\n");
    // Language 257 applies as 1 but is still 257 in the file checked above; only this save brings
    // the 1 to disk. The missing inverty was added with its default behind the keys the file
    // already had.
    EXPECT_EQ(save_config(config_dict), 1);
    EXPECT_NE(read("config.ini").find(line("language", "1")), std::string::npos);
}

TEST_F(ClientConfigTest, WithoutAFileEveryDefaultAppliesAndTheFileIsCreated)
{
    load_client_config();
    EXPECT_EQ(client_config.screen_width, 800);
    EXPECT_EQ(client_config.screen_height, 600);
    EXPECT_EQ(client_config.volume, 10);
    EXPECT_EQ(client_config.invert_y, 0);
    EXPECT_EQ(client_config.windowed_mode, 0);
    EXPECT_STREQ(client_config.name, "Doriz");
    EXPECT_EQ(client_config.language, 0);
    // A new file gets no language line, although language applies as 0.
    EXPECT_EQ(read("config.ini"), "\n[client]\n" + line("xres", "800") + line("yres", "600") + line("vol", "10") +
                                      line("inverty", "0") + line("mouse_sensitivity", "5.000000") +
                                      line("windowed", "0") + line("name", "Doriz") + "\n\n");
}

// Text that is no number reads as 0 and is then limited, so xres = abc gives 320, while 5x keeps
// its leading 5. A leading 0 means octal: 0600 is 384. For the sensitivity, nan and inf give the
// default 5, but 1e39, finite as a double though too large for a float, is limited to 10. The last
// case leaves out both sizes and gets 800 by 600.
TEST_F(ClientConfigTest, ValuesOutsideTheirRangeOrNotNumbers)
{
    struct Case {
        const char* file;
        int32_t width, height, volume;
        float sensitivity;
    } cases[] = {
        {"xres = 100\nyres = 100000000000\nvol = -3\nmouse_sensitivity = nan", 320, 960, 0, 5.0f},
        {"xres = abc\nyres = 0600\nvol = 7\nmouse_sensitivity = inf", 320, 384, 7, 5.0f},
        {"xres = 1024\nyres = 768\nvol = 99\nmouse_sensitivity = -2", 1024, 768, 10, 0.0f},
        {"mouse_sensitivity = 1e39\nvol = 5x", 800, 600, 5, 10.0f},
    };
    for (const Case& c : cases) {
        // Written anew for each case, since a load rewrites the file with the values it applied.
        write("config.ini", std::string("[client]\n") + c.file + "\n");
        load_client_config();
        EXPECT_EQ(client_config.screen_width, c.width) << c.file;
        EXPECT_EQ(client_config.screen_height, c.height) << c.file;
        EXPECT_EQ(client_config.volume, c.volume) << c.file;
        EXPECT_FLOAT_EQ(client_config.mouse_sensitivity, c.sensitivity) << c.file;
    }
}

TEST_F(ClientConfigTest, AnUnwritableFileIsReportedAndTheSettingsStillApply)
{
    // A link into a folder that does not exist: nothing to read, and not even
    // root can write there.
    ASSERT_EQ(symlink("missing/config.ini", "config.ini"), 0);
    // Capturing starts before the load, so messages of both the load and the save are collected.
    testing::internal::CaptureStderr();
    load_client_config();
    EXPECT_EQ(save_config(config_dict), 0);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("File Not Found: Failed to open config file."), std::string::npos) << said;
    EXPECT_EQ(client_config.screen_width, 800);
    EXPECT_STREQ(client_config.name, "Doriz");
}

TEST_F(ClientConfigTest, AnOverLongLineIsSkippedAndThePersonsSettingsStay)
{
    write("config.ini", "[client]\nxres = 1024\nvol = 3\n; " + std::string(3000, 'x') + "\nname = Karla\n");
    testing::internal::CaptureStderr();
    load_client_config();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("config.ini: line 4 is longer than"), std::string::npos) << said;
    EXPECT_EQ(client_config.screen_width, 1024);
    EXPECT_EQ(client_config.volume, 3);
    EXPECT_STREQ(client_config.name, "Karla");
    // The rewritten file must hold the person's value and not the default 800.
    EXPECT_NE(read("config.ini").find(line("xres", "1024")), std::string::npos);
}

TEST_F(ClientConfigTest, AnUnreadableFileIsKeptAsBadBeforeTheDefaultsAreWritten)
{
    // The last line has no equals sign, so iniparser refuses the file as a whole and even the
    // valid xres is not applied.
    const std::string original = "[client]\nxres = 1024\nname = Karla\nthis line is no setting\n";
    write("config.ini", original);
    testing::internal::CaptureStderr();
    load_client_config();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("config.ini could not be read; it is kept as config.ini.bad"), std::string::npos) << said;
    // The backup must match to the byte, since config.ini itself now holds the defaults.
    EXPECT_EQ(read("config.ini.bad"), original);
    EXPECT_EQ(client_config.screen_width, 800);
    EXPECT_NE(read("config.ini").find(line("xres", "800")), std::string::npos);

    // A folder in the way of the backup: the unreadable file is left alone.
    write("config.ini", original);
    // The backup of the first half has to go before a folder can take its name.
    ASSERT_EQ(remove("config.ini.bad"), 0);
    ASSERT_EQ(mkdir("config.ini.bad", 0755), 0);
    // With a file inside, the folder can neither be replaced by a rename nor taken away by remove.
    write("config.ini.bad/keep", "");
    testing::internal::CaptureStderr();
    load_client_config();
    // The save must refuse as well, or it would overwrite the only copy of the person's text.
    EXPECT_EQ(save_config(config_dict), 0);
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot be kept as config.ini.bad"), std::string::npos) << said;
    EXPECT_EQ(read("config.ini"), original);
}

TEST_F(ClientConfigTest, TheNameIsUtf8InTheFileAndNeverCutInsideACharacter)
{
    // Fifteen characters in 20 bytes, and a sixteenth that is cut.
    write("config.ini", "[client]\nname = J\xC3\xBCrgen M\xC3\xBCller\xE2\x82\xAC\xC3\xA9\xC3\x9F\n");
    load_client_config();
    // In memory each character is one byte, with the euro sign as 0x80. The limit therefore counts
    // 15 characters, not the 20 bytes they take in the file.
    EXPECT_STREQ(client_config.name, "J\xFCrgen M\xFCller\x80\xE9");
    EXPECT_NE(read("config.ini").find(line("name", "J\xC3\xBCrgen M\xC3\xBCller\xE2\x82\xAC\xC3\xA9")),
              std::string::npos)
        << read("config.ini");
    // A name the game set (one byte per character) is written as UTF-8 too;
    // a file in the old single-byte form still reads as it was meant.
    snprintf(client_config.name, sizeof client_config.name, "Ren\xE9");
    // The dictionary is given the one-byte form; the conversion to UTF-8 happens in the save.
    iniparser_set(config_dict, "client:name", client_config.name);
    ASSERT_EQ(save_config(config_dict), 1);
    EXPECT_NE(read("config.ini").find(line("name", "Ren\xC3\xA9")), std::string::npos) << read("config.ini");
    // 0xE9 followed by a line end is not valid UTF-8, so the byte is taken as it stands.
    write("config.ini", "[client]\nname = Ren\xE9\n");
    load_client_config();
    EXPECT_STREQ(client_config.name, "Ren\xE9");
}

TEST_F(ClientConfigTest, KeyBindingsFromControlsIni)
{
    // Key numbers follow the same notation as config.ini: 0x39 is 57 and 034 is 28. The values
    // 100000 and -1 lie outside 0..255 and leave the defaults 17 and 29.
    write("controls.ini", "[controls]\njump = 0x39\nmove_forward = 100000\ncrouch = -1\nreload = 034\n"
                          "weapon_1 = 30\nteam_1 = 31\nlast_weapon = 200\n");
    load_client_config();
    EXPECT_EQ(key_bindings.keys[ACTION_JUMP], 57);
    EXPECT_EQ(key_bindings.keys[ACTION_MOVE_FORWARD], 17) << "outside 0..255: the default";
    EXPECT_EQ(key_bindings.keys[ACTION_CROUCH], 29);
    EXPECT_EQ(key_bindings.keys[ACTION_RELOAD], 28) << "a leading 0 is octal";
    EXPECT_EQ(key_bindings.keys[ACTION_LAST_WEAPON], 200);
    EXPECT_EQ(key_bindings.keys[ACTION_MOVE_LEFT], 30);
    // The file's weapon_1 = 30 and team_1 = 31 have no effect: the weapons stay on keys 2 to 11
    // and the teams on 2 and 3. The two groups share keys 2 and 3.
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(key_bindings.keys[ACTION_WEAPON_1 + i], 2 + i);
    EXPECT_EQ(key_bindings.keys[ACTION_TEAM_1], 2);
    EXPECT_EQ(key_bindings.keys[ACTION_TEAM_2], 3);
    EXPECT_STREQ(controls_key("jump"), "controls:jump");
}

TEST_F(ClientConfigTest, WithoutControlsIniEveryBindingIsItsDefault)
{
    load_client_config();
    // Listed in the order of the action numbers. A new action needs its entry at the same place,
    // because an entry left out at the end would be expected as 0.
    const int32_t expected[ACTION_COUNT] = {17, 31, 30, 32,  29, 42, 57, 50, 19, 200, 208, 203,
                                            205, 1, 59, 78,  74, 63, 15, 51, 52, 2,   3,   4,
                                            5,   6, 7,  8,   9,  10, 11, 2,  3,  16};
    for (int i = 0; i < ACTION_COUNT; i++)
        EXPECT_EQ(key_bindings.keys[i], expected[i]) << ACTION_NAMES[i];
}

} // namespace

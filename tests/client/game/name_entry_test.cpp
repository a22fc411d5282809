/*
 * Tests the name prompt at two levels: the line editor, fed key by key, and the whole screen,
 * which reads the configured name, lets the player type one and saves it. Keys travel through a
 * shared ring: the helpers file them there, and edit_name_line takes one a call and returns 1 once
 * the name is finished. The ring, the screen state and the configuration are globals, so the tests
 * clear or set them before they type.
 */
#include "client/game/client_config.h"
#include "client/game/client_state.h"
#include "client/game/frame_loop.h"
#include "client/game/key_ring.h"
#include "client/game/keyboard_input.h"
#include "client/game/name_entry.h"

#include <cstring>
#include <string>

#include "tests/client/game/folder_fixture.h"

namespace {

// One key press with its character, as the window procedure files it.
void type_key(int character)
{
    record_key_press(0x10, 0);
    if (character)
        record_key_char(character);
}

// Runs edit_name_line once per typed key; the result of the last call.
int edit(char* text, const std::string& keys)
{
    int result = 0;
    // Read as unsigned, so that \xE9 goes into the ring as 233 and not as a negative number.
    for (unsigned char c : keys) {
        type_key(c);
        result = edit_name_line(text);
    }
    return result;
}

TEST(NameEntry, EditingTheNameLine)
{
    // The trailing underscore is the cursor and takes up room in the line: of sixteen typed
    // letters fourteen stay, followed by the underscore. Backspace and Enter leave an empty name
    // alone; Enter after at least one letter returns 1 and removes the cursor. Tab, Escape,
    // newline, semicolon, hash and both quotes are dropped, while \xE9 is kept.
    struct Case {
        const char* start;
        std::string keys;
        int result;
        const char* text;
    } cases[] = {
        {"_", "\b", 0, "_"},
        {"_", "\r", 0, "_"},
        {"_", "Bob\r", 1, "Bob"},
        {"_", "ABCDEFGHIJKLMNOP", 0, "ABCDEFGHIJKLMN_"},
        {"ABCDEFGHIJKLMN_", "\b\r", 1, "ABCDEFGHIJKLM"},
        {"_", "a\tb\x1b;c#d\"e'f\n", 0, "abcdef_"},
        {"_", "\xE9t\xE9", 0, "\xE9t\xE9_"},
        {"_", "Doriz\r", 1, "Doriz"},
    };
    for (const Case& c : cases) {
        clear_key_ring();
        char text[NAME_EDIT_SIZE];
        snprintf(text, sizeof text, "%s", c.start);
        EXPECT_EQ(edit(text, c.keys), c.result) << c.start << " + " << c.keys;
        EXPECT_STREQ(text, c.text) << c.start << " + " << c.keys;
    }
}

TEST(NameEntry, AKeyWithoutCharacterOrNoKeyDoesNothing)
{
    clear_key_ring();
    char text[NAME_EDIT_SIZE] = "ab_";
    EXPECT_EQ(edit_name_line(text), 0);
    type_key(0);
    EXPECT_EQ(edit_name_line(text), 0);
    EXPECT_STREQ(text, "ab_");
}

// On the prompt's screen the input step must leave the key for the editor, or typed letters would
// vanish. On the team screen the same step takes it.
TEST(NameEntry, TheInputStepLeavesThePromptsKeys)
{
    clear_key_ring();
    type_key('a');
    screen_state = SCREEN_NAME_ENTRY;
    process_input();
    EXPECT_EQ(fetch_key() & 0xFF, (uint32_t)'a');
    type_key('b');
    screen_state = SCREEN_TEAM_SELECT;
    process_input();
    EXPECT_EQ(fetch_key(), 0u) << "elsewhere the input step takes one key a frame";
}

class NameEntryScreenTest : public FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        clear_key_ring();
        name_edit_active = 0;
        screen_state = SCREEN_NAME_ENTRY;
        // Any slot but -1 will do here: the tests expect -1 once the screen has moved on to
        // loading.
        client_state.local_player = 5;
    }
    void TearDown() override
    {
        free_client_config();
        FolderTest::TearDown();
    }
};

TEST_F(NameEntryScreenTest, ANameOtherThanTheDefaultGoesStraightToLoading)
{
    write("config.ini", "[client]\nname = doriz\n");
    load_client_config();
    run_name_entry_screen();
    EXPECT_EQ(screen_state, SCREEN_LOADING);
    EXPECT_EQ(client_state.local_player, -1);
    EXPECT_EQ(name_edit_active, 0);
}

TEST_F(NameEntryScreenTest, ATypedNameIsSavedWithTheOtherSettings)
{
    write("config.ini", "[client]\nxres = 1024\nyres = 768\nvol = 3\n");
    load_client_config();
    for (char c : std::string("Bob\r"))
        type_key(c);
    // One key is used a frame: three frames take B, o and b, and the fourth takes Enter, which
    // saves and leaves.
    for (int frame = 0; frame < 3; frame++) {
        run_name_entry_screen();
        EXPECT_EQ(screen_state, SCREEN_NAME_ENTRY);
    }
    EXPECT_STREQ(name_edit_text, "Bob_");
    run_name_entry_screen();
    EXPECT_EQ(screen_state, SCREEN_LOADING);
    EXPECT_EQ(client_state.local_player, -1);
    EXPECT_STREQ(client_config.name, "Bob");
    std::string saved = read("config.ini");
    for (const char* expected : {"name                           = Bob\n", "xres                           = 1024\n",
                                 "vol                            = 3\n", "language                       = 0\n"})
        EXPECT_NE(saved.find(expected), std::string::npos) << expected << "\nin\n" << saved;
}

} // namespace

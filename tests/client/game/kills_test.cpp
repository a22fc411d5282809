// Deaths as the server announces them: who dies, who scores, the kill
// feed's line and colour, and the local player's countdown.
#include "tests/client/game/game_fixture.h"

#include <cstring>

#include "client/game/client_state.h"
#include "client/game/kills.h"
#include "client/presentation/message_log.h"
#include "shared/language.h"
#include "shared/player.h"

namespace {

// ZERO is a real player in slot 0, so a message whose killer byte is 0 still finds a name, a team
// and a score there.
constexpr int ENEMY = 5, MATE = 6, BOB = 7, ZERO = 0, ODD = 9;

class KillsTest : public GameTest {
protected:
    // The base fixture runs first because the five join the game it sets up. Gus, Zero and the
    // oddly named player are on team 1, Ann and Bob on team 0. Gus's weapon is what his expected
    // lines name, as in "(shotgun)".
    void SetUp() override
    {
        GameTest::SetUp();
        add_player(ENEMY, 1, "Gus", WEAPON_SHOTGUN);
        add_player(MATE, 0, "Ann");
        add_player(BOB, 0, "Bob", WEAPON_SMG);
        add_player(ZERO, 1, "Zero");
        add_player(ODD, 1, "%s%n");
    }
};

// The message itself carries only victim, killer, type and delay. killer_tool is written into the
// killer's slot instead, since the tool named in the line is read from there.
struct KillCase {
    const char* what;
    int victim, killer, type, delay;
    bool local_dead_before;
    int killer_tool;
    const char* line;
    int kind;
    std::vector<std::string> sounds;
    int killer_score;
};

// The colour follows the killer's team, not the victim's: Ann's weapon change has slot 0 as killer
// and gets team 1's colour, though Ann is on team 0. Lines with the local player on either side
// are LINE_KILL_OTHER. A kill across teams scores 1; Bob killing his team-mate scores 0, and so
// does Ann's weapon change, although Zero is on the other team.
const KillCase kill_cases[] = {
    {"the local player by an enemy's head shot", FIXTURE_LOCAL, ENEMY, KILL_HEAD, 5, false, TOOL_WEAPON,
     "Gus killed Me (headshot)", LINE_KILL_OTHER, {"wav/death.wav", "wav/hitplayer.wav", "wav/whack.wav"}, 1},
    {"a team-mate by a grenade", MATE, BOB, KILL_GRENADE, 5, false, TOOL_WEAPON, "Bob killed Ann (grenade)",
     LINE_KILL_TEAM_0, {}, 0},
    {"a fall, coloured by slot 0's team", ENEMY, ZERO, KILL_FALL, 5, false, TOOL_WEAPON, "Gus fell to his death",
     LINE_KILL_TEAM_1, {}, 0},
    {"a shotgun kill", MATE, ENEMY, KILL_BODY, 5, false, TOOL_WEAPON, "Gus killed Ann (shotgun)", LINE_KILL_TEAM_1,
     {}, 1},
    {"a kill by one who took his spade since", MATE, ENEMY, KILL_BODY, 5, false, TOOL_SPADE,
     "Gus killed Ann (spade)", LINE_KILL_TEAM_1, {}, 1},
    {"a kill by one who holds a block", MATE, ENEMY, KILL_MELEE, 5, false, TOOL_BLOCK, "Gus killed Ann (block)",
     LINE_KILL_TEAM_1, {}, 1},
    {"a kill by one who holds a grenade", MATE, ENEMY, KILL_BODY, 5, false, TOOL_GRENADE,
     "Gus killed Ann (grenade)", LINE_KILL_TEAM_1, {}, 1},
    {"a killer's name is shown as typed", MATE, ODD, KILL_MELEE, 5, false, TOOL_SPADE, "%s%n killed Ann (spade)",
     LINE_KILL_TEAM_1, {}, 1},
    {"the local player already dead", FIXTURE_LOCAL, ENEMY, KILL_BODY, 8, true, TOOL_WEAPON,
     "Gus killed Me (shotgun)", LINE_KILL_OTHER, {}, 1},
    {"a kill by the local player", ENEMY, FIXTURE_LOCAL, KILL_BODY, 5, false, TOOL_WEAPON, "Me killed Gus (rifle)",
     LINE_KILL_OTHER, {}, 1},
    {"a team change", ENEMY, ZERO, KILL_TEAM_CHANGE, 5, false, TOOL_WEAPON, "Gus changed team", LINE_KILL_TEAM_1,
     {}, 0},
    {"a weapon change", MATE, ZERO, KILL_WEAPON_CHANGE, 5, false, TOOL_WEAPON, "Ann changed weapon",
     LINE_KILL_TEAM_1, {}, 0},
    {"an unknown type", MATE, BOB, 9, 5, false, TOOL_WEAPON, "Ann died", LINE_KILL_TEAM_0, {}, 0},
};

} // namespace

TEST_F(KillsTest, KillTable)
{
    for (const KillCase& c : kill_cases) {
        // Rebuilds the whole fixture for each row, so that deaths, scores, sounds and log lines of
        // one row don't reach the next. TearDown goes first because the framework has already run
        // SetUp once.
        TearDown();
        SetUp();
        players[c.killer].tool = c.killer_tool;
        if (c.local_dead_before)
            players[FIXTURE_LOCAL].alive = 0;
        // Starting values that differ from the expected results, so both a missing write and an
        // unwanted one show up.
        client_state.last_beep = 3;
        players[FIXTURE_LOCAL].respawn_time = 1;
        EXPECT_EQ(send(Kill{MSG_KILL, (uint8_t)c.victim, (uint8_t)c.killer, (uint8_t)c.type, (uint8_t)c.delay}),
                  GAME_MESSAGE_APPLIED);
        EXPECT_EQ(players[c.victim].alive, 0) << c.what;
        if (c.killer != c.victim) {
            EXPECT_EQ(players[c.killer].score, c.killer_score) << c.what;
        }
        EXPECT_EQ(kill_line(), c.line) << c.what;
        EXPECT_EQ(kill_kind(), c.kind) << c.what;
        EXPECT_EQ(sound_paths(), c.sounds) << c.what;
        bool local_victim = c.victim == FIXTURE_LOCAL;
        // The countdown restarts even for a local player who was already dead: that row's delay of
        // 8 gives FIXTURE_TIME + 8. Anyone else's death leaves the 1 from above.
        EXPECT_EQ(players[FIXTURE_LOCAL].respawn_time, local_victim ? (int64_t)FIXTURE_TIME + c.delay : 1) << c.what;
        EXPECT_EQ(client_state.last_beep, local_victim ? 0 : 3) << c.what;
    }
}

// A line never grows past 111 characters, however long the texts.
TEST_F(KillsTest, LinesAreCutAt111Characters)
{
    const std::pair<int, std::string> texts[] = {{2, "%s " + std::string(100, 'k') + " %s"}, {81, " (spade)"}};
    // An 8-byte header that starts with "STR0", then 99 entries of 4 bytes, so the first text
    // lands at offset 404 and the second, 107 bytes later, at 511.
    std::vector<uint8_t> file(8 + 4 * 99, 0);
    memcpy(file.data(), "STR0", 4);
    for (const auto& [n, format] : texts) {
        size_t offset = file.size();
        file.insert(file.end(), format.begin(), format.end());
        file.push_back(0);
        // Taken after the text is appended, since growing the vector may move its bytes.
        uint8_t* entry = file.data() + 8 + 4 * n;
        entry[0] = (uint8_t)offset;
        entry[1] = (uint8_t)(offset >> 8);
        entry[3] = n == 2 ? 3 : 1; // two arguments; none
    }
    load_language_data(file.data(), file.size());
    char text[KILL_LINE_SIZE];
    format_kill_message(MATE, text, ENEMY, TOOL_SPADE);
    // Uncut, the line would have 116 characters: 4 for "Gus ", 100 letters, 4 for " Ann" and 8 for
    // " (spade)".
    EXPECT_EQ(strlen(text), 111u);
    EXPECT_EQ(std::string(text).substr(0, 4), "Gus ");
    players[ENEMY].tool = TOOL_SPADE;
    send(Kill{MSG_KILL, MATE, ENEMY, KILL_MELEE, 5});
    EXPECT_EQ(kill_line(), text);
}

// The game modes' messages during play.
#include "tests/client/game/game_fixture.h"

#include "client/game/game_modes.h"
#include "client/game/world_objects.h"
#include "client/presentation/message_log.h"
#include "shared/player.h"

namespace {

// Gus in slot 5 plays for team 1, Green, and Ann in slot 6 for team 0, Blue. In capture the flag,
// object 0 is Blue's intel and object 1 Green's, so each of them carries the other team's.
class ModeMessagesTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        add_player(5, 1, "Gus");
        add_player(6, 0, "Ann");
    }
};

} // namespace

// Follows one intel through its states. Owner -1 means nobody holds it, and that alone does not
// put it back on the map: after a capture it stays in the carried kind until a move message places
// it.
TEST_F(ModeMessagesTest, IntelTakenDroppedAndBroughtHome)
{
    start_ctf();
    send(IntelPickup{MSG_INTEL_PICKUP, 5});
    EXPECT_EQ(mode_objects[0].owner, 5) << "team 1 takes team 0's intel";
    EXPECT_EQ(world_objects[0].kind, OBJECT_CARRIED);
    EXPECT_EQ(chat_line(), "Gus picked up the Blue intel");
    EXPECT_EQ(sound_paths(), std::vector<std::string>{"wav/pickup.wav"});

    send(IntelDrop{MSG_INTEL_DROP, 5, {}, 77, 88, 39});
    EXPECT_EQ(mode_objects[0].owner, -1);
    EXPECT_EQ(world_objects[0].kind, OBJECT_PLACED);
    EXPECT_EQ(world_objects[0].position[1], 88.0f);
    EXPECT_EQ(chat_line(), "Gus dropped the Blue intel");

    send(IntelPickup{MSG_INTEL_PICKUP, 5});
    // Drops the sound of the second pickup, so the check below sees the capture's own sound.
    played_sounds.clear();
    send(IntelCapture{MSG_INTEL_CAPTURE, 5, 0});
    EXPECT_EQ(match_state.team_score[1], 1);
    EXPECT_EQ(match_state.team_score[0], 0);
    EXPECT_EQ(players[5].score, 10);
    EXPECT_EQ(mode_objects[0].owner, -1);
    EXPECT_EQ(world_objects[0].kind, OBJECT_CARRIED) << "until the server puts it back";
    EXPECT_EQ(chat_line(), "Gus captured the Blue intel!");
    EXPECT_EQ(sound_paths(), std::vector<std::string>{"wav/pickup.wav"});

    send(MoveObject{MSG_MOVE_OBJECT, 0, 0, 0, 55, 66, 39});
    EXPECT_EQ(world_objects[0].kind, OBJECT_PLACED);
    EXPECT_EQ(world_objects[0].position[0], 55.0f);
    EXPECT_EQ(world_objects[0].model, model(MODEL_INTEL_B)) << "capture the flag keeps its models";
}

// Starting from 4 to 0, both scores must end at 0: the winning capture clears the match score and
// both owners instead of leaving a 5.
TEST_F(ModeMessagesTest, TheWinningCaptureEndsTheRound)
{
    start_ctf();
    match_state.team_score[0] = 4;
    // Sets the carrier directly instead of sending a pickup, which would add a chat line and a
    // sound.
    mode_objects[1].owner = 6;
    send(IntelCapture{MSG_INTEL_CAPTURE, 6, 1});
    EXPECT_EQ(chat_line(1), "Ann captured the Green intel!");
    EXPECT_EQ(chat_line(0), "Blue wins the round!");
    EXPECT_EQ(match_state.team_score[0], 0);
    EXPECT_EQ(match_state.team_score[1], 0);
    EXPECT_EQ(mode_objects[0].owner, -1);
    EXPECT_EQ(mode_objects[1].owner, -1);
    EXPECT_EQ(match_state.win_banner_end, (int32_t)FIXTURE_TIME + 5);
    // The horn is the sole sound: a winning capture does not also play the pickup sound.
    ASSERT_EQ(sound_paths(), std::vector<std::string>{"wav/horn.wav"});
    EXPECT_EQ(played_sounds[0].volume, -700);
}

// The three territories start with owner 2, which is neither team. A move message can set the
// owner as well as the position, and the model follows the owner.
TEST_F(ModeMessagesTest, TerritoriesChangeHands)
{
    start_tc({2, 2, 2});
    send(MoveObject{MSG_MOVE_OBJECT, 1, 1, 0, 150, 160, 39});
    EXPECT_EQ(mode_objects[1].owner, 1);
    EXPECT_EQ(world_objects[1].model, model(MODEL_CP_G));
    EXPECT_EQ(world_objects[1].position[0], 150.0f);

    send(TerritoryCapture{MSG_TERRITORY_CAPTURE, 1, 0, 0});
    EXPECT_EQ(chat_line(), "Blue captured territory C3");
    EXPECT_EQ(mode_objects[1].owner, 0);
    EXPECT_EQ(world_objects[1].model, model(MODEL_CP_B));
    EXPECT_EQ(sound_paths(), std::vector<std::string>{"wav/pickup.wav"});
    EXPECT_EQ(match_state.win_banner_end, 0);

    // The last field is 1 here and 0 in the capture above, which started no win banner.
    send(TerritoryCapture{MSG_TERRITORY_CAPTURE, 2, 1, 1});
    EXPECT_EQ(chat_line(1), "Green captured territory C2");
    EXPECT_EQ(chat_line(0), "Green wins the round!");
    EXPECT_EQ(match_state.win_banner_end, (int32_t)FIXTURE_TIME + 5);
}

// A capture is announced when it starts; later messages only carry it on.
TEST_F(ModeMessagesTest, CaptureProgressAnnouncesAStartOnce)
{
    start_tc({2, 2});
    send(CaptureProgress{MSG_CAPTURE_PROGRESS, 0, 1, 2, 0.1f});
    EXPECT_EQ(chat_line(), "Green is capturing territory A2");
    EXPECT_EQ(mode_objects[0].capturing_team, 1);
    EXPECT_EQ(mode_objects[0].capture_rate, 2);
    EXPECT_EQ(mode_objects[0].progress, 0.1f);
    // The same team is still capturing, so the rate and progress change without a second line or
    // sound.
    send(CaptureProgress{MSG_CAPTURE_PROGRESS, 0, 1, -1, 0.3f});
    EXPECT_EQ(chat_line(1), "");
    EXPECT_EQ(mode_objects[0].capture_rate, -1);
    EXPECT_EQ(sound_paths(), std::vector<std::string>{"wav/pickup.wav"});

    // Nobody capturing: the fields, without a line.
    send(CaptureProgress{MSG_CAPTURE_PROGRESS, 1, TEAM_NEUTRAL, 0, 0.0f});
    EXPECT_EQ(mode_objects[1].capturing_team, TEAM_NEUTRAL);
    EXPECT_EQ(chat_line(1), "");
    // A progress of 5.0 is out of range and must be stored as 1.0.
    send(CaptureProgress{MSG_CAPTURE_PROGRESS, 1, 0, 1, 5.0f});
    EXPECT_EQ(mode_objects[1].progress, 1.0f) << "progress stays within 0..1";
}

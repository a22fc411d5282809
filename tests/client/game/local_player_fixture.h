#pragma once
// The local player's world for tests of his actions: a flat map, a fixed
// clock and random generator, a scripted server that records every packet
// the client sends, and a journal of the sounds played.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/map/sprite.h"
#include "shared/player.h"
#include "tests/client/game/folder_fixture.h"
#include "tests/support/body_boxes.h"
#include "tests/support/fake_game_server.h"

// The ground's top layer and the map's colour (the map gives every voxel a
// shade byte of its own on top).
constexpr int FIXTURE_GROUND_Z = 40;
constexpr uint32_t FIXTURE_GROUND_COLOR = 0x40336699;
constexpr int LOCAL_SLOT = 0;
// x, y 300..319: only the bottom layer is solid.
constexpr float FIXTURE_WATER_X = 310.5f, FIXTURE_WATER_Y = 310.5f;
// x 420..429, y 400..409: a ceiling voxel at z 37, room for a crouched body.
constexpr float FIXTURE_CEILING_X = 425.5f, FIXTURE_CEILING_Y = 405.5f;

struct PlayedSound {
    std::string path;
    float gain;
    int positioned;
    float position[3];
};

class LocalPlayerTest : public FolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Frames: the clock moves by dt before each.
    void set_time(double t);
    void simulate(double dt = 1.0 / 60.0);
    // The input step with these mouse buttons (the previous ones are the last
    // call's) and the keys of key_state as set; typed, when not 0, is the
    // frame's character.
    void input(uint32_t buttons = 0, int typed = 0);

    // Holds (1) or lets go of (0) a key of key_state, as a key event would.
    static void hold(int scan_code, int down = 1);

    // The packets the client sent since the last call, in arrival order.
    std::vector<Packet> sent();
    // The sounds played since the last call, in order.
    std::vector<PlayedSound> sounds();
    std::vector<std::string> sound_paths();

    Player& local();
    // A second player in slot, of team, standing at (x, y) on the ground,
    // his body boxes placed as the drawing places them and flagged as
    // covering the screen centre.
    Player& add_player(int slot, int team, float x, float y);

    // A solid column of ground at (x, y) up to z top.
    static void raise_column(int x, int y, int top);

    FakeGameServer server;
    BodyModels body_models;
    size_t received_seen = 0;
};

// The bytes of a record, for comparisons with what was sent.
template <class Record> Packet bytes_of(const Record& record, size_t length = sizeof(Record))
{
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&record);
    return Packet(b, b + length);
}

// A float's four bytes, little-endian.
void append_float(Packet* packet, float value);

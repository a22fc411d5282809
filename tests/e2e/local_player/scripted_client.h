#pragma once
// The client's own code run inside the test, without a window: it connects
// to the real server, loads the map through its loading screen's code, and
// then runs frames as the frame loop does (messages, the player simulation,
// the input step) with key states, mouse buttons, mouse movement and typed
// characters set by the test. Drawing is left out; of what the drawing
// hands back the stand-in below keeps the tool and colour hand-over, the
// visibility flags and the body boxes of the players in view.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "shared/player.h"
#include "tests/support/body_boxes.h"
#include "tests/support/temp_folder.h"

using Packet = std::vector<uint8_t>;

struct ScriptedClient {
    std::unique_ptr<TempFolder> folder;
    uint8_t held[256] = {};    // the keys the test holds down
    uint8_t applied[256] = {}; // what key_state was last given of them
    uint32_t buttons = 0;      // mouse buttons held
    int dx = 0, dy = 0;        // mouse movement of the next frame only
    std::deque<int> typed;     // characters, one a frame
    double last_frame = 0.0;
    std::vector<Packet> received; // every packet from the server, in order
    int corrections = 0;          // PositionData from the server
    BodyModels body_models;
};

// Makes a working folder with the client's data, connects to the server on
// this machine and loads its map: the team menu is then open. 0 on success.
int start_scripted_client(ScriptedClient* client, const char* name);

// One frame, once at least 1/60 s has passed since the last.
void run_scripted_frame(ScriptedClient* client);

// Closes the connection in order.
void stop_scripted_client(ScriptedClient* client);

Player& get_local_player();

// Mouse movement that turns the local view onto point, on top of the
// movement already read and not yet applied.
void aim_scripted_client(ScriptedClient* client, const float point[3]);

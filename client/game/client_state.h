#pragma once
#include <cstdint>

#include <enet/enet.h>

// The local client's interface and local-player state: one record instead of
// scattered globals, living for the whole run. Times are game_time seconds.
// Flags are 0 or 1.

// The mouse of this frame: sums of the buffered movements of one read, and
// the buttons held (bit 0 left, 1 right, 2 middle, 3 fourth). All zero while
// the window is inactive.
struct MouseState {
    int32_t dx, dy, wheel;
    uint32_t buttons;
};

// Where a block would go: the map cell hit, the empty cell before the face
// hit (front x -1 when no block can be placed), the hit voxel's colour and
// the face.
struct BuildTarget {
    int32_t hit[3];
    int32_t front[3];
    uint32_t color;
    int32_t has_color;
    int32_t face;
};

// Download buffer: the whole compressed stream of one map.
constexpr uint32_t MAP_DOWNLOAD_BUFFER_SIZE = 16u * 1024 * 1024;

// The map stream as it arrives. size stays after the load, so a later
// MapStart that reaches the loading poller directly is a restart;
// entry_size is the size the poller was last entered with.
struct MapDownload {
    uint8_t* buffer;
    uint32_t received;
    uint32_t size;
    uint32_t entry_size;
};

constexpr int CHAT_TEXT_SIZE = 81; // 79 typed characters, the '_' cursor, NUL

struct ClientState {
    int32_t local_player;
    int32_t selected_tool;
    int32_t previous_tool;
    double tool_switch_end;
    uint32_t block_color;
    int32_t palette_index;
    int32_t scoped;
    int32_t big_map_open;
    int32_t team_menu_open;
    int32_t weapon_menu_open;
    int32_t quit_prompt_open;
    int32_t not_joined;
    int32_t death_camera;
    float death_spin_axis[3];
    double damage_indicator_end;
    float damage_source[3];
    BuildTarget build_target;
    float last_sent_position[3];
    float last_sent_forward[3];
    double next_position_send;
    double next_orientation_send;
    double empty_clip_hint_end;
    double map_notice_end;
    int64_t last_beep;
    int32_t relight_counter;
    int32_t next_damage_tick;
    int32_t next_heartbeat;
    float load_progress;
    MapDownload map_download;
    int32_t chat_mode;
    char chat_text[CHAT_TEXT_SIZE];
    MouseState mouse;
    uint32_t prev_mouse_buttons;
    int32_t game_time_ms;
    ENetHost* client_host;
    ENetPeer* server_peer;
};

extern ClientState client_state;

// The state before init_client: no local player yet, palette cell 3.
void clear_client_state();

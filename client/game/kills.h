#pragma once
#include <cstdint>

#include "shared/messages.h"

// A death as the server announces it: the victim dies, the killer scores,
// and one line goes to the kill feed.

constexpr int KILL_LINE_SIZE = 112; // 111 characters and a NUL

// The feed line and, for the local victim, the respawn countdown. The
// record's players are slots 0..31.
void handle_kill_message(const Kill* kill);

// The line of a body or spade kill into text (KILL_LINE_SIZE bytes): the
// kill text, then the ending of the tool the killer holds now.
void format_kill_message(int32_t victim, char* text, int32_t killer, int32_t tool);

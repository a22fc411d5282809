#pragma once

// Names of the client's input actions: each is a key of controls.ini, and
// KeyBindings holds one scan code per action in this order.
constexpr int ACTION_COUNT = 34;

extern const char* ACTION_NAMES[ACTION_COUNT];

void init_action_names();

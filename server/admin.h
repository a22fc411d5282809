#pragma once
#include <cstdint>

// Makes the player of slot an administrator: reported to the operator
// (language text 38) and told to him alone (PlayerNotice with text 27).
void grant_admin(int32_t slot);

// The admin command of the console and of chat: the slot's address and name
// go to the admin list (nothing is written when it cannot be opened), then
// grant_admin; the rights hold for this run either way.
void add_admin(int32_t slot);

#pragma once
#include <cstdint>

// Makes the player of slot an administrator: reported to the operator
// (language text 38) and told to him alone (PlayerNotice with text 27).
void grant_admin(int32_t slot);

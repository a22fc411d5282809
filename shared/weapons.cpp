/*
 * Holds the data of the guns, one row per weapon number, and looks a row up after a range check.
 */
#include "shared/weapons.h"

// Values are matched to the fields of WeaponInfo by position, so both orders must change together.
// The last row loads one round per 0.5 s step, so its 6 rounds take 3 s.
const WeaponInfo weapon_table[WEAPON_COUNT] = {
    {MODEL_SEMI, MODEL_SEMI_3, "png/semi.png", 49, 100, 33, 33,
     "wav/semishoot.wav", "wav/semireload.wav",
     0.5f, 2.5f, 0.003f, -0.05f, 0.0001f, 10, 50, 1, 1, 0},
    {MODEL_SMG, MODEL_SMG_3, "png/smg.png", 24, 75, 16, 16,
     "wav/smgshoot.wav", "wav/smgreload.wav",
     0.1f, 2.5f, 0.006f, -0.0125f, 0.00005f, 30, 120, 1, 1, 0},
    {MODEL_SHOTGUN, MODEL_SHOTGUN_3, "png/shotgun.png", 21, 24, 14, 14,
     "wav/shotgunshoot.wav", "wav/shotgunreload.wav",
     1.0f, 0.5f, 0.01f, -0.1f, 0.0002f, 6, 48, 0, 8, 25},
};

const WeaponInfo* find_weapon_info(int32_t weapon)
{
    if (weapon < 0 || weapon >= WEAPON_COUNT)
        return nullptr;
    return &weapon_table[weapon];
}

/*
 * Holds the asset paths as compile-time tables, with the size added for the pictures. The tables
 * are inline constexpr, so several source files can include them and their lengths can be checked
 * at compile time. fonts.cpp does that for the fonts: it loads them by index and asserts the count
 * against FONT_FILE_COUNT, which has to change along with the list.
 */
#pragma once

// The client's picture, icon, font and sound files, as the asset generator
// writes them and the client opens them (paths from the program's folder).

struct PictureFile {
    const char* path;
    int width;
    int height;
};

// Width comes before height: the first entry is 24 wide and 352 high.
inline constexpr PictureFile PICTURE_FILES[] = {
    {"png/knumb.png", 24, 352},  {"png/semi.png", 800, 600},  {"png/smg.png", 800, 600},
    {"png/shotgun.png", 800, 600}, {"png/splash.png", 800, 600}, {"png/white.png", 4, 4},
    {"png/target.png", 16, 16},
};

// The semi, smg and shotgun icons differ from the pictures of the same name only by their
// extension.
inline constexpr const char* ICON_FILES[] = {
    "png/indicator.bmp", "png/player.bmp", "png/tracer.bmp", "png/intel.bmp",
    "png/medical.bmp", "png/command.bmp", "png/health.bmp", "png/block.bmp",
    "png/semi.bmp", "png/smg.bmp", "png/shotgun.bmp", "png/grenade.bmp",
};

// In FontId order.
inline constexpr const char* FONT_FILES[] = {
    "fonts/Anonymous_Pro_26_Bold.bmp", "fonts/ArcadeClassic_Reg_12.bmp",
    "fonts/ArcadeClassic_Reg_18.bmp",  "fonts/Bookman Old Style.bmp",
    "fonts/FixedSys_Bold_12.bmp",      "fonts/FixedSys_Bold_18.bmp",
    "fonts/FixedSys_Bold_36.bmp",
};

// Callers such as world_messages.cpp name these paths as literals, so a renamed sound has to
// change there too.
inline constexpr const char* SOUND_FILES[] = {
    "wav/beep.wav",          "wav/bounce.wav",     "wav/build.wav",       "wav/chat.wav",
    "wav/cock.wav",          "wav/death.wav",      "wav/debris.wav",      "wav/empty.wav",
    "wav/explode.wav",       "wav/fallhurt.wav",   "wav/footstep1.wav",   "wav/footstep2.wav",
    "wav/footstep3.wav",     "wav/footstep4.wav",  "wav/grenadebounce.wav", "wav/hitground.wav",
    "wav/hitplayer.wav",     "wav/horn.wav",       "wav/intro.wav",       "wav/jump.wav",
    "wav/land.wav",          "wav/pickup.wav",     "wav/pin.wav",         "wav/semireload.wav",
    "wav/smgreload.wav",     "wav/shotgunreload.wav", "wav/semishoot.wav", "wav/smgshoot.wav",
    "wav/shotgunshoot.wav",  "wav/switch.wav",     "wav/wade1.wav",       "wav/wade2.wav",
    "wav/wade3.wav",         "wav/wade4.wav",      "wav/waterexplode.wav", "wav/waterjump.wav",
    "wav/waterland.wav",     "wav/whack.wav",      "wav/woosh.wav",
};

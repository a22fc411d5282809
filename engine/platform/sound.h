#pragma once

// 3-D sound: one listener and SOUND_SLOTS voices used in turn, each new sound
// taking the next voice (and cutting off what it still played). Sounds are
// WAV files, loaded on first use and kept by file name; a file that cannot
// be loaded is remembered as such and plays nothing. Without a sound device
// everything here does nothing and the game runs silently.
constexpr int SOUND_SLOTS = 32;

int init_sound();
void release_sound();
int sound_exists();

// Volumes are hundredths of a decibel and lower the level only when
// negative: 0 or more is full level, -10000 or less silence.
float gain_of_volume(int volume);

// The level of everything played (the settings' volume).
void set_sound_volume(int volume);

// A sound heard where the listener is, and one at a world position. Each
// returns the voice it took, or -1 when nothing plays.
int play_sound(const char* path, int volume);
int play_sound_at(const char* path, int volume, const float position[3]);

// Sees every sound the game asks for (position null for one without a
// place), whether or not a device plays it; tests install one to hear what
// the game plays. nullptr removes it.
using SoundObserver = void (*)(const char* path, int volume, const float* position);
void set_sound_observer(SoundObserver observer);

// The listener at position, with its down vector (the game's z grows
// downward) and its forward vector.
void set_sound_listener(const float position[3], const float down[3], const float forward[3]);

// What one voice holds, for checks.
struct SoundSlotInfo {
    unsigned buffer; // 0 when the voice never played
    float gain;
    int relative; // 1: positioned relative to the listener (played without position)
    float position[3];
};
int get_sound_slot(int slot, SoundSlotInfo* info);

// The cached sound of a file (loading it on first use); 0 when it cannot be
// loaded or there is no sound device.
unsigned load_sound(const char* path);

/*
 * Plays WAV files through OpenAL on a ring of reusable voices. A play call tells the observer,
 * then start_voice gets the buffer from load_sound, which calls make_buffer on the first request
 * for a path, and starts it on the next voice. A non-null context means sound is up: init_sound
 * sets it, release_sound clears it, and without it nothing is loaded or played. Volumes pass
 * through gain_of_volume before they reach OpenAL.
 */
#include "engine/platform/sound.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "engine/platform/platform_internal.h"

namespace {

// Distances are map units (one voxel); a sound keeps its full level within
// the reference distance and fades with distance up to the fog's range.
constexpr float REFERENCE_DISTANCE = 8.0f;
constexpr float MAX_DISTANCE = 128.0f;

ALCdevice* device = nullptr;
ALCcontext* context = nullptr;
ALuint voices[SOUND_SLOTS];
int voice_count = 0;
int next_voice = 0;
std::unordered_map<std::string, ALuint> sound_cache; // 0 remembers a file that failed
SoundObserver sound_observer = nullptr;

ALuint make_buffer(const char* path)
{
    SDL_AudioSpec wav_format;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path, &wav_format, &samples, &length))
        return 0;
    // Positioned playback needs one channel; every file becomes 16-bit mono.
    SDL_AudioCVT convert;
    // The file's own rate is used on both sides, so only sample format and channel count change.
    // The result is negative on failure and 0 when no conversion is needed.
    int needed = SDL_BuildAudioCVT(&convert, wav_format.format, wav_format.channels, wav_format.freq, AUDIO_S16SYS, 1, wav_format.freq);
    Uint8* data = samples;
    Uint32 size = length;
    Uint8* converted = nullptr;
    if (needed < 0) {
        SDL_FreeWAV(samples);
        return 0;
    }
    if (needed > 0) {
        // SDL converts in place and may need more room than the input on the way, so the buffer is
        // len_mult times the input's length.
        converted = static_cast<Uint8*>(SDL_malloc(size_t(length) * convert.len_mult));
        if (!converted) {
            SDL_FreeWAV(samples);
            return 0;
        }
        SDL_memcpy(converted, samples, length);
        convert.buf = converted;
        convert.len = static_cast<int>(length);
        if (SDL_ConvertAudio(&convert) != 0) {
            SDL_free(converted);
            SDL_FreeWAV(samples);
            return 0;
        }
        data = converted;
        size = static_cast<Uint32>(convert.len_cvt);
    }
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() == AL_NO_ERROR) {
        // Clearing the low bit keeps whole 16-bit samples: 4411 bytes become 4410. OpenAL copies
        // the data, so both SDL blocks can be freed below.
        alBufferData(buffer, AL_FORMAT_MONO16, data, static_cast<ALsizei>(size & ~1u), wav_format.freq);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            buffer = 0;
        }
    } else {
        buffer = 0;
    }
    SDL_free(converted);
    SDL_FreeWAV(samples);
    return buffer;
}

int start_voice(const char* path, int volume, const float* position)
{
    // With no voices the modulo below would divide by zero.
    if (!context || voice_count == 0 || !path)
        return -1;
    // Loaded before a voice is chosen, so a bad file cuts off no playing sound.
    ALuint buffer = load_sound(path);
    if (!buffer)
        return -1;
    int slot = next_voice;
    next_voice = (next_voice + 1) % voice_count;
    ALuint voice = voices[slot];
    // OpenAL refuses a new buffer on a source that is playing or paused.
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(voice, AL_GAIN, gain_of_volume(volume));
    if (position) {
        alSourcei(voice, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(voice, AL_POSITION, position[0], position[1], position[2]);
    } else {
        // At offset zero from the listener the sound follows it. Both settings are made again
        // because the voice may have last played a positioned sound.
        alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(voice, AL_POSITION, 0, 0, 0);
    }
    alSourcePlay(voice);
    return slot;
}

bool finite3(const float* v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

} // namespace

float gain_of_volume(int volume)
{
    if (volume >= 0)
        return 1.0f;
    if (volume <= -10000)
        return 0.0f;
    // Hundredths of a decibel to amplitude: -2000 is -20 dB, so 10 to the power -1, a gain of 0.1.
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

int init_sound()
{
    if (context)
        return 1;
    device = alcOpenDevice(nullptr);
    if (!device)
        return 0;
    context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        context = nullptr;
        device = nullptr;
        return 0;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    voice_count = 0;
    // A device may offer fewer sources, so the loop stops at the first failure and voice_count
    // keeps the number made.
    for (int i = 0; i < SOUND_SLOTS; ++i) {
        alGetError();
        alGenSources(1, &voices[voice_count]);
        if (alGetError() != AL_NO_ERROR)
            break;
        alSourcef(voices[voice_count], AL_REFERENCE_DISTANCE, REFERENCE_DISTANCE);
        alSourcef(voices[voice_count], AL_MAX_DISTANCE, MAX_DISTANCE);
        ++voice_count;
    }
    next_voice = 0;
    return 1;
}

void release_sound()
{
    if (!context)
        return;
    // Sources go before buffers, since OpenAL will not delete a buffer still attached to a source.
    // Both need the current context, so it is destroyed afterwards, and the device closed last.
    for (int i = 0; i < voice_count; ++i)
        alSourceStop(voices[i]);
    alDeleteSources(voice_count, voices);
    voice_count = 0;
    for (auto& entry : sound_cache)
        if (entry.second)
            alDeleteBuffers(1, &entry.second);
    sound_cache.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
}

int sound_exists()
{
    return context != nullptr;
}

void set_sound_volume(int volume)
{
    if (context)
        alListenerf(AL_GAIN, gain_of_volume(volume));
}

unsigned load_sound(const char* path)
{
    // Returns before the cache is touched, so a request made without a device is not remembered as
    // a failure.
    if (!context || !path)
        return 0;
    auto found = sound_cache.find(path);
    if (found != sound_cache.end())
        return found->second;
    ALuint buffer = make_buffer(path);
    // Said once: the cache remembers the failure.
    if (!buffer)
        fprintf(stderr, "sound: cannot load %s\n", path);
    sound_cache.emplace(path, buffer);
    return buffer;
}

void set_sound_observer(SoundObserver observer)
{
    sound_observer = observer;
}

int play_sound(const char* path, int volume)
{
    if (sound_observer)
        sound_observer(path, volume, nullptr);
    return start_voice(path, volume, nullptr);
}

int play_sound_at(const char* path, int volume, const float position[3])
{
    // A null position would tell the observer that the sound has no place, so such a call is not
    // reported.
    if (sound_observer && position)
        sound_observer(path, volume, position);
    if (!position || !finite3(position))
        return -1;
    return start_voice(path, volume, position);
}

void set_sound_listener(const float position[3], const float down[3], const float forward[3])
{
    if (!context || !finite3(position) || !finite3(down) || !finite3(forward))
        return;
    alListener3f(AL_POSITION, position[0], position[1], position[2]);
    // OpenAL wants forward then up, so down is negated: down (0, 0, 1) gives up (0, 0, -1).
    float orientation[6] = {forward[0], forward[1], forward[2], -down[0], -down[1], -down[2]};
    alListenerfv(AL_ORIENTATION, orientation);
}

int get_sound_slot(int slot, SoundSlotInfo* info)
{
    if (!context || slot < 0 || slot >= voice_count || !info)
        return 0;
    ALint buffer = 0, relative = 0;
    alGetSourcei(voices[slot], AL_BUFFER, &buffer);
    alGetSourcei(voices[slot], AL_SOURCE_RELATIVE, &relative);
    alGetSourcef(voices[slot], AL_GAIN, &info->gain);
    alGetSource3f(voices[slot], AL_POSITION, &info->position[0], &info->position[1], &info->position[2]);
    info->buffer = static_cast<unsigned>(buffer);
    info->relative = relative ? 1 : 0;
    return 1;
}

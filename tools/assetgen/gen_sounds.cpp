// Every sound under wav/, synthesised: noise bursts, tones and clicks with
// exponential envelopes. Mono, since sounds are placed in the world; 16-bit
// at 22050 Hz, each normalised to a peak just under full scale. Noise comes
// from a fixed-seed generator, so every build writes the same files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client/presentation/asset_files.h"
#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/writers/file_writers.h"

namespace {

// Turns a table of recipes into WAV files. Each recipe is a list of layers, made by small helpers
// that fill in typical envelopes; rendering adds the layers into one buffer of doubles, which is
// then scaled to 16-bit samples, encoded and written. Before anything is rendered, the recipes are
// compared path by path with SOUND_FILES, so both lists must hold the same entries in the same
// order. A recipe's place in the list also sets its noise seed, so moving an entry changes its
// noise.
constexpr int RATE = 22050;
constexpr double PEAK = 0.891; // -1 dBFS
constexpr double TWO_PI = 6.28318530717958647692;

enum Wave { SINE, SAW, NOISE };

// One component of a sound. The helpers below fill it by position, so swapping two of the doubles
// would still compile but change the sounds.
struct Layer {
    Wave wave;
    double start, length; // seconds
    // Keep both above zero, since the sweep runs on the ratio f1 / f0.
    double f0, f1;        // pitch in Hz (a sweep), or the noise's low-pass cut-off
    // Neither may be zero, because render divides by both; with a zero attack the first sample
    // would be 0 / 0.
    double attack, decay; // seconds; decay is the time the level takes to fall to 1/e
    // Counts only against the other layers of the same sound, since to_samples rescales their sum.
    double level;
    double highpass = 0; // noise: cut-off of a high-pass, 0 for none
};

struct Sound {
    const char* path;
    std::vector<Layer> layers;
};

Layer tone(double start, double length, double f0, double f1, double decay, double level, Wave wave = SINE)
{
    return {wave, start, length, f0, f1, 0.004, decay, level};
}

Layer noise(double start, double length, double cut0, double cut1, double decay, double level, double highpass = 0)
{
    return {NOISE, start, length, cut0, cut1, 0.002, decay, level, highpass};
}

// A 25 ms burst between a 2500 Hz high-pass and a low-pass falling from 9000 to 6000 Hz. After 20
// ms, when the closing fade begins, the level is already down to exp(-3.3), about 4%.
Layer click(double start, double level = 1.0)
{
    return {NOISE, start, 0.025, 9000, 6000, 0.0005, 0.006, level, 2500};
}

// The pitch rises to 2.2 times its start: f = 420 sweeps up to 924 Hz within 50 ms.
Layer bubble(double start, double f)
{
    return {SINE, start, 0.05, f, f * 2.2, 0.003, 0.02, 0.5};
}

// A linear congruential generator; the unsigned state wraps modulo 2^32, so a given seed yields
// the same sequence on each platform.
struct Noise {
    uint32_t state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits, the least random ones of such a generator. The remaining 24 bits
        // span 0 to just under 2 after the division, so the result lies in [-1, 1).
        return (state >> 8) / double(1 << 23) - 1.0;
    }
};

// Adds up the layers without limiting the sum, which may pass 1.0; to_samples brings it into
// range. The buffer lasts until the latest layer ends, so layers may overlap or leave gaps.
std::vector<double> render(const Sound& sound, uint32_t seed)
{
    double total = 0;
    for (const Layer& l : sound.layers)
        total = std::max(total, l.start + l.length);
    std::vector<double> out(static_cast<size_t>(std::ceil(total * RATE)) + 1, 0.0);
    uint32_t layer_seed = seed;
    for (const Layer& l : sound.layers) {
        // Each layer gets its own seed, so two noise layers in one sound do not run in step. Tones
        // use up a seed as well: inserting any layer changes the noise of those after it.
        Noise source{layer_seed = layer_seed * 69069u + 12345u};
        double phase = 0, low = 0, low2 = 0;
        size_t first = static_cast<size_t>(l.start * RATE);
        size_t count = static_cast<size_t>(l.length * RATE);
        for (size_t i = 0; i < count && first + i < out.size(); ++i) {
            double t = double(i) / RATE;
            double u = t / l.length;
            // A geometric sweep, which covers equal musical intervals in equal times: from 440 to
            // 110 Hz the halfway point is 220, not 275.
            double f = l.f0 * std::pow(l.f1 / l.f0, u);
            // A linear rise multiplied by a decay that already runs from the layer's start, so the
            // peak stays a little below 1.
            double envelope = std::min(1.0, t / l.attack) * std::exp(-t / l.decay);
            envelope *= std::min(1.0, (l.length - t) / 0.005); // no click at the end
            double v;
            if (l.wave == NOISE) {
                // Coefficient of a one-pole low-pass, worked out per sample because the cut-off
                // sweeps. At 1200 Hz it is 1 - exp(-0.342), about 0.29: each step moves low 29% of
                // the way to the new noise value.
                double a = 1.0 - std::exp(-TWO_PI * f / RATE);
                low += a * (source.next() - low);
                v = low;
                if (l.highpass > 0) {
                    double b = 1.0 - std::exp(-TWO_PI * l.highpass / RATE);
                    // The high-pass is what remains after a second, slower low-pass is taken away.
                    low2 += b * (v - low2);
                    v -= low2;
                }
            } else {
                // The phase is accumulated rather than computed as f * t, which would give wrong
                // pitches while f changes. One subtraction is enough to wrap it as long as f stays
                // below RATE.
                phase += TWO_PI * f / RATE;
                if (phase > TWO_PI)
                    phase -= TWO_PI;
                // The saw maps a phase of 0 to 2 pi onto -1 to 1.
                v = l.wave == SINE ? std::sin(phase) : phase / (TWO_PI / 2) - 1.0;
            }
            out[first + i] += v * envelope * l.level;
        }
    }
    return out;
}

// Scales the loudest sample to 0.891 * 32767, about 29195, whatever the layers added up to.
// Loudness differences between sounds are therefore lost here.
std::vector<int16_t> to_samples(const std::vector<double>& wave)
{
    double peak = 0;
    for (double v : wave)
        peak = std::max(peak, std::fabs(v));
    // A silent wave gets scale 0 and stays silent instead of dividing by zero.
    double scale = peak > 0 ? PEAK * 32767.0 / peak : 0;
    std::vector<int16_t> samples(wave.size());
    for (size_t i = 0; i < wave.size(); ++i)
        samples[i] = static_cast<int16_t>(std::clamp(std::floor(wave[i] * scale + 0.5), -32767.0, 32767.0));
    return samples;
}

// The noise and the thump both fall in pitch, and their decays follow the length: at 0.35 s the
// noise decays in 0.077 s.
Sound gunshot(const char* path, double length, double cutoff, double thump)
{
    return {path,
            {noise(0, length, cutoff, cutoff * 0.3, length * 0.22, 1.0),
             tone(0, length * 0.8, thump, thump * 0.45, length * 0.25, 0.8), click(0, 0.6)}};
}

// The thump follows the cut-off, so one number sets the whole character: 1200 gives a tone from
// about 86 down to 60 Hz.
Sound footstep(const char* path, double cutoff)
{
    return {path, {noise(0, 0.08, cutoff, cutoff * 0.7, 0.02, 1.0, 120), tone(0, 0.06, cutoff / 14, cutoff / 20, 0.015, 0.4)}};
}

Sound wade(const char* path, double pitch)
{
    return {path,
            {noise(0, 0.15, 2400, 900, 0.05, 1.0, 300), bubble(0.02, pitch), bubble(0.06, pitch * 1.3),
             bubble(0.09, pitch * 0.8)}};
}

Sound splash(const char* path, double length)
{
    Sound s{path, {noise(0, length, 3000, 700, length * 0.3, 1.0, 250)}};
    // The remainder scatters the pitches without a random source: k = 0 to 5 gives 380, 560, 740,
    // 470, 650 and 380 Hz.
    for (int k = 0; k < 6; ++k)
        s.layers.push_back(bubble(0.03 + k * length / 8, 380.0 + 90 * ((k * 7) % 5)));
    return s;
}

// A muffled rumble that bubbles on for a while.
Sound water_explosion(const char* path)
{
    Sound s{path, {noise(0, 1.2, 900, 200, 0.35, 1.0, 150), tone(0, 1.0, 60, 30, 0.3, 0.7)}};
    // Bubbles at 0.2, 0.45 and 0.7 s, at 300, 360 and 420 Hz.
    for (int k = 0; k < 3; ++k)
        s.layers.push_back(bubble(0.2 + 0.25 * k, 300.0 + 60 * k));
    return s;
}

std::vector<Sound> sound_recipes()
{
    // A decay far longer than its layer holds the level nearly flat: the beep is still at
    // exp(-0.12), about 89%, after its 0.12 s.
    std::vector<Sound> sounds = {
        {"wav/beep.wav", {tone(0, 0.12, 880, 880, 1.0, 1.0)}},
        {"wav/bounce.wav", {tone(0, 0.12, 180, 90, 0.04, 1.0), noise(0, 0.08, 900, 400, 0.02, 0.6)}},
        {"wav/build.wav", {click(0), noise(0.01, 0.1, 1800, 600, 0.03, 0.7), tone(0.01, 0.12, 230, 150, 0.04, 0.8)}},
        {"wav/chat.wav", {tone(0, 0.07, 1200, 1600, 0.04, 1.0)}},
        {"wav/cock.wav", {click(0), click(0.1, 0.8), noise(0.1, 0.12, 2500, 1200, 0.03, 0.3, 600), click(0.22)}},
        {"wav/death.wav", {tone(0, 0.8, 440, 110, 0.35, 1.0), tone(0, 0.8, 443, 109, 0.3, 0.5, SAW)}},
        {"wav/debris.wav", {noise(0, 0.45, 1400, 500, 0.15, 1.0), click(0.08, 0.6), click(0.2, 0.5), click(0.31, 0.4)}},
        {"wav/empty.wav", {click(0), tone(0, 0.04, 2100, 1900, 0.01, 0.4)}},
        {"wav/explode.wav", {noise(0, 1.2, 600, 120, 0.35, 1.0), tone(0, 1.0, 70, 28, 0.3, 0.9), noise(0, 0.1, 5000, 2000, 0.03, 0.6)}},
        {"wav/fallhurt.wav", {tone(0, 0.25, 130, 60, 0.08, 1.0), noise(0, 0.15, 600, 300, 0.05, 0.7)}},
        footstep("wav/footstep1.wav", 1200),
        footstep("wav/footstep2.wav", 1500),
        footstep("wav/footstep3.wav", 1800),
        footstep("wav/footstep4.wav", 2100),
        {"wav/grenadebounce.wav", {tone(0, 0.15, 1800, 1750, 0.04, 0.8), tone(0, 0.15, 2730, 2700, 0.03, 0.5), click(0, 0.5)}},
        {"wav/hitground.wav", {noise(0, 0.2, 1300, 500, 0.05, 1.0), tone(0, 0.15, 160, 80, 0.05, 0.7)}},
        {"wav/hitplayer.wav", {tone(0, 0.15, 210, 100, 0.05, 1.0), noise(0, 0.1, 2000, 800, 0.03, 0.6)}},
        {"wav/horn.wav",
         {tone(0, 1.0, 220, 220, 2.0, 0.6, SAW), tone(0, 1.0, 277.2, 277.2, 2.0, 0.5, SAW), tone(0, 1.0, 329.6, 329.6, 2.0, 0.5, SAW)}},
        {"wav/intro.wav",
         {tone(0.0, 0.5, 523.3, 523.3, 0.3, 1.0), tone(0.35, 0.5, 659.3, 659.3, 0.3, 1.0),
          tone(0.7, 0.5, 784.0, 784.0, 0.3, 1.0), tone(1.05, 0.95, 1046.5, 1046.5, 0.5, 1.0),
          tone(1.05, 0.95, 523.3, 523.3, 0.5, 0.5, SAW)}},
        {"wav/jump.wav", {noise(0, 0.12, 900, 1400, 0.05, 1.0, 200), tone(0, 0.08, 140, 200, 0.03, 0.3)}},
        {"wav/land.wav", {tone(0, 0.15, 110, 60, 0.05, 1.0), noise(0, 0.12, 700, 300, 0.04, 0.7)}},
        {"wav/pickup.wav", {tone(0, 0.12, 660, 660, 0.08, 1.0), tone(0.1, 0.12, 830, 830, 0.08, 1.0), tone(0.2, 0.2, 990, 990, 0.1, 1.0)}},
        {"wav/pin.wav", {tone(0, 0.25, 2400, 2380, 0.07, 0.8), tone(0, 0.25, 3600, 3580, 0.05, 0.5), click(0, 0.5)}},
        {"wav/semireload.wav", {click(0), noise(0.05, 0.15, 1500, 800, 0.05, 0.4, 300), click(0.35, 0.9), click(0.7)}},
        {"wav/smgreload.wav", {click(0, 0.8), click(0.25), noise(0.3, 0.2, 1800, 900, 0.06, 0.4, 300), click(0.65), click(0.75, 0.8)}},
        {"wav/shotgunreload.wav", {click(0, 0.7), noise(0.02, 0.15, 1200, 600, 0.05, 0.5, 200), click(0.18)}},
        gunshot("wav/semishoot.wav", 0.35, 3200, 120),
        gunshot("wav/smgshoot.wav", 0.25, 2600, 150),
        gunshot("wav/shotgunshoot.wav", 0.5, 1800, 80),
        {"wav/switch.wav", {click(0, 0.8), click(0.07)}},
        wade("wav/wade1.wav", 420),
        wade("wav/wade2.wav", 500),
        wade("wav/wade3.wav", 580),
        wade("wav/wade4.wav", 660),
        water_explosion("wav/waterexplode.wav"),
        splash("wav/waterjump.wav", 0.3),
        splash("wav/waterland.wav", 0.35),
        {"wav/whack.wav", {tone(0, 0.2, 170, 60, 0.06, 1.0), noise(0, 0.06, 1000, 600, 0.02, 0.8)}},
        {"wav/woosh.wav", {noise(0, 0.18, 300, 3000, 1.0, 0.7, 150), noise(0.18, 0.17, 3000, 300, 0.08, 0.7, 150)}},
    };
    return sounds;
}

} // namespace

// Returns 0, or 1 at the first failure; files written before it stay in the folder.
int generate_sounds(const AssetContext& context)
{
    if (make_folder(context.out_dir + "/wav"))
        return 1;
    std::vector<Sound> sounds = sound_recipes();
    const size_t listed = sizeof SOUND_FILES / sizeof SOUND_FILES[0];
    // The sizes are compared first, so the loop below cannot index past the recipes.
    bool same = sounds.size() == listed;
    for (size_t i = 0; same && i < listed; ++i)
        same = strcmp(sounds[i].path, SOUND_FILES[i]) == 0;
    if (!same) {
        fprintf(stderr, "assetgen: the sound list and the recipes disagree\n");
        return 1;
    }
    uint32_t seed = 20011;
    for (const Sound& sound : sounds) {
        std::vector<int16_t> samples = to_samples(render(sound, seed++));
        std::vector<uint8_t> wav = encode_wav(samples.data(), samples.size(), RATE);
        if (write_file_bytes(context.out_dir + "/" + sound.path, wav.data(), wav.size()))
            return 1;
    }
    return 0;
}

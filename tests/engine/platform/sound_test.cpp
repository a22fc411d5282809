/*
 * Checks the sound module through its public calls: volume conversion, the turn-taking of voices,
 * the state of each voice, file loading and the conversion to mono. SoundTest writes a short tone
 * into a folder of its own and opens sound before each test, then closes sound and deletes the
 * folder. The two plain TEST cases do without the fixture: one needs only arithmetic, the other
 * needs sound to be closed.
 */
#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/platform/sound.h"
#include "tools/assetgen/writers/file_writers.h"

namespace {

class SoundTest : public ::testing::Test {
protected:
    std::string folder;

    void SetUp() override
    {
        char name[] = "/tmp/kmr-sound-XXXXXX";
        // mkdtemp writes the final name over the X characters, so the name must be a writable
        // array and is copied into folder only afterwards.
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        std::vector<int16_t> samples(2205);
        // 2205 samples at 22050 Hz last a tenth of a second, and the peak of 20000 stays within
        // the 16-bit limit of 32767.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(std::sin(i * 0.1) * 20000);
        write(folder + "/tone.wav", encode_wav(samples.data(), samples.size(), 22050));
        ASSERT_EQ(init_sound(), 1) << "the null sound driver should always open";
    }

    void TearDown() override
    {
        release_sound();
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }

    static void write(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        FILE* f = fopen(path.c_str(), "wb");
        // A fatal assertion leaves only this helper, not the test that called it.
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }

    std::string tone() const { return folder + "/tone.wav"; }
};

TEST(SoundVolume, HundredthsOfADecibelOnlyWhenNegative)
{
    EXPECT_FLOAT_EQ(gain_of_volume(0), 1.0f);
    EXPECT_FLOAT_EQ(gain_of_volume(700), 1.0f);
    // The gain is 10 to the power of volume / 2000: -2000 is -20 dB, which gives 0.1, and -301
    // gives about 0.707. At -10000 the formula would still give 0.00001, but exact silence is
    // expected from there down.
    EXPECT_NEAR(gain_of_volume(-2000), 0.1f, 1e-6);
    EXPECT_NEAR(gain_of_volume(-301), 0.7065f, 1e-3);
    EXPECT_FLOAT_EQ(gain_of_volume(-10000), 0.0f);
    EXPECT_FLOAT_EQ(gain_of_volume(-30000), 0.0f);
}

TEST_F(SoundTest, VoicesAreTakenInTurn)
{
    for (int i = 0; i < SOUND_SLOTS; ++i)
        EXPECT_EQ(play_sound(tone().c_str(), -300), i);
    EXPECT_EQ(play_sound(tone().c_str(), 0), 0); // the oldest voice again
}

TEST_F(SoundTest, PositionAndLevelOfEachVoice)
{
    int local = play_sound(tone().c_str(), -2000);
    const float at[3] = {100.5f, 200.0f, 30.0f};
    int placed = play_sound_at(tone().c_str(), 0, at);
    SoundSlotInfo info;
    ASSERT_EQ(get_sound_slot(local, &info), 1);
    EXPECT_NE(info.buffer, 0u);
    // A sound without a position is relative to the listener and sits at its origin, while the
    // placed one below keeps its map coordinates and is not relative.
    EXPECT_EQ(info.relative, 1);
    EXPECT_NEAR(info.gain, 0.1f, 1e-5);
    EXPECT_EQ(info.position[0], 0.0f);
    ASSERT_EQ(get_sound_slot(placed, &info), 1);
    EXPECT_EQ(info.relative, 0);
    EXPECT_FLOAT_EQ(info.gain, 1.0f);
    EXPECT_FLOAT_EQ(info.position[0], 100.5f);
    EXPECT_FLOAT_EQ(info.position[2], 30.0f);
    const float down[3] = {0, 0, 1}, forward[3] = {1, 0, 0};
    set_sound_listener(at, down, forward);
    set_sound_volume(-1000);
}

TEST_F(SoundTest, FilesAreLoadedOnceAndFailuresTakeNoVoice)
{
    unsigned first = load_sound(tone().c_str());
    ASSERT_NE(first, 0u);
    EXPECT_EQ(load_sound(tone().c_str()), first);
    std::string missing = folder + "/missing.wav";
    testing::internal::CaptureStderr();
    EXPECT_EQ(play_sound(missing.c_str(), 0), -1);
    EXPECT_EQ(play_sound(missing.c_str(), 0), -1);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "sound: cannot load " + missing + "\n"); // once, then remembered
    // Seven bytes hold the RIFF tag but not even a whole 12-byte RIFF header, so the file opens
    // and its parsing must fail.
    write(folder + "/broken.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
    EXPECT_EQ(play_sound((folder + "/broken.wav").c_str(), 0), -1);
    // Three plays have failed by now. Had any of them used up a turn, this would return a later
    // voice.
    EXPECT_EQ(play_sound(tone().c_str(), 0), 0); // still the first voice
    const float nowhere[3] = {NAN, 0, 0};
    EXPECT_EQ(play_sound_at(tone().c_str(), 0, nowhere), -1);
}

TEST_F(SoundTest, StereoFilesPlayAsMono)
{
    // 8-bit stereo PCM, written by hand.
    std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                16, 0, 0, 0, 1, 0, 2, 0, 0x11, 0x2B, 0, 0, 0x22, 0x56, 0, 0, 2, 0, 8, 0,
                                'd', 'a', 't', 'a', 200, 0, 0, 0};
    // 8-bit WAV samples are unsigned with silence at 128, so this ramp runs from 128 to 204 and
    // repeats every 20 bytes, or 10 stereo frames.
    for (int i = 0; i < 200; ++i)
        wav.push_back(static_cast<uint8_t>(128 + (i % 20) * 4));
    // The RIFF size leaves out the first 8 bytes and is stored low byte first: 44 header bytes and
    // 200 of data make 244, so 236 is written.
    uint32_t riff = static_cast<uint32_t>(wav.size() - 8);
    for (int b = 0; b < 4; ++b)
        wav[4 + b] = static_cast<uint8_t>(riff >> (8 * b));
    write(folder + "/stereo.wav", wav);
    unsigned buffer = load_sound((folder + "/stereo.wav").c_str());
    ASSERT_NE(buffer, 0u);
    // 100 stereo frames of 8 bits become 100 mono frames of 16 bits.
    ALint channels = 0, bits = 0, size = 0, frequency = 0;
    alGetBufferi(buffer, AL_CHANNELS, &channels);
    alGetBufferi(buffer, AL_BITS, &bits);
    alGetBufferi(buffer, AL_SIZE, &size);
    alGetBufferi(buffer, AL_FREQUENCY, &frequency);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(bits, 16);
    // This equals the source's data size only because halving the channels cancels doubling the
    // sample width.
    EXPECT_EQ(size, 200);
    EXPECT_EQ(frequency, 11025);
}

// Without init_sound() the calls must still return their failure values: no voice is -1, no buffer
// is 0. After a fixture test this also relies on release_sound() having closed everything.
TEST(SoundWithoutDevice, EverythingIsSilent)
{
    EXPECT_EQ(sound_exists(), 0);
    EXPECT_EQ(play_sound("wav/beep.wav", 0), -1);
    EXPECT_EQ(load_sound("wav/beep.wav"), 0u);
    set_sound_volume(0);
    SoundSlotInfo info;
    EXPECT_EQ(get_sound_slot(0, &info), 0);
}

} // namespace

// What the capture hears around a house ad in a race: silence while it is up, the race's
// sound again once it is closed.
#include <gtest/gtest.h>

#include <cmath>

#include "ads/AdManagerSettingSO.h"
#include "platform/ads/HouseAdView.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/WavFile.h"
#include "race/GameController.h"
#include "race/GamePlayCanvasManager.h"
#include "support/MenuFixture.h"

namespace rl::test {
namespace {

// Root mean square of samples [from, to), a measure of loudness. The end is cut to the recording's
// length, and an empty range, or one that starts past the end, gives 0 instead of a division by
// zero.
double Rms(const std::vector<float>& samples, std::uint64_t from, std::uint64_t to) {
    double sum = 0.0;
    to = std::min<std::uint64_t>(to, samples.size());
    for (std::uint64_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

class AdAudio : public MenuFixture {
protected:
    // Also reached when an assertion ends the test early, with the device still open.
    void TearDown() override {
        AudioDevice::Close();
        MenuFixture::TearDown();
    }
    std::uint64_t Mixed() const { return AudioDevice::Current()->framesMixed(); }
};

TEST_F(AdAudio, TheCaptureIsSilentWhileTheAdIsUpAndSoundsAfterItCloses) {
    const std::string wav = (data_.path() / "race.wav").string();
    AudioDevice::Options options;
    options.capturePath = wav;
    // The capture has to be running before the menu opens, because the frame counts read later are
    // used as positions in its file.
    ASSERT_TRUE(AudioDevice::Open(options));
    Open();
    Click(play().BattleRaceButton->GetComponent<Button>());
    ASSERT_TRUE(RunUntil([&] {
        return GameController::Instance && GameController::Instance->gameControllerState == GameControllerState::ReadyToPlay &&
               GamePlayCanvasManager::Instance->isPlaying;
    }, 5.f));
    Run(1.f);
    const std::uint64_t raceFrom = Mixed();
    Run(1.f);
    const std::uint64_t raceTo = Mixed();

    auto settings = AdManagerSettingSO::GetLocalFile();
    // Puts the counter at its target, so the restart click below shows the ad instead of only
    // counting.
    settings->current_LocalPlay_InterstitialStep = settings->target_LocalPlay_InterstitialShowStep;
    Click("Race Screen/Restart Button");
    ASSERT_TRUE(Shown("House Ad"));
    Run(0.3f);  // the last voices fade out
    const std::uint64_t adFrom = Mixed();
    Run(4.f);
    const std::uint64_t adTo = Mixed();
    Run(1.f);
    // 0.3 + 4 + 1 = 5.3 seconds have run since the ad appeared, enough for its countdown. The
    // silent stretch was marked off before this click, so the returning sound stays out of it.
    Click("House Ad/Close Button");
    Click("Messenger/Single Ok Messenger/Panel/OK Button");
    Run(0.5f);
    const std::uint64_t afterFrom = Mixed();
    Run(1.5f);
    const std::uint64_t afterTo = Mixed();

    AudioDevice::Close();
    audio::WavData data;
    std::string error;
    ASSERT_TRUE(audio::ReadWav(wav, data, &error)) << error;
    // With one channel a frame number is also a sample index, which the Rms calls rely on.
    ASSERT_EQ(data.channels, 1);
    EXPECT_GT(Rms(data.samples, raceFrom, raceTo), 0.001);  // the race is heard before the ad
    EXPECT_LT(Rms(data.samples, adFrom, adTo), 0.001);
    // Sound here also shows that the file reaches beyond the ad's stretch, as Rms gives 0 past the
    // end.
    EXPECT_GT(Rms(data.samples, afterFrom, afterTo), 0.001);
}

}  // namespace
}  // namespace rl::test

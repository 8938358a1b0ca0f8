/*
 * Plays the staircase through MediaPlayer while MonitorRecording captures the null sink's monitor
 * as 16-bit mono samples. Each check listens to the next 100 ms and reports silence when that
 * window is quiet, or else the staircase step whose frequency has the most Goertzel power. The
 * lambdas first wait until the position sits in the middle of a step, so the window stays inside
 * that step. The test then walks through play, pause, resume, stop, play again and seek.
 */
#include "playback/media_player.h"

#include "support/player_loading.h"
#include "support/fixture_manifest.h"
#include "support/wait_for.h"

#include <QFile>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

// Plays the staircase fixture through the real audio sink into PulseAudio's null sink, records the
// sink's monitor, and tells from the recorded pitch which step of the staircase was heard.
namespace {

constexpr int recordRate = 44100;
// 44100 / 10 gives 4410 samples per window.
constexpr int windowSamples = recordRate / 10; // 100 ms windows

// Returns the squared magnitude of the component at hz by the Goertzel recurrence; the value grows
// with count and amplitude, so it is only compared between frequencies over the same window.
double goertzelPower(const qint16 *samples, int count, double hz)
{
    // For example, 441 Hz gives 2·cos(2π/100) ≈ 1.996.
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * hz / recordRate);
    double previous = 0;
    double beforePrevious = 0;
    for (int i = 0; i < count; ++i) {
        const double current = samples[i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

class MonitorRecording
{
public:
    MonitorRecording()
    {
        // The monitor only delivers while some stream plays, so a silent one keeps its time base.
        m_silence.start(QStringLiteral("pacat"),
                        {QStringLiteral("--playback"), QStringLiteral("--raw"), QStringLiteral("--latency-msec=30"),
                         QStringLiteral("/dev/zero")});
        // Mono s16le gives two bytes per sample, which samples() and the cast in heardStepFromNow
        // rely on.
        m_recorder.start(QStringLiteral("parec"),
                         {QStringLiteral("--raw"), QStringLiteral("--device=test_null.monitor"),
                          QStringLiteral("--latency-msec=20"), QStringLiteral("--format=s16le"),
                          QStringLiteral("--rate=%1").arg(recordRate), QStringLiteral("--channels=1")});
        // The buffer grows only through this slot, so samples() advances only while events are
        // processed.
        QObject::connect(&m_recorder, &QProcess::readyReadStandardOutput,
                         [this] { m_bytes += m_recorder.readAllStandardOutput(); });
    }
    ~MonitorRecording()
    {
        for (QProcess *process : {&m_recorder, &m_silence}) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    bool started() { return m_silence.waitForStarted(5000) && m_recorder.waitForStarted(5000); }
    qsizetype samples() const { return m_bytes.size() / 2; }

    // The staircase step of the 100 ms recorded from now on, or −1 for silence.
    int heardStepFromNow(const QList<double> &stepHz)
    {
        // Only audio recorded after this call is analysed, not what is already buffered.
        const qsizetype from = samples();
        if (!waitFor([&] { return samples() >= from + windowSamples; }))
            return -2;
        const auto *window = reinterpret_cast<const qint16 *>(m_bytes.constData()) + from;
        double energy = 0;
        for (int i = 0; i < windowSamples; ++i)
            energy += double(window[i]) * window[i];
        // A mean square of 10000 means an RMS of 100 sample units.
        if (energy / windowSamples < 100.0 * 100.0) // quieter than about −50 dBFS
            return -1;
        // If no frequency has power above zero, the result stays −1, the same as silence.
        int best = -1;
        double bestPower = 0;
        for (int step = 0; step < stepHz.size(); ++step) {
            const double power = goertzelPower(window, windowSamples, stepHz[step]);
            if (power > bestPower) {
                bestPower = power;
                best = step;
            }
        }
        return best;
    }

private:
    QProcess m_silence;
    QProcess m_recorder;
    QByteArray m_bytes;
};

} // namespace

TEST(HeardPlayback, PitchFollowsPlayPauseStopAndSeek)
{
    // Without PULSE_SERVER there is no null sink to record, so the test is skipped.
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "needs the PulseAudio null sink that scripts/test.sh starts";
    const FixtureManifest manifest = FixtureManifest::load();
    const int stepMs = manifest.staircaseStepMs;
    ASSERT_GT(stepMs, 0);
    const QList<double> &stepHz = manifest.staircaseHz;

    MonitorRecording recording;
    ASSERT_TRUE(recording.started());
    MediaPlayer player;
    ASSERT_TRUE(openAndWait(player, fixturePath(QStringLiteral("staircase.mp3"))));

    // Waits until the heard position is in the middle of a step, then compares that step with the pitch.
    const auto expectHeardStepMatchesPosition = [&](const char *when) {
        const bool inMiddle = waitFor([&] {
            // With stepMs = 1000, a position from 333 to 500 ms into a step passes. This leaves
            // the next 100 ms inside the same step.
            const int intoStepMs = player.position() % stepMs;
            return intoStepMs >= stepMs / 3 && intoStepMs <= stepMs / 2;
        });
        if (!inMiddle) {
            ADD_FAILURE() << "position stuck at " << player.position() << " ms " << when;
            // −3 matches no step index, so the callers' EXPECT_EQ fails too.
            return -3;
        }
        // For example, a position of 2400 ms with 1000 ms steps expects step 2.
        const int expectedStep = player.position() / stepMs;
        const int heardStep = recording.heardStepFromNow(stepHz);
        EXPECT_EQ(heardStep, expectedStep) << when << " at " << player.position() << " ms";
        return expectedStep;
    };
    const auto expectSilence = [&](const char *when) {
        const int positionMs = player.position();
        QDeadlineTimer settle(400); // let the sink's last buffer play out
        waitFor([&] { return settle.hasExpired(); });
        EXPECT_EQ(recording.heardStepFromNow(stepHz), -1) << when;
        EXPECT_EQ(player.position(), positionMs) << when;
    };

    ASSERT_TRUE(player.play(-1));
    EXPECT_EQ(expectHeardStepMatchesPosition("after play"), 0);
    // Crosses into step 1 before the next check, so that check expects 1.
    ASSERT_TRUE(waitFor([&] { return player.position() >= stepMs; }));
    EXPECT_EQ(expectHeardStepMatchesPosition("playing on"), 1);

    ASSERT_TRUE(player.togglePause());
    const int pausedAtMs = player.position();
    expectSilence("while paused");
    EXPECT_EQ(player.position(), pausedAtMs);

    ASSERT_TRUE(player.togglePause());
    const int resumedStep = expectHeardStepMatchesPosition("after resume");
    // Waiting for mid-step after resuming may pass one step boundary, so the paused step or the
    // next one is accepted.
    EXPECT_GE(resumedStep, pausedAtMs / stepMs);
    EXPECT_LE(resumedStep, pausedAtMs / stepMs + 1);

    ASSERT_TRUE(player.stop());
    expectSilence("after stop");
    EXPECT_EQ(player.position(), 0);
    ASSERT_TRUE(player.play(-1));
    EXPECT_EQ(expectHeardStepMatchesPosition("play after stop"), 0);

    const int seekStep = 11;
    // Playing from a position seeks straight to step 11 while already playing.
    ASSERT_TRUE(player.play(seekStep * stepMs));
    EXPECT_EQ(expectHeardStepMatchesPosition("after seek"), seekStep);
    player.close();
}

// The position MediaPlayer reports against what the sink's monitor heard, and how soon a pause
// falls silent and a resume is heard. Plays a file of marks (a quiet 300 Hz tone with a 5 ms
// 2 kHz burst every 250 ms, from bench/make_data.sh) while recording the monitor; logs
// (monotonic time, reported position) around each start, seek and resume and in steady play,
// then finds in the recording which file time was heard at each logged time.
//
// Usage: heard_bench FILE SINK [ROUNDS]   (needs a silent stream playing on SINK, as
// bench/heard.sh does, so the monitor's recording keeps its time base)
#include "bench_support.h"
#include "monitor_recorder.h"
#include "playback/media_player.h"
#include "playback/mp3_decoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr double markEveryMs = 250;
constexpr int burstStep = 1500;    // a sample-to-sample step only the 2 kHz burst makes
constexpr int quietLevel = 200;    // below the tone's peaks (about 3300): silence
constexpr double silentForMs = 20; // silence that lasts this long is a pause, not a zero crossing
constexpr double momentWindowMs = 300;
constexpr double pollEveryMs = 2;
constexpr double outlierMs = 15; // errors beyond the worst allowed are shown one by one

enum class Moment { Start, Seek, Resume, Steady };
const char *const momentNames[] = {"start", "seek", "resume", "steady"};

struct Stretch
{
    Moment kind;
    double calledAtMs;
    double fromMs; // the file time the stretch begins at
};

struct Reading
{
    size_t stretch;
    Moment moment;
    double atMs;
    int positionMs;
};

struct PauseRound
{
    double pausedAtMs;
    double resumedAtMs = 0;
};

// When the recording heard what: sample indices from the recorder's clock, marks found in it.
class Recording
{
public:
    Recording(std::vector<int16_t> samples, double firstHeardMs)
        : m_samples(std::move(samples))
        , m_firstHeardMs(firstHeardMs)
    {
        const auto gap = long(20 * rate / 1000);
        long lastLoud = -gap - 1;
        for (long i = 1; i < long(m_samples.size()); ++i) {
            if (std::abs(int(m_samples[size_t(i)]) - int(m_samples[size_t(i - 1)])) <= burstStep)
                continue;
            if (i - lastLoud > gap)
                m_marks.push_back(i);
            lastLoud = i;
        }
    }

    long sampleAt(double ms) const { return long(std::lround((ms - m_firstHeardMs) * rate / 1000)); }
    double timeOf(double sample) const { return m_firstHeardMs + sample * 1000 / rate; }
    const std::vector<long> &marks() const { return m_marks; }

    // The first sample at or after `from` from which the recording stays quiet for silentForMs.
    long silenceFrom(long from) const
    {
        const long span = long(silentForMs * rate / 1000);
        long quietSince = -1;
        for (long i = std::max(0L, from); i < long(m_samples.size()); ++i) {
            if (std::abs(int(m_samples[size_t(i)])) >= quietLevel)
                quietSince = -1;
            else if (quietSince < 0)
                quietSince = i;
            if (quietSince >= 0 && i - quietSince >= span)
                return quietSince;
        }
        return -1;
    }

    long soundFrom(long from) const
    {
        for (long i = std::max(0L, from); i < long(m_samples.size()); ++i)
            if (std::abs(int(m_samples[size_t(i)])) >= quietLevel)
                return i;
        return -1;
    }

    static constexpr int rate = bench::MonitorRecorder::rate;

private:
    std::vector<int16_t> m_samples;
    double m_firstHeardMs;
    std::vector<long> m_marks;
};

// Runs the rounds: each a start or a seek, steady play, a pause and a resume.
class Session
{
public:
    Session(MediaPlayer &player, int rounds, std::function<void()> done)
        : m_player(player)
        , m_rounds(rounds)
        , m_done(std::move(done))
    {
        m_poll.setTimerType(Qt::PreciseTimer);
        m_poll.setInterval(int(pollEveryMs));
        QObject::connect(&m_poll, &QTimer::timeout, [this] { read(); });
        m_poll.start();
    }

    void begin() { round(0); }

    std::vector<Stretch> stretches;
    std::vector<Reading> readings;
    std::vector<PauseRound> pauses;

private:
    void round(int index)
    {
        if (index == m_rounds) {
            m_done();
            return;
        }
        // Even rounds start from a stop, odd ones seek while playing; both go to marks spread over
        // the file, the first to its beginning.
        const double fromMs = index == 0 ? 0 : markEveryMs * ((index * 37) % 200 + 4);
        const bool start = index % 2 == 0;
        if (start)
            m_player.stop();
        beginStretch(start ? Moment::Start : Moment::Seek, fromMs);
        if (!m_player.play(int(fromMs))) {
            std::fprintf(stderr, "play(%d) failed\n", int(fromMs));
            QCoreApplication::exit(1);
            return;
        }
        after(1000, [this] { m_steady = true; });
        after(2000, [this] { m_steady = false; });
        // The pause falls at a different point of the mark cycle each round.
        after(2000 + (index * 53) % 200, [this, index] {
            pauses.push_back({bench::monotonicMs()});
            m_player.togglePause();
            const double pausedAtFileMs = m_player.position();
            after(400, [this, index, pausedAtFileMs] {
                beginStretch(Moment::Resume, pausedAtFileMs);
                pauses.back().resumedAtMs = bench::monotonicMs();
                m_player.togglePause();
                after(900, [this, index] { round(index + 1); });
            });
        });
    }

    void beginStretch(Moment kind, double fromMs) { stretches.push_back({kind, bench::monotonicMs(), fromMs}); }

    void read()
    {
        if (stretches.empty() || m_player.status() != MediaPlayer::Status::Playing)
            return;
        const double now = bench::monotonicMs();
        const Stretch &stretch = stretches.back();
        const int position = m_player.position();
        if (now - stretch.calledAtMs <= momentWindowMs)
            readings.push_back({stretches.size() - 1, stretch.kind, now, position});
        else if (m_steady && now - m_lastSteadyMs >= 100) {
            m_lastSteadyMs = now;
            readings.push_back({stretches.size() - 1, Moment::Steady, now, position});
        }
    }

    void after(int ms, std::function<void()> step)
    {
        QTimer::singleShot(ms, Qt::PreciseTimer, &m_player, std::move(step));
    }

    MediaPlayer &m_player;
    int m_rounds;
    std::function<void()> m_done;
    QTimer m_poll;
    bool m_steady = false;
    double m_lastSteadyMs = 0;
};

// Where a stretch is pinned to the recording: its first mark with a clear run of the stretch's own
// audio before it. The mark at the stretch's very start can be lost (the audio heard before a seek
// may end in a burst right before it, or a resume may begin inside a burst).
struct StretchMarks
{
    long anchor = -1;    // the mark's recording sample
    double anchorMs = 0; // its file time
};

StretchMarks locate(const Recording &recording, const Stretch &stretch, const std::vector<Reading> &readings,
                    size_t index)
{
    StretchMarks located;
    located.anchorMs = std::ceil((stretch.fromMs + 30) / markEveryMs) * markEveryMs;
    // Where the player says that mark was heard, to pick the right one out of the recording.
    double expectedMs = -1;
    for (const Reading &reading : readings)
        if (reading.stretch == index && reading.positionMs > stretch.fromMs + 20) {
            expectedMs = reading.atMs + (located.anchorMs - reading.positionMs);
            break;
        }
    if (expectedMs < 0)
        return located;
    const long expected = recording.sampleAt(expectedMs);
    long best = -1;
    for (long mark : recording.marks())
        if (mark >= recording.sampleAt(stretch.calledAtMs) && std::abs(mark - expected) < Recording::rate / 10
            && (best < 0 || std::abs(mark - expected) < std::abs(best - expected)))
            best = mark;
    located.anchor = best;
    return located;
}

// The file time heard at `atMs` within `stretch`: counted from the nearest mark heard before it,
// or back from the anchor (never before the stretch's start) when nothing of the stretch was heard
// yet.
double heardFileMs(const Recording &recording, const Stretch &stretch, const StretchMarks &located, double atMs)
{
    const long at = recording.sampleAt(atMs);
    if (at < located.anchor)
        return std::max(stretch.fromMs, located.anchorMs - double(located.anchor - at) * 1000 / Recording::rate);
    long nearest = located.anchor;
    for (long mark : recording.marks())
        if (mark >= located.anchor && mark <= at)
            nearest = mark;
    const double marksOn = std::round(double(nearest - located.anchor) * 1000 / Recording::rate / markEveryMs);
    return located.anchorMs + marksOn * markEveryMs + double(at - nearest) * 1000 / Recording::rate;
}

// Errors are signed (a position reported ahead of what was heard is positive): the worst is the
// one farthest from 0. Latencies are the time after a call: the worst is the longest.
enum class Figures { Errors, Latencies };

// `sinceCallMs`, when given, says for each value how long after its call it was taken.
void printFigures(const std::string &what, std::vector<double> values, Figures kind, double medianGoal,
                  double worstGoal, const std::vector<double> &sinceCallMs = {})
{
    if (values.empty()) {
        std::printf("  %s: no readings\n", what.c_str());
        return;
    }
    size_t worstAt = 0;
    for (size_t i = 0; i < values.size(); ++i)
        if (kind == Figures::Errors ? std::abs(values[i]) > std::abs(values[worstAt]) : values[i] > values[worstAt])
            worstAt = i;
    const double worst = values[worstAt];
    const double median = bench::median(values);
    std::printf("  %-24s median %+7.2f ms, worst %+7.2f ms over %zu readings", what.c_str(), median, worst,
                values.size());
    if (worstAt < sinceCallMs.size())
        std::printf(" (the worst %.0f ms after its call)", sinceCallMs[worstAt]);
    std::printf("\n");
    const auto row = [&](const char *which, double value, double goal) {
        const double size = kind == Figures::Errors ? std::abs(value) : value;
        const std::string shown = kind == Figures::Errors ? std::string("|") + which + "|" : which;
        bench::printRow(what + ", " + shown + " (ms)", bench::format("%.2f", size), bench::format("%.0f ms", goal),
                        bench::ratio(size, goal), bench::format("<= %.0f ms", goal));
    };
    row("median", median, medianGoal);
    row("worst", worst, worstGoal);
}

// How far from their file times the marks are found in the decoded file itself: what finding
// them in the recording adds to every figure below. Mono as the recorder hears it (the mean of
// the channels).
bool checkMarksInFile(const char *path)
{
    Mp3Decoder decoder;
    if (!decoder.open(QFile::encodeName(QString::fromLocal8Bit(path))) || decoder.sampleRate() != Recording::rate
        || decoder.channels() != 2) {
        std::fprintf(stderr, "%s: not the 44.1 kHz stereo file of marks\n", path);
        return false;
    }
    std::vector<int16_t> mono;
    std::vector<int16_t> chunk(8192);
    while (const qint64 bytes = decoder.read(reinterpret_cast<char *>(chunk.data()), qint64(chunk.size() * 2)))
        for (qint64 i = 0; i + 1 < bytes / 2; i += 2)
            mono.push_back(int16_t((chunk[size_t(i)] + chunk[size_t(i + 1)]) / 2));
    const Recording decoded(std::move(mono), 0);
    std::vector<double> offsets;
    for (long mark : decoded.marks()) {
        const double ms = double(mark) * 1000 / Recording::rate;
        offsets.push_back(ms - std::round(ms / markEveryMs) * markEveryMs);
    }
    if (offsets.size() < 2) {
        std::fprintf(stderr, "%s: no marks found in it\n", path);
        return false;
    }
    const auto [least, most] = std::minmax_element(offsets.begin(), offsets.end());
    std::printf("  the file's own %zu marks are found %+.3f ms (median; %+.3f…%+.3f) from their file times\n",
                offsets.size(), bench::median(offsets), *least, *most);
    return true;
}

int analyse(const bench::MonitorRecorder &recorder, const Session &session)
{
    const std::vector<double> estimates = recorder.firstHeardEstimatesMs();
    const double firstHeardMs = bench::median(estimates);
    const double arrivalMs = bench::median(recorder.arrivalEstimatesMs());
    const auto [earliest, latest] = std::minmax_element(estimates.begin(), estimates.end());
    std::printf("  recording clock: %zu timing infos, first sample heard at %.2f ms (they spread over %.2f ms); "
                "by arrival %.2f ms (earlier by the sink's render-ahead)\n",
                estimates.size(), firstHeardMs, estimates.empty() ? 0.0 : *latest - *earliest, arrivalMs);
    const Recording recording(recorder.samples(), firstHeardMs);

    std::vector<double> errors[4];
    std::vector<double> sinceCallMs[4];
    size_t unlocated = 0;
    size_t outliers = 0;
    for (size_t index = 0; index < session.stretches.size(); ++index) {
        const Stretch &stretch = session.stretches[index];
        const StretchMarks located = locate(recording, stretch, session.readings, index);
        if (located.anchor < 0) {
            ++unlocated;
            std::printf("  left out: the %s at %.0f ms (no mark of it told in the recording)\n",
                        momentNames[int(stretch.kind)], stretch.fromMs);
            continue;
        }
        for (const Reading &reading : session.readings) {
            if (reading.stretch != index)
                continue;
            const int moment = int(reading.moment);
            const double heardMs = heardFileMs(recording, stretch, located, reading.atMs);
            errors[moment].push_back(reading.positionMs - heardMs);
            if (std::abs(reading.positionMs - heardMs) > outlierMs && ++outliers <= 5)
                std::printf("  outlier: %s, %.0f ms after the %s at %.0f ms: reported %d ms, heard %.1f ms\n",
                            momentNames[moment], reading.atMs - stretch.calledAtMs, momentNames[int(stretch.kind)],
                            stretch.fromMs, reading.positionMs, heardMs);
            sinceCallMs[moment].push_back(reading.atMs - stretch.calledAtMs);
        }
    }
    if (unlocated)
        std::printf("  %zu stretches left out: no mark of theirs could be told in the recording\n", unlocated);

    // Marks heard in steady play lie a cycle apart: how exactly the recording places them.
    std::vector<double> spacing;
    for (size_t i = 1; i < recording.marks().size(); ++i) {
        const double gapMs = double(recording.marks()[i] - recording.marks()[i - 1]) * 1000 / Recording::rate;
        if (std::abs(gapMs - markEveryMs) < 10)
            spacing.push_back(gapMs - markEveryMs);
    }
    if (!spacing.empty())
        std::printf("  marks a cycle apart: %zu, their spacing off by %+.3f ms median\n", spacing.size(),
                    bench::median(spacing));

    std::printf("heard position (reported − heard; a moment is the %.0f ms after the call, steady play "
                "1 to 2 s after it):\n",
                momentWindowMs);
    for (int moment = 0; moment < 4; ++moment)
        printFigures(std::string("heard position, ") + momentNames[moment], errors[moment], Figures::Errors, 5, 15,
                     sinceCallMs[moment]);

    std::vector<double> silentAfter, audibleAfter;
    for (const PauseRound &round : session.pauses) {
        const long silent = recording.silenceFrom(recording.sampleAt(round.pausedAtMs) - Recording::rate / 20);
        if (silent < 0 || recording.timeOf(double(silent)) > round.resumedAtMs)
            continue;
        silentAfter.push_back(recording.timeOf(double(silent)) - round.pausedAtMs);
        const long sound = recording.soundFrom(std::max(silent, recording.sampleAt(round.resumedAtMs - 50)));
        if (sound >= 0)
            audibleAfter.push_back(recording.timeOf(double(sound)) - round.resumedAtMs);
    }
    std::printf("pause and resume (from the call; %zu rounds):\n", session.pauses.size());
    printFigures("pause silent after", silentAfter, Figures::Latencies, 20, 20);
    printFigures("resume audible after", audibleAfter, Figures::Latencies, 20, 20);
    const bool complete = !errors[0].empty() && !errors[1].empty() && !errors[2].empty() && !errors[3].empty()
        && !silentAfter.empty() && !audibleAfter.empty();
    return complete ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: heard_bench FILE SINK [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 8;
    if (!checkMarksInFile(argv[1]))
        return 1;
    bench::MonitorRecorder recorder(std::string(argv[2]) + ".monitor");
    MediaPlayer player;
    int result = 0;
    Session session(player, rounds, [&] {
        player.stop();
        result = analyse(recorder, session);
        QCoreApplication::exit(result);
    });
    QObject::connect(&player, &MediaPlayer::loadFailed, [&] {
        std::fprintf(stderr, "cannot play %s\n", argv[1]);
        QCoreApplication::exit(1);
    });
    QObject::connect(&player, &MediaPlayer::noSoundOutput, [&] {
        std::fprintf(stderr, "no sound server: nothing to measure\n");
        QCoreApplication::exit(1);
    });
    // The recording's clock needs a few timing infos before anything is played.
    QTimer waitForRecorder;
    const double waitStartedMs = bench::monotonicMs();
    QObject::connect(&waitForRecorder, &QTimer::timeout, [&] {
        if (recorder.failed() || bench::monotonicMs() - waitStartedMs > 10'000) {
            std::fprintf(stderr, "cannot record %s.monitor\n", argv[2]);
            QCoreApplication::exit(1);
        } else if (recorder.ready(10)) {
            waitForRecorder.stop();
            player.open(QFile::encodeName(QString::fromLocal8Bit(argv[1])));
        }
    });
    QObject::connect(&player, &MediaPlayer::loaded, [&] { session.begin(); });
    waitForRecorder.start(20);
    return QCoreApplication::exec();
}

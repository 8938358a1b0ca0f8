// Figures for the MP3 player on a long file:
//   decode  CPU seconds to decode the whole file as the audio output does, against the mpg123
//           command-line player decoding it with no output (mpg123 -t), alternating, medians;
//   gaps    the longest wait between event-loop iterations while loading, playing and seeking,
//           each next to an idle event loop (nothing open, nothing playing) timed as long.
//
// Usage: playback_bench FILE [decode runs]
#include "bench_support.h"
#include "open_player.h"
#include "playback/media_player.h"
#include "playback/mp3_decoder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

double childCpuSeconds(const char *program, std::vector<const char *> arguments)
{
    arguments.insert(arguments.begin(), program);
    arguments.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, const_cast<char **>(arguments.data()), environ) != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of this process to decode the whole file as the audio output does, a chunk at a time.
double decodeCpuSeconds(const QString &path)
{
    Mp3Decoder decoder;
    if (!decoder.open(QFile::encodeName(path)))
        return -1;
    std::vector<char> buffer(64 * 1024);
    const double before = bench::processCpuSeconds();
    while (!decoder.atEnd())
        decoder.read(buffer.data(), qint64(buffer.size()));
    return bench::processCpuSeconds() - before;
}

bool benchDecode(const QString &path, int runs)
{
    std::vector<double> ours;
    std::vector<double> reference;
    const QByteArray nativePath = QFile::encodeName(path);
    for (int run = 0; run < runs; ++run) {
        const auto decodeOurs = [&] { ours.push_back(decodeCpuSeconds(path)); };
        const auto decodeReference = [&] {
            reference.push_back(childCpuSeconds("mpg123", {"-q", "-t", nativePath.constData()}));
        };
        if (run % 2) {
            decodeReference();
            decodeOurs();
        } else {
            decodeOurs();
            decodeReference();
        }
    }
    if (std::count(ours.begin(), ours.end(), -1.0) + std::count(reference.begin(), reference.end(), -1.0) > 0) {
        std::fprintf(stderr, "decode: a run failed\n");
        return false;
    }
    const double oursMedian = bench::median(ours);
    const double referenceMedian = bench::median(reference);
    std::printf("decode %s: playback source median %.3f CPU s, mpg123 -t median %.3f CPU s, %d runs each\n",
                qPrintable(QFileInfo(path).fileName()), oursMedian, referenceMedian, runs);
    bench::printRow("decode whole file (CPU s)", bench::format("%.3f", oursMedian),
                    bench::format("%.3f", referenceMedian), bench::ratio(oursMedian, referenceMedian), "<= 1.5");
    return true;
}

// Records the longest gap between ticks of a 1 ms timer while the event loop runs.
class GapMeter
{
public:
    GapMeter()
    {
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            m_longestMs = std::max(m_longestMs, double(m_sinceTick.nsecsElapsed()) / 1e6);
            m_sinceTick.restart();
        });
    }
    void start()
    {
        m_longestMs = 0;
        m_sinceTick.start();
        m_tick.start();
    }
    double stop()
    {
        m_tick.stop();
        return std::max(m_longestMs, double(m_sinceTick.nsecsElapsed()) / 1e6);
    }

private:
    QTimer m_tick;
    QElapsedTimer m_sinceTick;
    double m_longestMs = 0;
};

// A plain event loop, as the program runs: it sleeps until the next event, so the gaps are the
// program's own and the scheduler's, not those of a busy loop that the scheduler holds back.
void runEventsFor(qint64 ms)
{
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

struct Phase
{
    const char *name;
    double longestGapMs = 0;
    qint64 durationMs = 0;
    double idleGapMs = 0;
};

// Right after each phase, the same event loop with nothing playing, for as long as the phase
// took: on a shared machine the scheduler alone makes gaps of many milliseconds, and this
// measures them under the same load.
void measureIdle(GapMeter &meter, Phase &phase)
{
    meter.start();
    runEventsFor(phase.durationMs);
    phase.idleGapMs = meter.stop();
}

bool benchGaps(const QString &path)
{
    GapMeter meter;
    MediaPlayer player;
    Phase loading{"loading"};
    Phase playing{"playing"};
    Phase seeking{"seeking"};

    bool opened = false;
    QElapsedTimer clock;
    clock.start();
    meter.start();
    {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            opened = openPlayer(player, path);
            loop.quit();
        });
        loop.exec();
    }
    loading.longestGapMs = meter.stop();
    loading.durationMs = clock.elapsed();
    if (!opened) {
        std::fprintf(stderr, "gaps: cannot open %s\n", qPrintable(path));
        return false;
    }
    measureIdle(meter, loading);

    playing.durationMs = 3000;
    meter.start();
    player.play(0);
    runEventsFor(playing.durationMs);
    playing.longestGapMs = meter.stop();
    player.stop();
    measureIdle(meter, playing);

    constexpr int seeks = 10;
    constexpr int playedPerSeekMs = 300;
    seeking.durationMs = seeks * playedPerSeekMs;
    meter.start();
    for (int seek = 1; seek <= seeks; ++seek) {
        player.play(player.length() / (seeks + 1) * seek);
        runEventsFor(playedPerSeekMs);
    }
    seeking.longestGapMs = meter.stop();
    player.close();
    measureIdle(meter, seeking);

    std::printf("gaps %s (1 ms timer; idle = the same loop right after, nothing playing, as long):\n",
                qPrintable(QFileInfo(path).fileName()));
    for (const Phase *phase : {&loading, &playing, &seeking}) {
        std::printf("  %-8s %5lld ms: longest gap %6.1f ms, idle %6.1f ms\n", phase->name, phase->durationMs,
                    phase->longestGapMs, phase->idleGapMs);
        bench::printRow(std::string("event-loop gap ") + phase->name + " (ms)",
                        bench::format("%.1f", phase->longestGapMs), bench::format("%.1f", phase->idleGapMs),
                        bench::ratio(phase->longestGapMs, phase->idleGapMs), "< 16 ms");
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: playback_bench FILE [decode runs]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    return benchDecode(path, runs) && benchGaps(path) ? 0 : 1;
}

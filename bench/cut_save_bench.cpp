// Saving a cut of a long MP3 as the program does (readFileRange, then writeFileBytes: a QSaveFile
// written and committed) against the floor: the same byte range copied in this process with
// open, pread, write, a flush to disk and rename, alternating, medians. QSaveFile on Linux
// (Qt 6.4) writes an O_TMPFILE, fdatasync()s it and links it in place; the floor flushes the same
// way (--sync, which bench/run.sh reads off an strace of one save), so both are equally durable.
// Neither flushes the folder.
//
//   cut_save_bench SOURCE SECONDS FOLDER [--rounds N] [--sync fdatasync|fsync|none]
//   cut_save_bench --save-once SOURCE TARGET     one save the program's way (to strace it)
#include "bench_support.h"
#include "mpeg/frame_map.h"
#include "open_player.h"
#include "cutting/file_bytes.h"
#include "playback/media_player.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace {

enum class Sync { FileData, WholeFile, None };

std::optional<Sync> syncFromName(const QString &name)
{
    if (name == QLatin1String("fdatasync"))
        return Sync::FileData;
    if (name == QLatin1String("fsync"))
        return Sync::WholeFile;
    if (name == QLatin1String("none"))
        return Sync::None;
    return std::nullopt;
}

bool saveAsProgram(const QString &source, const QString &target, ByteRange range)
{
    const std::optional<QByteArray> cut = readFileRange(source, range);
    return cut && writeFileBytes(target, *cut);
}

struct Descriptor
{
    explicit Descriptor(int value)
        : fd(value)
    {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd;
};

// The floor: the range read with pread into one buffer, written to a temporary file beside the
// target, flushed, and renamed over the target.
bool copyRange(const QString &source, const QString &target, ByteRange range, Sync sync)
{
    std::vector<char> buffer(size_t(range.count));
    {
        const Descriptor in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
        if (in.fd < 0)
            return false;
        size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t got =
                ::pread(in.fd, buffer.data() + done, buffer.size() - done, off_t(range.beginIndex) + off_t(done));
            if (got <= 0)
                return false;
            done += size_t(got);
        }
    }
    const QByteArray temporary = QFile::encodeName(target + QStringLiteral(".part"));
    {
        const Descriptor out(::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (out.fd < 0)
            return false;
        size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t put = ::write(out.fd, buffer.data() + done, buffer.size() - done);
            if (put <= 0)
                return false;
            done += size_t(put);
        }
        if ((sync == Sync::FileData && ::fdatasync(out.fd) != 0) || (sync == Sync::WholeFile && ::fsync(out.fd) != 0))
            return false;
    }
    return ::rename(temporary.constData(), QFile::encodeName(target).constData()) == 0;
}

double timedMs(const std::function<bool()> &work)
{
    const double startMs = bench::monotonicMs();
    const bool done = work();
    return done ? bench::monotonicMs() - startMs : -1;
}

// The marks: a cut of `cutMs` from the middle of the file, from frame to frame as the program
// cuts it.
std::optional<ByteRange> middleCut(const QString &source, qint64 cutMs)
{
    MediaPlayer player;
    if (!openPlayer(player, source))
        return std::nullopt;
    const qint64 startMs = player.length() / 2;
    const std::optional<qint64> begin = player.frameMap().offsetAtMs(startMs);
    const std::optional<qint64> end = player.frameMap().offsetAtMs(startMs + cutMs);
    if (!begin || !end || *end <= *begin)
        return std::nullopt;
    return ByteRange{*begin, *end - *begin};
}

int benchSave(const QString &source, qint64 cutMs, const QString &folder, int rounds, Sync sync)
{
    const std::optional<ByteRange> range = middleCut(source, cutMs);
    if (!range) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(source));
        return 1;
    }
    const QString savedPath = folder + QStringLiteral("/saved_cut.mp3");
    const QString copiedPath = folder + QStringLiteral("/copied_cut.mp3");
    const auto save = [&] { return saveAsProgram(source, savedPath, *range); };
    const auto copy = [&] { return copyRange(source, copiedPath, *range, sync); };

    // Once each unmeasured, so both targets exist and both are replaced in every measured round.
    // The first save also gives the peak memory a save adds to what the process held before it.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long long residentBeforeKiB = bench::statusKiB("VmRSS");
    const bool firstSaved = save();
    const long long peakAddedKiB = bench::statusKiB("VmHWM") - residentBeforeKiB;
    if (!firstSaved || !copy()) {
        std::fprintf(stderr, "the first save or copy failed\n");
        return 1;
    }
    std::vector<double> saveMs;
    std::vector<double> copyMs;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2) {
            copyMs.push_back(timedMs(copy));
            saveMs.push_back(timedMs(save));
        } else {
            saveMs.push_back(timedMs(save));
            copyMs.push_back(timedMs(copy));
        }
    }
    if (std::count(saveMs.begin(), saveMs.end(), -1.0) + std::count(copyMs.begin(), copyMs.end(), -1.0) > 0) {
        std::fprintf(stderr, "a save or copy failed\n");
        return 1;
    }
    QFile saved(savedPath);
    QFile copied(copiedPath);
    if (!saved.open(QIODevice::ReadOnly) || !copied.open(QIODevice::ReadOnly) || saved.readAll() != copied.readAll()) {
        std::fprintf(stderr, "the saved cut differs from the copy\n");
        return 1;
    }

    const double saveMedian = bench::median(saveMs);
    const double copyMedian = bench::median(copyMs);
    const QString sourceName = QFileInfo(source).fileName();
    std::printf("save %lld s cut of %s (%.1f MB): %.1f KB, %d rounds\n", cutMs / 1000, qPrintable(sourceName),
                double(QFileInfo(source).size()) / 1e6, double(range->count) / 1e3, rounds);
    std::printf("  program's save (median)   %7.2f ms\n", saveMedian);
    std::printf("  pread/write/sync/rename   %7.2f ms\n", copyMedian);
    std::printf("  peak memory added by one save %lld KB\n", peakAddedKiB);
    bench::printRow("save " + std::to_string(cutMs / 1000) + " s of " + sourceName.toStdString() + " (ms)",
                    bench::format("%.2f", saveMedian), bench::format("%.2f", copyMedian),
                    bench::ratio(saveMedian, copyMedian), "<= 2");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments.size() == 3 && arguments[0] == QLatin1String("--save-once")) {
        const std::optional<ByteRange> range = middleCut(arguments[1], 30000);
        return range && saveAsProgram(arguments[1], arguments[2], *range) ? 0 : 1;
    }

    int rounds = 9;
    Sync sync = Sync::FileData;
    for (int at = 0; at + 1 < arguments.size();) {
        if (arguments[at] == QLatin1String("--rounds")) {
            rounds = std::max(1, arguments[at + 1].toInt());
        } else if (arguments[at] == QLatin1String("--sync") && syncFromName(arguments[at + 1])) {
            sync = *syncFromName(arguments[at + 1]);
        } else {
            ++at;
            continue;
        }
        arguments.remove(at, 2);
    }
    if (arguments.size() != 3) {
        std::fprintf(stderr,
                     "usage: cut_save_bench SOURCE SECONDS FOLDER [--rounds N] [--sync fdatasync|fsync|none]\n"
                     "       cut_save_bench --save-once SOURCE TARGET\n");
        return 2;
    }
    return benchSave(arguments[0], arguments[1].toLongLong() * 1000, arguments[2], rounds, sync);
}

// Opening long MP3s: MediaPlayer::open (exact length and frame map) against the floor, libmpg123
// scanning a copy of the file that is already in memory, with the program's settings (gapless,
// quiet, an index that keeps every frame). The floor is also run with libmpg123's default index,
// which thins out on long files, to show what keeping every frame costs.
//
// The copy is read and every page of it touched before any clock starts: reading into fresh
// memory would time page faults (about 15 µs a page here), not the scan. The file itself is in the
// page cache for every run (a warm-up open comes first). Program and floors alternate, in an
// order that turns each round, and the medians are compared.
//
//   load_bench [--runs N] FILE...        times, one table row per file
//   load_bench --memory FILE WARMUP      what one open adds to the process, once, in this process
//
// Memory is counted as bytes malloc holds for the program (every arena; see heapInUseBytes), and
// as the growth of RssAnon, the anonymous resident memory. The file's pages are in neither: the
// player reads the file through read() into its own buffer, and page-cache pages are charged to
// RssFile only when mapped. WARMUP, a short MP3, is opened first so that one-off costs (libmpg123's
// tables, the worker's arena and stack) are not charged to the file measured.
#include "bench_support.h"
#include "open_player.h"
#include "playback/media_player.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <mpg123.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// The whole file in memory, read and touched.
class FileCopy
{
public:
    explicit FileCopy(const QString &path)
    {
        const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0)
            return;
        m_bytes.resize(size_t(QFileInfo(path).size())); // zero-filled, so written once already
        size_t done = 0;
        while (done < m_bytes.size()) {
            const ssize_t got = ::read(descriptor, m_bytes.data() + done, m_bytes.size() - done);
            if (got <= 0)
                break;
            done += size_t(got);
        }
        ::close(descriptor);
        m_bytes.resize(done);
        // Read one byte of each page back, so no page is left to fault in under the clock.
        volatile unsigned char sum = 0;
        for (size_t at = 0; at < m_bytes.size(); at += 4096)
            sum = sum + static_cast<unsigned char>(m_bytes[at]);
    }
    const std::vector<char> &bytes() const { return m_bytes; }

private:
    std::vector<char> m_bytes;
};

struct MemoryReader
{
    const std::vector<char> *bytes;
    size_t position = 0;
};

ssize_t readMemory(void *handle, void *buffer, size_t count)
{
    auto *reader = static_cast<MemoryReader *>(handle);
    const size_t taken = std::min(count, reader->bytes->size() - reader->position);
    std::memcpy(buffer, reader->bytes->data() + reader->position, taken);
    reader->position += taken;
    return ssize_t(taken);
}

off_t seekMemory(void *handle, off_t offset, int whence)
{
    auto *reader = static_cast<MemoryReader *>(handle);
    const off_t size = off_t(reader->bytes->size());
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(reader->position) : size;
    if (base + offset < 0 || base + offset > size)
        return -1;
    reader->position = size_t(base + offset);
    return base + offset;
}

enum class FrameIndex { EveryFrame, LibraryDefault };

struct HandleDeleter
{
    void operator()(mpg123_handle *handle) const { mpg123_delete(handle); }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

struct FloorScan
{
    Handle handle;
    qint64 lengthSamples = -1;
    size_t indexedFrames = 0;
    long sampleRate = 0;
};

// libmpg123 alone: a handle set up as the player sets its own, a scan of the copy, the length and
// the frame index. The handle is returned, so that freeing it stays out of the time measured.
FloorScan scanCopy(MemoryReader &reader, FrameIndex index)
{
    FloorScan scan;
    reader.position = 0;
    scan.handle.reset(mpg123_new(nullptr, nullptr));
    mpg123_handle *handle = scan.handle.get();
    if (!handle || mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0) != MPG123_OK)
        return scan;
    // The player's setting: a negative size lets the index grow so that it keeps every frame.
    if (index == FrameIndex::EveryFrame && mpg123_param(handle, MPG123_INDEX_SIZE, -4096, 0) != MPG123_OK)
        return scan;
    if (mpg123_replace_reader_handle(handle, readMemory, seekMemory, nullptr) != MPG123_OK
        || mpg123_open_handle(handle, &reader) != MPG123_OK || mpg123_scan(handle) != MPG123_OK)
        return scan;
    scan.lengthSamples = mpg123_length(handle);
    off_t *offsets = nullptr;
    off_t step = 0;
    if (mpg123_index(handle, &offsets, &step, &scan.indexedFrames) != MPG123_OK)
        scan.indexedFrames = 0;
    int channels = 0;
    int encoding = 0;
    mpg123_getformat(handle, &scan.sampleRate, &channels, &encoding);
    return scan;
}

// "60 min 128k", "2 h 320k": the length rounded to minutes, the bit rate from size and length.
std::string describe(qint64 sizeBytes, qint64 lengthMs)
{
    const long minutes = std::lround(double(lengthMs) / 60000.0);
    const long kbps = lengthMs > 0 ? std::lround(double(sizeBytes) * 8.0 / double(lengthMs)) : 0;
    const std::string length =
        minutes >= 120 && minutes % 60 == 0 ? std::to_string(minutes / 60) + " h" : std::to_string(minutes) + " min";
    return length + " " + std::to_string(kbps) + "k";
}

double timeOpenMs(const QString &path, int &lengthMs)
{
    MediaPlayer player;
    const double startMs = bench::monotonicMs();
    const bool opened = openPlayer(player, path);
    const double elapsedMs = bench::monotonicMs() - startMs;
    lengthMs = opened ? player.length() : -1;
    return opened ? elapsedMs : -1;
}

double timeFloorMs(MemoryReader &reader, FrameIndex index, FloorScan &scan)
{
    const double startMs = bench::monotonicMs();
    scan = scanCopy(reader, index);
    const double elapsedMs = bench::monotonicMs() - startMs;
    return scan.lengthSamples > 0 ? elapsedMs : -1;
}

bool benchLoad(const QString &path, int runs)
{
    const qint64 sizeBytes = QFileInfo(path).size();
    const double megabytes = double(sizeBytes) / 1e6;
    int lengthMs = 0;
    if (timeOpenMs(path, lengthMs) < 0) { // warm-up: the file into the page cache
        std::fprintf(stderr, "load: cannot open %s\n", qPrintable(path));
        return false;
    }
    const FileCopy copy(path);
    MemoryReader reader{&copy.bytes()};

    std::vector<double> playerMs;
    std::vector<double> everyFrameMs;
    std::vector<double> defaultIndexMs;
    FloorScan everyFrame;
    FloorScan defaultIndex;
    for (int run = 0; run < runs; ++run) {
        for (int turn = 0; turn < 3; ++turn) {
            switch ((run + turn) % 3) {
            case 0:
                playerMs.push_back(timeOpenMs(path, lengthMs));
                break;
            case 1:
                everyFrameMs.push_back(timeFloorMs(reader, FrameIndex::EveryFrame, everyFrame));
                break;
            default:
                defaultIndexMs.push_back(timeFloorMs(reader, FrameIndex::LibraryDefault, defaultIndex));
                break;
            }
        }
    }
    for (const auto *times : {&playerMs, &everyFrameMs, &defaultIndexMs}) {
        if (std::count(times->begin(), times->end(), -1.0) > 0) {
            std::fprintf(stderr, "load: a run failed on %s\n", qPrintable(path));
            return false;
        }
    }

    const std::string name = describe(sizeBytes, lengthMs);
    const double ours = bench::median(playerMs);
    const double floor = bench::median(everyFrameMs);
    const double thinned = bench::median(defaultIndexMs);
    const qint64 floorMs = everyFrame.sampleRate > 0 ? everyFrame.lengthSamples * 1000 / everyFrame.sampleRate : -1;
    std::printf("load %s (%s): %.1f MB, player length %d ms, floor length %lld ms, %d rounds\n", name.c_str(),
                qPrintable(QFileInfo(path).fileName()), megabytes, lengthMs, floorMs, runs);
    std::printf("  MediaPlayer::open                 median %8.1f ms  %6.2f ms/MB\n", ours, ours / megabytes);
    std::printf("  floor, index keeps every frame    median %8.1f ms  %6.2f ms/MB  (%zu frames indexed)\n", floor,
                floor / megabytes, everyFrame.indexedFrames);
    std::printf("  floor, libmpg123's default index  median %8.1f ms  %6.2f ms/MB  (%zu entries)\n", thinned,
                thinned / megabytes, defaultIndex.indexedFrames);
    std::printf("  keeping every frame costs the floor %+.1f %%; player / floor %.2f\n", (floor / thinned - 1) * 100,
                ours / floor);
    bench::printRow("load " + name + " (ms, ms/MB)",
                    bench::format("%.1f", ours) + bench::format(", %.2f", ours / megabytes),
                    bench::format("%.1f", floor) + bench::format(", %.2f", floor / megabytes),
                    bench::ratio(ours, floor), lengthMs >= 3600000 ? "<= 1.2" : "-");
    return true;
}

bool benchMemory(const QString &path, const QString &warmUpPath)
{
    int lengthMs = 0;
    if (timeOpenMs(warmUpPath, lengthMs) < 0)
        return false;

    MediaPlayer player;
    const long long heapBefore = bench::heapInUseBytes();
    const long long anonBeforeKiB = bench::statusKiB("RssAnon");
    if (!openPlayer(player, path))
        return false;
    const long long heapAdded = bench::heapInUseBytes() - heapBefore;
    const long long anonAddedKiB = bench::statusKiB("RssAnon") - anonBeforeKiB;
    lengthMs = player.length();

    // The floor: what a libmpg123 handle that keeps every frame holds after its scan.
    const FileCopy copy(path);
    MemoryReader reader{&copy.bytes()};
    const long long floorBefore = bench::heapInUseBytes();
    const FloorScan scan = scanCopy(reader, FrameIndex::EveryFrame);
    const long long floorAdded = bench::heapInUseBytes() - floorBefore;
    if (scan.lengthSamples <= 0)
        return false;

    const double hours = double(lengthMs) / 3.6e6;
    const std::string name = describe(QFileInfo(path).size(), lengthMs);
    const double oursPerHourMB = double(heapAdded) / 1e6 / hours;
    const double floorPerHourMB = double(floorAdded) / 1e6 / hours;
    std::printf("memory %s: one open adds %.2f MB held by malloc (%.2f MB per hour of audio), RssAnon +%.2f MB;\n"
                "  a libmpg123 handle keeping every frame holds %.2f MB (%.2f MB per hour)\n",
                name.c_str(), double(heapAdded) / 1e6, oursPerHourMB, double(anonAddedKiB) * 1024 / 1e6,
                double(floorAdded) / 1e6, floorPerHourMB);
    bench::printRow("open memory " + name + " (MB/h)", bench::format("%.2f", oursPerHourMB),
                    bench::format("%.2f", floorPerHourMB), bench::ratio(oursPerHourMB, floorPerHourMB), "-");
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments.size() == 3 && arguments[0] == QLatin1String("--memory"))
        return benchMemory(arguments[1], arguments[2]) ? 0 : 1;

    int runs = 7;
    if (arguments.size() >= 2 && arguments[0] == QLatin1String("--runs")) {
        runs = std::max(1, arguments[1].toInt());
        arguments = arguments.mid(2);
    }
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: load_bench [--runs N] FILE...\n       load_bench --memory FILE WARMUP\n");
        return 2;
    }
    for (const QString &path : arguments)
        if (!benchLoad(path, runs))
            return 1;
    return 0;
}

// Starts a program and times, from outside, how long it takes until its window is completely
// painted, then reads its resident memory one second later.
//
// The screen region where the window appears is read with XGetImage every few milliseconds
// while the program starts. The picture it settles on (unchanged for --settle-ms, one second)
// is the complete paint; its time is the first poll that showed that picture, measured from just
// before the exec. That needs no knowledge of what the window draws last, only that it stops
// changing: a blinking caret or a clock would keep it from settling, and then the run fails
// instead of guessing. The picture must differ from what the region showed before the start.
// VmRSS is read from /proc/<pid>/status at the moment the picture has held for --settle-ms.
//
// Usage: paint_watch --region X,Y,W,H [--settle-ms 1000] [--poll-ms 4] [--timeout-ms 30000]
//                    [--save FILE.png] -- PROGRAM [ARGUMENTS...]
// Prints: paint_ms=... rss_kib=... changes=...
#include <QImage>
#include <QString>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct Options
{
    int x = 0, y = 0, width = 0, height = 0;
    double settleMs = 1000;
    double pollMs = 4;
    double timeoutMs = 30000;
    const char *savePath = nullptr;
    char **command = nullptr;
};

double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void sleepMs(double ms)
{
    const timespec pause{time_t(ms / 1000), long(std::fmod(ms, 1000.0) * 1e6)};
    nanosleep(&pause, nullptr);
}

struct ImageDeleter
{
    void operator()(XImage *image) const { XDestroyImage(image); }
};
using Image = std::unique_ptr<XImage, ImageDeleter>;

Image grab(Display *display, const Options &options)
{
    return Image(XGetImage(display, DefaultRootWindow(display), options.x, options.y, unsigned(options.width),
                           unsigned(options.height), AllPlanes, ZPixmap));
}

// FNV-1a over the visible rows.
std::optional<std::uint64_t> pictureHash(Display *display, const Options &options)
{
    const Image image = grab(display, options);
    if (!image)
        return std::nullopt;
    std::uint64_t hash = 1469598103934665603ull;
    const auto *bytes = reinterpret_cast<const unsigned char *>(image->data);
    const size_t length = size_t(image->bytes_per_line) * size_t(image->height);
    for (size_t at = 0; at < length; ++at)
        hash = (hash ^ bytes[at]) * 1099511628211ull;
    return hash;
}

bool savePicture(Display *display, const Options &options)
{
    const Image image = grab(display, options);
    if (!image || image->bits_per_pixel != 32)
        return false;
    const QImage picture(reinterpret_cast<const uchar *>(image->data), image->width, image->height,
                         image->bytes_per_line, QImage::Format_RGB32);
    return picture.save(QString::fromLocal8Bit(options.savePath));
}

long long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6));
    return -1;
}

pid_t launch(char **command)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        execvp(command[0], command);
        _exit(127);
    }
    return pid;
}

void finish(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int wait = 0; wait < 300; ++wait) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        sleepMs(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::optional<Options> parse(int argc, char **argv)
{
    Options options;
    for (int at = 1; at < argc; ++at) {
        const std::string_view argument = argv[at];
        if (argument == "--") {
            if (at + 1 < argc)
                options.command = argv + at + 1;
            break;
        }
        if (at + 1 >= argc)
            return std::nullopt;
        const char *value = argv[++at];
        if (argument == "--region") {
            if (std::sscanf(value, "%d,%d,%d,%d", &options.x, &options.y, &options.width, &options.height) != 4)
                return std::nullopt;
        } else if (argument == "--settle-ms") {
            options.settleMs = std::atof(value);
        } else if (argument == "--poll-ms") {
            options.pollMs = std::atof(value);
        } else if (argument == "--timeout-ms") {
            options.timeoutMs = std::atof(value);
        } else if (argument == "--save") {
            options.savePath = value;
        } else {
            return std::nullopt;
        }
    }
    if (!options.command || options.width <= 0 || options.height <= 0)
        return std::nullopt;
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: paint_watch --region X,Y,W,H [--settle-ms MS] [--poll-ms MS] [--timeout-ms MS]"
                     " [--save FILE.png] -- PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "paint_watch: no X display\n");
        return 1;
    }
    const std::optional<std::uint64_t> before = pictureHash(display, *options);
    if (!before) {
        std::fprintf(stderr, "paint_watch: the region is not on the screen\n");
        return 1;
    }

    const double startMs = monotonicMs();
    const pid_t pid = launch(options->command);
    if (pid < 0)
        return 1;
    std::uint64_t shown = *before;
    double shownSinceMs = startMs;
    int changes = 0;
    for (;;) {
        sleepMs(options->pollMs);
        const double nowMs = monotonicMs();
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "paint_watch: %s ended before its window settled\n", options->command[0]);
            return 1;
        }
        const std::optional<std::uint64_t> hash = pictureHash(display, *options);
        if (hash && *hash != shown) {
            shown = *hash;
            shownSinceMs = nowMs;
            ++changes;
        }
        if (shown != *before && nowMs - shownSinceMs >= options->settleMs)
            break;
        if (nowMs - startMs > options->timeoutMs) {
            std::fprintf(stderr, "paint_watch: the window did not settle within %.0f ms (%d changes)\n",
                         options->timeoutMs, changes);
            finish(pid);
            return 1;
        }
    }
    const long long rssKiB = residentKiB(pid);
    const bool saved = !options->savePath || savePicture(display, *options);
    finish(pid);
    XCloseDisplay(display);
    std::printf("paint_ms=%.1f rss_kib=%lld changes=%d\n", shownSinceMs - startMs, rssKiB, changes);
    return saved ? 0 : 1;
}

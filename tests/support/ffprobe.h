#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

// What ffprobe reads from an MP3's headers alone, without decoding: the duration, which ffmpeg 5.1
// counts from the frame count with the encoder delay and padding in it, and where the audio starts.
struct Probed
{
    double durationSeconds = 0;
    double startSeconds = 0;
};

inline std::optional<Probed> ffprobe(const QString &path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a", "-show_entries",
                                            "stream=start_time,duration", "-of", "default=noprint_wrappers=1", path});
    if (!probe.waitForFinished(60'000) || probe.exitCode() != 0)
        return std::nullopt;
    Probed probed;
    int found = 0;
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        bool ok = false;
        if (line.startsWith("duration="))
            probed.durationSeconds = line.mid(9).toDouble(&ok);
        else if (line.startsWith("start_time="))
            probed.startSeconds = line.mid(11).toDouble(&ok);
        found += ok ? 1 : 0;
    }
    return found == 2 ? std::optional<Probed>(probed) : std::nullopt;
}

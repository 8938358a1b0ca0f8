// A user's whole journey with the real program, its real dialogs and PulseAudio's null sink,
// driven through the X server with xdotool: open an MP3, play it, mark a start and an end while
// it plays, stop, and save the cut under the proposed name on the desktop.
#include "layout/canvas_layout.h"
#include "playback/mp3_decoder.h"
#include "support/ffprobe.h"
#include "support/file_contents.h"
#include "support/fixtures.h"
#include "support/path_box_picture.h"
#include "support/program_under_x.h"
#include "support/qstring_printer.h"
#include "support/saved_cut.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <algorithm>

TEST(RingtoneJourney, MarkWhileListeningAndSaveTheCutOnTheDesktop)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "needs the X server and PulseAudio of scripts/test.sh";

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QDir(home.path()).mkpath(QStringLiteral("Desktop"));
    QDir(home.path()).mkpath(QStringLiteral("music"));
    const QString source = home.path() + QStringLiteral("/music/my tone.v2.mp3");
    ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("journey_vbr_tagged.mp3")), source));
    const QString expectedTarget = home.path() + QStringLiteral("/Desktop/my tone.v2_cut.mp3");

    Program program(home.path());
    ASSERT_TRUE(program.process().waitForStarted(10000));
    QStringList windows;
    ASSERT_TRUE(waitFor([&] { return !(windows = program.windows()).isEmpty(); }));
    const QString mainWindow = windows.first();
    const QRect geometry = windowGeometry(mainWindow);
    const auto click = [&](int x, int y) { clickAt(geometry.left() + x, geometry.top() + y); };

    click(50, 115); // 播放载入: the open dialog
    ASSERT_TRUE(answerDialog(program, mainWindow, source)) << "the open dialog did not take the path";
    // The file loads after the dialog has closed, and a press meanwhile starts nothing: the path in
    // its box says it has opened.
    ASSERT_TRUE(waitFor([&] { return pathBoxShowsAPath(windowPicture(mainWindow)); })) << "the file did not load";
    // The position clock beside the ruler, which each tick of the playing file writes anew.
    const QRect clock = layout::positionClock;
    QImage clockShown = windowPicture(mainWindow).copy(clock);
    // Waits until the clock has shown `seconds` new times: that much was heard, however slowly
    // the sound started.
    const auto waitForClockTicks = [&](int seconds) {
        for (int tick = 0; tick < seconds; ++tick) {
            const bool changed = waitFor([&] {
                const QImage now = windowPicture(mainWindow).copy(clock);
                if (now.isNull() || now == clockShown)
                    return false;
                clockShown = now;
                return true;
            });
            if (!changed)
                return false;
        }
        return true;
    };
    click(50, 115); // 播放载入 again: plays
    ASSERT_TRUE(waitForClockTicks(2)) << "the clock did not run";
    click(55, 244); // 起始位置
    ASSERT_TRUE(waitForClockTicks(3)) << "the clock did not run on";
    click(55, 292);  // 结束位置
    click(250, 115); // 停止
    click(55, 335);  // 保存: the save dialog proposes the desktop name
    const std::optional<QString> saveDialog = answerDialog(program, mainWindow, QString());
    ASSERT_TRUE(saveDialog) << "the save dialog did not close";
    ASSERT_NE(*saveDialog, QStringLiteral("保存")) << "a message refused the save";
    ASSERT_TRUE(waitFor([&] { return QFile::exists(expectedTarget); })) << expectedTarget.toStdString();

    click(150, 60);
    click(290, 10); // the close box ends the program
    ASSERT_TRUE(program.process().waitForFinished(20000));
    EXPECT_EQ(program.process().exitCode(), 0);

    // The cut is the source's ID3v2 tag and a fresh Xing frame before the source's bytes from the
    // header of one frame up to another frame's header.
    const QByteArray sourceBytes = fileContents(source);
    const SavedCutParts parts = savedCutParts(fileContents(expectedTarget));
    const QByteArray &cut = parts.audio;
    ASSERT_FALSE(sourceBytes.isEmpty());
    ASSERT_FALSE(cut.isEmpty());
    EXPECT_FALSE(parts.infoFrame.isEmpty());
    EXPECT_FALSE(parts.id3v2.isEmpty()) << "the source's tag";

    Mp3Decoder sourceDecoder;
    ASSERT_TRUE(sourceDecoder.open(QFile::encodeName(source)));
    const FrameMap &frames = sourceDecoder.frameMap();
    const auto &offsets = frames.frameOffsetsBytes();
    const qint64 start = sourceBytes.indexOf(cut);
    ASSERT_GE(start, 0) << "the cut is no byte range of the source";
    EXPECT_TRUE(std::binary_search(offsets.begin(), offsets.end(), start)) << start;
    const qint64 end = start + cut.size();
    EXPECT_TRUE(end == frames.endOffsetBytes() || std::binary_search(offsets.begin(), offsets.end(), end)) << end;

    // It decodes, and lasts about as long as the pause between the two marks.
    Mp3Decoder cutDecoder;
    ASSERT_TRUE(cutDecoder.open(QFile::encodeName(expectedTarget)));
    EXPECT_GT(cutDecoder.lengthMs(), 2000);
    EXPECT_LT(cutDecoder.lengthMs(), 8000);

    // A player shows its title and cover, and its length without decoding it.
    TagLib::MPEG::File tagged(QFile::encodeName(expectedTarget).constData());
    ASSERT_TRUE(tagged.ID3v2Tag());
    EXPECT_EQ(tagged.ID3v2Tag()->title(), "Journey Title");
    EXPECT_EQ(tagged.ID3v2Tag()->frameListMap()["APIC"].size(), 1u);
    const std::optional<Probed> probed = ffprobe(expectedTarget);
    ASSERT_TRUE(probed);
    EXPECT_NEAR(probed->durationSeconds - probed->startSeconds, cutDecoder.lengthMs() / 1000.0, 0.15);
}

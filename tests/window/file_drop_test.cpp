// An MP3 dropped on the window opens as if chosen in the open dialog, in place of any file loaded
// before.
#include "layout/canvas_layout.h"
#include "support/file_contents.h"
#include "support/fixtures.h"
#include "support/qstring_printer.h"
#include "support/wait_for.h"
#include "surface/drawing_surface.h"
#include "timeline/timeline_ruler.h"
#include "window/main_window.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

class FileDropTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        window.dialog().setRunner([this](const FileDialogRequest &request) {
            requests.push_back(request);
            return request.dialogType == FileDialogType::Save ? saveAnswer : std::optional<QString>();
        });
        window.cutSaving().setWarningSink([this](const QString &text) { warnings << text; });
        // Without a sound server the first play says so; that is not what these tests look at.
        window.playback().setWarningSink([this](const QString &text) { playbackWarnings << text; });
        window.onMainWindowCreated();
    }

    static std::unique_ptr<QMimeData> carrying(const QList<QUrl> &urls)
    {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        return data;
    }
    QString copyOfFixture(const QString &name, const QString &fixture = QStringLiteral("cbr.mp3"))
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(QFile::copy(fixturePath(fixture), path));
        return path;
    }
    void dropAndWaitForTheLoad(const QString &path)
    {
        const auto data = carrying({QUrl::fromLocalFile(path)});
        ASSERT_TRUE(entered(*data));
        ASSERT_TRUE(dropped(*data));
        ASSERT_TRUE(waitFor([&] { return window.pathBox().text() == path && !window.player().isLoading(); }));
    }
    // Marks a start at `startMs` and an end at `endMs` with the buttons, playback paused at each.
    void markBetween(int startMs, int endMs)
    {
        for (const auto &[atMs, button] : {std::pair{startMs, &window.startButton()}, std::pair{endMs, &window.endButton()}}) {
            ASSERT_TRUE(window.player().play(atMs));
            ASSERT_TRUE(window.player().togglePause());
            ASSERT_TRUE(button->isEnabled());
            button->click();
            window.player().play(-1);
        }
    }

    // Whether the window takes the drag as it enters, and then the drop.
    bool entered(const QMimeData &data)
    {
        QDragEnterEvent enter(QPoint(150, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        return enter.isAccepted();
    }
    bool dropped(const QMimeData &data)
    {
        QDropEvent drop(QPointF(150, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drop);
        return drop.isAccepted();
    }

    QTemporaryDir folder;
    TimelineRuler ruler;
    MainWindow window{ruler};
    std::vector<FileDialogRequest> requests;
    std::optional<QString> saveAnswer;
    QStringList warnings;
    QStringList playbackWarnings;
};

} // namespace

TEST_F(FileDropTest, OnlyOneLocalMp3FileIsTaken)
{
    const QString mp3 = copyOfFixture(QStringLiteral("song.mp3"));
    const QString upperCase = copyOfFixture(QStringLiteral("SONG.MP3"));
    const QString wave = copyOfFixture(QStringLiteral("song.wav"));
    QDir(folder.path()).mkpath(QStringLiteral("album.mp3"));
    struct Case
    {
        const char *what;
        QList<QUrl> urls;
        bool taken;
    };
    const Case cases[] = {
        {"an mp3", {QUrl::fromLocalFile(mp3)}, true},
        {"an MP3 in capitals", {QUrl::fromLocalFile(upperCase)}, true},
        {"two files", {QUrl::fromLocalFile(mp3), QUrl::fromLocalFile(upperCase)}, false},
        {"another kind of file", {QUrl::fromLocalFile(wave)}, false},
        {"a folder", {QUrl::fromLocalFile(folder.filePath(QStringLiteral("album.mp3")))}, false},
        {"a missing file", {QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.mp3")))}, false},
        {"a remote file", {QUrl(QStringLiteral("https://example.org/song.mp3"))}, false},
        {"no file", {}, false},
    };
    for (const Case &c : cases) {
        const auto data = carrying(c.urls);
        EXPECT_EQ(entered(*data), c.taken) << c.what;
    }
    auto text = std::make_unique<QMimeData>();
    text->setText(mp3);
    EXPECT_FALSE(entered(*text));
    EXPECT_FALSE(dropped(*text));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.pathBox().text().isEmpty());
    // The path box passes drops on to the window rather than refusing them itself.
    EXPECT_FALSE(window.pathBox().acceptDrops());
    EXPECT_TRUE(window.acceptDrops());
}

TEST_F(FileDropTest, DroppedMp3OpensAsIfChosen)
{
    const QString first = copyOfFixture(QStringLiteral("first.mp3"));
    dropAndWaitForTheLoad(first);
    EXPECT_TRUE(window.startButton().isEnabled());
    EXPECT_EQ(window.dialog().dialogFileName(), first);
    EXPECT_TRUE(requests.empty()); // no dialog was shown
}

// A second file dropped after both marks stands where the first stood right after its load: nothing
// plays, no marks, the start button alone enabled; a save then cuts the second file.
TEST_F(FileDropTest, ASecondDropReplacesTheFileAndItsMarks)
{
    const QString first = copyOfFixture(QStringLiteral("first.mp3"));
    const QString second = copyOfFixture(QStringLiteral("second.mp3"), QStringLiteral("staircase.mp3"));
    dropAndWaitForTheLoad(first);
    const QImage justLoaded = window.canvas().snapshot();
    markBetween(1000, 3000);
    ASSERT_TRUE(window.saveButton().isEnabled());
    ASSERT_GT(window.cutState().cutEndOffset, window.cutState().cutStartOffset);
    ASSERT_TRUE(window.player().play(2000));
    window.playback().playLoadAction(); // the clock runs, as when playing from the button
    ASSERT_TRUE(window.clock().isActive());

    dropAndWaitForTheLoad(second);
    EXPECT_EQ(window.player().status(), MediaPlayer::Status::Stopped);
    EXPECT_EQ(window.player().position(), 0);
    EXPECT_FALSE(window.clock().isActive());
    EXPECT_TRUE(window.startButton().isEnabled());
    EXPECT_FALSE(window.endButton().isEnabled());
    EXPECT_FALSE(window.saveButton().isEnabled());
    EXPECT_EQ(window.cutState().cutStartOffset, 0);
    EXPECT_EQ(window.cutState().cutEndOffset, 0);
    EXPECT_FALSE(window.cutState().framesMarked.has_value());
    EXPECT_EQ(window.session().path(), second);
    // The band under the ruler holds no marker and no marked time, as right after the first load.
    const QRect band = layout::markerBand;
    EXPECT_EQ(window.canvas().image().copy(band), justLoaded.copy(band));
    EXPECT_EQ(ruler.positionList(), std::vector<int>{0});

    markBetween(2000, 5000);
    ASSERT_TRUE(window.saveButton().isEnabled());
    const QString target = folder.filePath(QStringLiteral("cut.mp3"));
    saveAnswer = target;
    window.saveButton().click();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char(' ')).toStdString();
    const CutState &cut = window.cutState();
    // The cut holds the marked frames of the second file unchanged, and none of the first's.
    const QByteArray saved = fileContents(target);
    const auto markedFramesOf = [&](const QString &path) {
        return fileContents(path).mid(cut.cutStartOffset - 1, cut.cutEndOffset - cut.cutStartOffset);
    };
    EXPECT_TRUE(saved.contains(markedFramesOf(second)));
    EXPECT_FALSE(saved.contains(markedFramesOf(first)));
}

TEST_F(FileDropTest, TheFileSeenAsTheDragEnteredOpensThoughTheSourceIsGoneAtTheDrop)
{
    const QString song = copyOfFixture(QStringLiteral("song.mp3"));
    ASSERT_TRUE(entered(*carrying({QUrl::fromLocalFile(song)})));
    // A source that has quit answers no request for its data: what the drop carries reads empty.
    const QMimeData gone;
    EXPECT_TRUE(dropped(gone));
    EXPECT_TRUE(waitFor([&] { return window.pathBox().text() == song; }));
}

TEST_F(FileDropTest, ADragThatLeftOpensNothingAtALaterDrop)
{
    const QString song = copyOfFixture(QStringLiteral("song.mp3"));
    ASSERT_TRUE(entered(*carrying({QUrl::fromLocalFile(song)})));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&window, &leave);
    const QMimeData empty;
    EXPECT_FALSE(dropped(empty));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.pathBox().text().isEmpty());
}

// A drop names the file by a URL whose path is percent-encoded bytes: a name that is not valid
// UTF-8 (铃声.mp3 in GBK) reaches the player as those bytes and opens.
TEST_F(FileDropTest, ANameThatIsNotUtf8Opens)
{
    const QByteArray nativePath = QFile::encodeName(folder.path()) + QByteArray("/\xc1\xe5\xc9\xf9.mp3");
    const QByteArray bytes = [] {
        QFile fixture(fixturePath(QStringLiteral("cbr.mp3")));
        return fixture.open(QIODevice::ReadOnly) ? fixture.readAll() : QByteArray();
    }();
    ASSERT_FALSE(bytes.isEmpty());
    const int descriptor = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::write(descriptor, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(descriptor);

    const auto data = carrying({QUrl::fromEncoded("file://" + nativePath.toPercentEncoding("/"))});
    ASSERT_TRUE(entered(*data));
    ASSERT_TRUE(dropped(*data));
    EXPECT_TRUE(waitFor([&] { return window.pathBox().text() == QFile::decodeName(nativePath); }));
    EXPECT_TRUE(window.startButton().isEnabled());
}

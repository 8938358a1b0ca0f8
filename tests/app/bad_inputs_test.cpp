// Damaged, unusual and hostile inputs fed to the real program as a user would, through its real
// dialogs under the X server of scripts/test.sh. One test per row; each says what the user sees,
// checks that the program stays alive and ends normally, and that no file was created, changed or
// lost beyond what the user confirmed.
#include "support/file_contents.h"
#include "support/fixtures.h"
#include "support/mp3_probe.h"
#include "support/path_box_picture.h"
#include "support/program_under_x.h"
#include "support/qstring_printer.h"
#include "support/saved_cut.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

const QString openTitle = QStringLiteral("打开");
const QString saveTitle = QStringLiteral("保存");
// What the user is told when `path` does not open: the file, then the cause.
QString openRefusedText(const QString &path, const char *cause)
{
    return QStringLiteral("无法打开“%1”：%2").arg(path, QString::fromUtf8(cause));
}
const QString rangeUnreadableText = QStringLiteral("未保存：无法读取源文件中标记的片段。");
const QString sourceChangedText = QStringLiteral("未保存：源文件在载入后已被修改或替换。");
const QString targetUnwritableText = QStringLiteral("未保存：无法写入目标文件。");

// Where the program's controls stand on its window.
const QPoint playLoadButton(50, 115);
const QPoint startButton(55, 244);
const QPoint endButton(55, 292);
const QPoint saveButton(55, 335);

// Every file under the watched folders, by path: its kind, size, time and (for files up to 64 MiB)
// a digest of its bytes. Named pipes and folders are recorded without being opened.
QMap<QString, QString> filesUnder(const QStringList &folders)
{
    QMap<QString, QString> files;
    for (const QString &folder : folders) {
        QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            QString entry = info.isDir() ? QStringLiteral("folder")
                : !info.isFile()
                ? QStringLiteral("special")
                : QStringLiteral("file %1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
            if (info.isFile() && info.isReadable() && info.size() <= (qint64(64) << 20))
                entry += QLatin1Char(' ')
                    + QString::fromLatin1(
                             QCryptographicHash::hash(fileContents(info.filePath()), QCryptographicHash::Sha1).toHex());
            files.insert(info.filePath(), entry);
        }
    }
    return files;
}

bool runsQuietly(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// An ID3v2.3 tag of `bodyBytes` bytes of padding, its size written in four 7-bit bytes.
QByteArray paddingTag(int bodyBytes)
{
    QByteArray tag("ID3\x03\x00\x00", 6);
    for (const int shift : {21, 14, 7, 0})
        tag.append(char((bodyBytes >> shift) & 0x7F));
    return tag + QByteArray(bodyBytes, '\0');
}

class BadInputs : public testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            GTEST_SKIP() << "needs the X server and PulseAudio of scripts/test.sh";
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("Desktop")));
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("music")));
    }

    void TearDown() override
    {
        m_program.reset();
        for (const QString &mountPoint : std::as_const(m_mounts))
            runsQuietly(QStringLiteral("umount"), {mountPoint});
    }

    QString music(const QString &name) const { return m_home.filePath(QStringLiteral("music/") + name); }
    QString desktop(const QString &name) const { return m_home.filePath(QStringLiteral("Desktop/") + name); }
    QStringList watched() const { return {music(QString()), desktop(QString())}; }

    void copyFixture(const QString &fixture, const QString &path)
    {
        ASSERT_TRUE(QFile::copy(fixturePath(fixture), path)) << path.toStdString();
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    }

    // A small file system of its own at `folder`, when this machine lets the test mount one.
    bool mountSmallDisk(const QString &folder, const QString &options)
    {
        if (!QDir().mkpath(folder)
            || !runsQuietly(QStringLiteral("mount"),
                            {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                             QStringLiteral("tmpfs"), folder}))
            return false;
        m_mounts << folder;
        return true;
    }

    // Root reads and writes whatever the permissions say, so where permissions are the point and
    // the test runs as root, the program runs as root without the two capabilities that override
    // them. It keeps its identity, and so reaches the program wherever the checkout lies (another
    // user could not enter root's 0700 home), while every file's permissions bite as for its owner.
    std::function<void()> withoutRootPowers()
    {
        if (geteuid() != 0)
            return {};
        return [] {
            // At the exec root's permitted set is refilled from the bounding set and the inheritable
            // one, so the two capabilities leave both.
            for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
                if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0)
                    _exit(127);
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3]{};
            if (syscall(SYS_capget, &header, sets) != 0)
                _exit(127);
            sets[0].inheritable &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
            if (syscall(SYS_capset, &header, sets) != 0)
                _exit(127);
        };
    }

    // `source` loads, opened by typing its path into the dialog or by pasting it; a cut marked while
    // it plays is saved under the proposed name, `cutName` on the desktop, and decodes; the program
    // ends cleanly, and no other file changed.
    enum class PathEntry { Typed, Pasted };
    void expectProposedCutSaved(const QString &source, const QString &cutName, PathEntry entry = PathEntry::Typed)
    {
        const auto before = filesUnder(watched());
        ASSERT_NO_FATAL_FAILURE(start());
        if (entry == PathEntry::Pasted)
            ASSERT_NO_FATAL_FAILURE(openThroughTheDialogPasting(source));
        else
            ASSERT_NO_FATAL_FAILURE(openThroughTheDialog(source));
        ASSERT_NO_FATAL_FAILURE(expectLoaded(source));
        ASSERT_NO_FATAL_FAILURE(markACut());
        ASSERT_NO_FATAL_FAILURE(saveAs(QString()));
        const QString target = desktop(cutName);
        ASSERT_TRUE(waitFor([&] { return QFile::exists(target); })) << target.toStdString();
        ASSERT_NO_FATAL_FAILURE(expectCleanEnd());
        expectPlayableCut(target);
        auto after = filesUnder(watched());
        after.remove(target);
        EXPECT_EQ(after, before);
    }

    // Opening `path` is refused with `text`: nothing looks loaded, PlayLoad asks for a file again,
    // the program ends cleanly, and no file changed.
    void expectOpenRefused(const QString &path, const QString &text, std::function<void()> childSetup = {})
    {
        const auto before = filesUnder(watched());
        ASSERT_NO_FATAL_FAILURE(start(std::move(childSetup)));
        ASSERT_NO_FATAL_FAILURE(openThroughTheDialog(path));
        ASSERT_NO_FATAL_FAILURE(expectMessage(openTitle, text));
        ASSERT_NO_FATAL_FAILURE(expectPlayLoadAsksForAFile());
        ASSERT_NO_FATAL_FAILURE(expectCleanEnd());
        EXPECT_EQ(filesUnder(watched()), before);
    }

    void start(std::function<void()> childSetup = {}, const QStringList &commandLine = {})
    {
        m_program = std::make_unique<Program>(m_home.path(), std::move(childSetup), QString(), commandLine);
        ASSERT_TRUE(m_program->process().waitForStarted(10000));
        m_mainWindow = m_program->waitForWindowBesides({});
        ASSERT_FALSE(m_mainWindow.isEmpty()) << "the window did not show";
        m_geometry = windowGeometry(m_mainWindow);
        ASSERT_EQ(m_geometry.size(), QSize(310, 354));
    }

    void click(QPoint at) { clickAt(m_geometry.left() + at.x(), m_geometry.top() + at.y()); }

    // PlayLoad, then the path typed into the open dialog.
    void openThroughTheDialog(const QString &path)
    {
        click(playLoadButton);
        ASSERT_TRUE(answerDialog(*m_program, m_mainWindow, path)) << "the open dialog did not take the path";
    }

    // PlayLoad, then the path pasted into the open dialog. xdotool types a character missing from
    // the keyboard by remapping a key for it, which races with the program reading the new map;
    // a paste carries any text, as it does for a user with an input method.
    void openThroughTheDialogPasting(const QString &path)
    {
        click(playLoadButton);
        const QString dialog = m_program->waitForWindowBesides({m_mainWindow});
        ASSERT_FALSE(dialog.isEmpty()) << "PlayLoad did not ask for a file";
        QGuiApplication::clipboard()->setText(path);
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        // Events keep turning here, so this process hands the program the pasted text.
        ASSERT_TRUE(waitFor([&] { return !m_program->windows().contains(dialog); }))
            << "the open dialog did not take the path";
    }

    bool pathBoxShowsAPath() const { return ::pathBoxShowsAPath(windowPicture(m_mainWindow)); }

    void expectLoaded(const QString &path)
    {
        ASSERT_TRUE(waitFor([&] { return pathBoxShowsAPath(); })) << "no path shown for " << path.toStdString();
        EXPECT_EQ(m_program->windows(), QStringList{m_mainWindow}) << "a message came with the load";
    }

    // A message box of the program's shows `title` and `text`: a window with that title appears that
    // looks exactly like a box made here with them (same Qt, same fonts), above its button row,
    // whose focus frame may differ. Return then closes it.
    void expectMessage(const QString &title, const QString &text)
    {
        // Found by its title: a dialog that just closed may still be listed for a moment.
        QString box;
        waitFor([&] {
            for (const QString &window : m_program->windows())
                if (window != m_mainWindow && xdotool({QStringLiteral("getwindowname"), window}) == title)
                    box = window;
            return !box.isEmpty();
        });
        ASSERT_FALSE(box.isEmpty()) << "no message titled " << title.toStdString() << "; expected "
                                    << text.toStdString();

        QMessageBox expected(QMessageBox::Warning, title, text, QMessageBox::Ok);
        expected.move(0, 0); // clear of the program's box, which the capture must see whole
        expected.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&expected));
        const QString expectedId = QString::number(expected.winId());
        QImage shown;
        QImage wanted;
        const bool alike = waitFor(
            [&] {
                shown = windowPicture(box);
                wanted = windowPicture(expectedId);
                if (shown.isNull() || shown.size() != wanted.size())
                    return false;
                const QRect textArea(0, 0, shown.width(), shown.height() - 50);
                return shown.copy(textArea) == wanted.copy(textArea);
            },
            10000);
        EXPECT_TRUE(alike) << "the message is not \"" << text.toStdString() << "\" (box " << shown.width() << "x"
                           << shown.height() << ", expected " << wanted.width() << "x" << wanted.height() << ")";
        expected.close();
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        ASSERT_TRUE(waitFor([&] { return !m_program->windows().contains(box); })) << "the message did not close";
    }

    // PlayLoad opens the dialog again, which Escape closes: nothing was loaded.
    void expectPlayLoadAsksForAFile()
    {
        click(playLoadButton);
        const QString dialog = m_program->waitForWindowBesides({m_mainWindow});
        ASSERT_FALSE(dialog.isEmpty()) << "PlayLoad did not ask for a file";
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        ASSERT_TRUE(waitFor([&] { return !m_program->windows().contains(dialog); }));
        EXPECT_FALSE(pathBoxShowsAPath());
    }

    // Plays, marks a start and, two seconds later, an end: about 32 KB of the 128 kbps fixtures.
    void markACut()
    {
        click(playLoadButton);
        listenFor(1500);
        click(startButton);
        listenFor(2000);
        click(endButton);
    }

    // Save, and the target typed into the save dialog (the proposed name when empty).
    void saveAs(const QString &target)
    {
        click(saveButton);
        ASSERT_TRUE(answerDialog(*m_program, m_mainWindow, target)) << "the save dialog did not close";
    }

    // The close box ends the program normally.
    void expectCleanEnd()
    {
        ASSERT_TRUE(m_program->isRunning()) << "the program died";
        click({150, 60});
        click({290, 10});
        ASSERT_TRUE(m_program->process().waitForFinished(20000)) << "the program did not end";
        EXPECT_EQ(m_program->process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_program->process().exitCode(), 0);
    }

    // An MP3 file's bytes: behind any ID3v2 tag, its Info frame and then audio frames, and it
    // decodes to sound.
    static void expectPlayableCut(const QString &path)
    {
        const SavedCutParts cut = savedCutParts(fileContents(path));
        ASSERT_FALSE(cut.audio.isEmpty()) << path.toStdString();
        EXPECT_TRUE(startsOnFrameHeader(cut.infoFrame)) << path.toStdString();
        EXPECT_TRUE(startsOnFrameHeader(cut.audio)) << path.toStdString();
        EXPECT_GT(decodedSampleCount(path), 0) << path.toStdString();
    }

    QTemporaryDir m_home;
    std::unique_ptr<Program> m_program;
    QString m_mainWindow;
    QRect m_geometry;
    QStringList m_mounts;
};

// The user sees "cannot open <file>: not an MP3 that can be decoded"; nothing looks loaded and PlayLoad asks again.
TEST_F(BadInputs, NotAnMp3)
{
    ASSERT_NO_FATAL_FAILURE(copyFixture(QStringLiteral("not_mp3.mp3"), music(QStringLiteral("notes.mp3"))));
    expectOpenRefused(music(QStringLiteral("notes.mp3")),
                      openRefusedText(music(QStringLiteral("notes.mp3")), "不是可以解码的 MP3 文件。"));
}

// The user sees "cannot open <file>: the file is empty".
TEST_F(BadInputs, Empty)
{
    ASSERT_NO_FATAL_FAILURE(copyFixture(QStringLiteral("empty.mp3"), music(QStringLiteral("empty.mp3"))));
    expectOpenRefused(music(QStringLiteral("empty.mp3")), openRefusedText(music(QStringLiteral("empty.mp3")), "文件是空的。"));
}

// A file cut short in the middle of a frame loads and plays what it holds, without a word.
TEST_F(BadInputs, TruncatedMidFrame)
{
    ASSERT_NO_FATAL_FAILURE(copyFixture(QStringLiteral("truncated.mp3"), music(QStringLiteral("half.mp3"))));
    const auto before = filesUnder(watched());
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openThroughTheDialog(music(QStringLiteral("half.mp3"))));
    ASSERT_NO_FATAL_FAILURE(expectLoaded(music(QStringLiteral("half.mp3"))));
    click(playLoadButton);
    listenFor(4000); // past its end of about 3 s
    EXPECT_EQ(m_program->windows(), QStringList{m_mainWindow});
    ASSERT_NO_FATAL_FAILURE(expectCleanEnd());
    EXPECT_EQ(filesUnder(watched()), before);
}

// The user sees "cannot open <file>: no permission to read it".
TEST_F(BadInputs, Unreadable)
{
    const QString locked = music(QStringLiteral("locked.mp3"));
    ASSERT_NO_FATAL_FAILURE(copyFixture(QStringLiteral("cbr.mp3"), locked));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    expectOpenRefused(locked, openRefusedText(locked, "没有读取该文件的权限。"), withoutRootPowers());
}

// The marks were made, then the file went away: the save says the marked part cannot be read and
// makes no file.
TEST_F(BadInputs, VanishedBeforeSave)
{
    ASSERT_NO_FATAL_FAILURE(copyFixture(QStringLiteral("staircase.mp3"), music(QStringLiteral("tone.mp3"))));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openThroughTheDialog(music(QStringLiteral("tone.mp3"))));
    ASSERT_NO_FATAL_FAILURE(expectLoaded(music(QStringLiteral("tone.mp3"))));
    ASSERT_NO_FATAL_FAILURE(markACut());
    ASSERT_TRUE(QFile::remove(music(QStringLiteral("tone.mp3"))));
    const auto before = filesUnder(watched());
    click(saveButton);
    ASSERT_NO_FATAL_FAILURE(expectMessage(saveTitle, rangeUnreadableText));
    ASSERT_NO_FATAL_FAILURE(expectCleanEnd());
    EXPECT_EQ(filesUnder(watched()), before);
}

// The marks were made, then another file of the same size was put in its place: the save says the
// source was changed or replaced, and makes no file from the newcomer.
TEST_F(BadInputs, ReplacedBeforeSave)
{
    const QString source = music(QStringLiteral("tone.mp3"));
    ASSERT_NO_FATAL_FAILURE(copyFixture(QStringLiteral("staircase.mp3"), source));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openThroughTheDialog(source));
    ASSERT_NO_FATAL_FAILURE(expectLoaded(source));
    ASSERT_NO_FATAL_FAILURE(markACut());
    QByteArray other = fileContents(source);
    std::reverse(other.begin(), other.end());
    {
        QFile newcomer(source + QStringLiteral(".new"));
        ASSERT_TRUE(newcomer.open(QIODevice::WriteOnly));
        ASSERT_EQ(newcomer.write(other), other.size());
    }
    ASSERT_EQ(
        ::rename(QFile::encodeName(source + QStringLiteral(".new")).constData(), QFile::encodeName(source).constData()),
        0);
    const auto before = filesUnder(watched());
    click(saveButton);
    ASSERT_NO_FATAL_FAILURE(expectMessage(saveTitle, sourceChangedText));
    ASSERT_NO_FATAL_FAILURE(expectCleanEnd());
    EXPECT_EQ(filesUnder(watched()), before);
}

// A named pipe called .mp3 is refused at once, without waiting for a writer: "not a regular file".
TEST_F(BadInputs, NamedPipe)
{
    const QString pipe = music(QStringLiteral("stream.mp3"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    expectOpenRefused(pipe, openRefusedText(pipe, "这不是普通文件。"));
}

// The open dialog does not take a folder named like an MP3: Return opens the folder in the
// dialog, which stays, with no message. Escape (twice, the first closing the name completion's
// list) closes it, and nothing is loaded.
TEST_F(BadInputs, FolderNamedMp3)
{
    const QString folder = music(QStringLiteral("album.mp3"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_NO_FATAL_FAILURE(copyFixture(QStringLiteral("cbr.mp3"), folder + QStringLiteral("/inside.mp3")));
    const auto before = filesUnder(watched());
    ASSERT_NO_FATAL_FAILURE(start());
    click(playLoadButton);
    const QString dialog = m_program->waitForWindowBesides({m_mainWindow});
    ASSERT_FALSE(dialog.isEmpty());
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), folder});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    listenFor(1500); // time to close, had it taken the folder
    EXPECT_TRUE(m_program->windows().contains(dialog)) << "the dialog took a folder";
    EXPECT_FALSE(pathBoxShowsAPath());
    const bool closed = waitFor(
        [&] {
            xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
            xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            return waitFor([&] { return !m_program->windows().contains(dialog); }, 1000);
        },
        10000);
    ASSERT_TRUE(closed) << "Escape did not close the dialog";
    EXPECT_EQ(m_program->windows(), QStringList{m_mainWindow}) << "a message came after the dialog";
    ASSERT_NO_FATAL_FAILURE(expectPlayLoadAsksForAFile());
    ASSERT_NO_FATAL_FAILURE(expectCleanEnd());
    EXPECT_EQ(filesUnder(watched()), before);
}

// A 3 GB file that holds an MP3 at its start and a hole after it: it loads at once, as the MP3,
// and a cut of it is saved.
TEST_F(BadInputs, SparseThreeGigabytes)
{
    const QString source = music(QStringLiteral("huge.mp3"));
    ASSERT_NO_FATAL_FAILURE(copyFixture(QStringLiteral("staircase.mp3"), source));
    ASSERT_TRUE(QFile::resize(source, qint64(3) << 30));
    expectProposedCutSaved(source, QStringLiteral("huge_cut.mp3"));
}

// VBR without the Xing header that tells its length up front loads like any other.
TEST_F(BadInputs, VbrWithoutXingHeader)
{
    ASSERT_NO_FATAL_FAILURE(copyFixture(QStringLiteral("vbr_no_xing.mp3"), music(QStringLiteral("sweep.mp3"))));
    expectProposedCutSaved(music(QStringLiteral("sweep.mp3")), QStringLiteral("sweep_cut.mp3"));
}

// A 1 MB ID3v2 tag in front of the audio: it loads, and the cut holds the tag and frames.
TEST_F(BadInputs, MegabyteId3Tag)
{
    const QString source = music(QStringLiteral("tagged.mp3"));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write(paddingTag(1 << 20) + fileContents(fixturePath(QStringLiteral("staircase.mp3")))),
                  1 << 20);
    }
    expectProposedCutSaved(source, QStringLiteral("tagged_cut.mp3"));
}

// Spaces and Chinese in the folder and the name: it loads, and the cut is proposed and saved as
// "<the same name>_cut.mp3" on the desktop.
TEST_F(BadInputs, PathWithSpacesAndChinese)
{
    ASSERT_TRUE(QDir().mkpath(music(QStringLiteral("我的 歌"))));
    const QString source = music(QStringLiteral("我的 歌/晴天 live.mp3"));
    ASSERT_NO_FATAL_FAILURE(copyFixture(QStringLiteral("staircase.mp3"), source));
    expectProposedCutSaved(source, QStringLiteral("晴天 live_cut.mp3"), PathEntry::Pasted);
}

// A folder where no file can be made: the save says the target cannot be written, and the folder
// stays as it was.
TEST_F(BadInputs, ReadOnlyTargetFolder)
{
    const QString folder = m_home.filePath(QStringLiteral("read only"));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile bystander(folder + QStringLiteral("/yesterday.mp3"));
        ASSERT_TRUE(bystander.open(QIODevice::WriteOnly));
        ASSERT_EQ(bystander.write(QByteArray(2000, 'y')), 2000);
    }
    ASSERT_TRUE(QFile::setPermissions(folder,
                                      QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                          | QFile::ReadOther | QFile::ExeOther));
    const QString source = music(QStringLiteral("tone.mp3"));
    ASSERT_NO_FATAL_FAILURE(copyFixture(QStringLiteral("staircase.mp3"), source));
    ASSERT_TRUE(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    const std::function<void()> asUser = withoutRootPowers();
    const auto before = filesUnder(watched() << folder);
    ASSERT_NO_FATAL_FAILURE(start(asUser));
    ASSERT_NO_FATAL_FAILURE(openThroughTheDialog(source));
    ASSERT_NO_FATAL_FAILURE(expectLoaded(source));
    ASSERT_NO_FATAL_FAILURE(markACut());
    ASSERT_NO_FATAL_FAILURE(saveAs(folder + QStringLiteral("/ring.mp3")));
    ASSERT_NO_FATAL_FAILURE(expectMessage(saveTitle, targetUnwritableText));
    ASSERT_NO_FATAL_FAILURE(expectCleanEnd());
    EXPECT_EQ(filesUnder(watched() << folder), before);
}

// The disk fills during the save: the save says the target cannot be written, no part of a cut is
// left, and the file already there is whole. An 8 KiB file system, half filled, stands for the full
// disk where the test may mount one; elsewhere a 4 KiB file-size limit on the program does.
TEST_F(BadInputs, FullDisk)
{
    const QString folder = m_home.filePath(QStringLiteral("small disk"));
    std::function<void()> limit;
    if (!mountSmallDisk(folder, QStringLiteral("size=8k"))) {
        ASSERT_TRUE(QDir().mkpath(folder));
        limit = [] {
            // Ignored signals stay ignored across exec: an oversized write fails instead of killing.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit fileSize{};
            getrlimit(RLIMIT_FSIZE, &fileSize);
            fileSize.rlim_cur = 4 * 1024;
            setrlimit(RLIMIT_FSIZE, &fileSize);
        };
    }
    {
        QFile old(folder + QStringLiteral("/yesterday.mp3"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        ASSERT_EQ(old.write(QByteArray(4000, 'y')), 4000);
    }
    ASSERT_NO_FATAL_FAILURE(copyFixture(QStringLiteral("staircase.mp3"), music(QStringLiteral("tone.mp3"))));
    const auto before = filesUnder(watched() << folder);
    ASSERT_NO_FATAL_FAILURE(start(limit));
    ASSERT_NO_FATAL_FAILURE(openThroughTheDialog(music(QStringLiteral("tone.mp3"))));
    ASSERT_NO_FATAL_FAILURE(expectLoaded(music(QStringLiteral("tone.mp3"))));
    ASSERT_NO_FATAL_FAILURE(markACut()); // far more than fits
    ASSERT_NO_FATAL_FAILURE(saveAs(folder + QStringLiteral("/ring.mp3")));
    ASSERT_NO_FATAL_FAILURE(expectMessage(saveTitle, targetUnwritableText));
    ASSERT_NO_FATAL_FAILURE(expectCleanEnd());
    EXPECT_EQ(filesUnder(watched() << folder), before);
}

// Saving over the loaded file itself: the dialog asks first. No keeps the file and the dialog;
// Yes replaces the file by its cut, as confirmed. A further save of the same marks then refuses:
// the file, now the short cut, no longer holds the marked part.
TEST_F(BadInputs, TargetIsSource)
{
    const QString source = music(QStringLiteral("tone.mp3"));
    ASSERT_NO_FATAL_FAILURE(copyFixture(QStringLiteral("staircase.mp3"), source));
    const QByteArray original = fileContents(source);
    const auto before = filesUnder(watched());
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openThroughTheDialog(source));
    ASSERT_NO_FATAL_FAILURE(expectLoaded(source));
    ASSERT_NO_FATAL_FAILURE(markACut());

    click(saveButton);
    const QString dialog = m_program->waitForWindowBesides({m_mainWindow});
    ASSERT_FALSE(dialog.isEmpty());
    const auto answerQuestion = [&](const char *answer) {
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), source});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        const QString question = m_program->waitForWindowBesides({m_mainWindow, dialog});
        ASSERT_FALSE(question.isEmpty()) << "no question before replacing the file";
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), question});
        xdotool({QStringLiteral("key"), QString::fromLatin1(answer)});
        ASSERT_TRUE(waitFor([&] { return !m_program->windows().contains(question); }));
    };
    ASSERT_NO_FATAL_FAILURE(answerQuestion("alt+n"));
    listenFor(500);
    EXPECT_TRUE(m_program->windows().contains(dialog)) << "No closed the save dialog";
    EXPECT_EQ(filesUnder(watched()), before);
    ASSERT_NO_FATAL_FAILURE(answerQuestion("alt+y"));
    ASSERT_TRUE(waitFor([&] { return !m_program->windows().contains(dialog); }));
    ASSERT_TRUE(waitFor([&] { return fileContents(source) != original; })) << "the file was not replaced";

    const QByteArray cut = fileContents(source);
    EXPECT_LT(cut.size(), original.size());
    EXPECT_GE(original.indexOf(savedCutParts(cut).audio), 0) << "its frames are no byte range of what it was";
    expectPlayableCut(source);

    click(saveButton);
    ASSERT_NO_FATAL_FAILURE(expectMessage(saveTitle, rangeUnreadableText));
    ASSERT_NO_FATAL_FAILURE(expectCleanEnd());
    EXPECT_EQ(fileContents(source), cut);
    EXPECT_TRUE(QDir(desktop(QString())).isEmpty());
}

} // namespace

// A song named 铃声.mp3 in GBK, as copied from another system: its name is not valid UTF-8. Named on
// the command line (a shell hands the program the bytes as they are), it loads, and the cut marked
// in it is saved under the proposed name, which shows the name as well as it can be shown.
TEST_F(BadInputs, NameThatIsNotUtf8FromTheCommandLine)
{
    const QByteArray gbkName("\xc1\xe5\xc9\xf9.mp3");
    ASSERT_TRUE(QFile::decodeName(gbkName).contains(QChar::ReplacementCharacter)) << "the name is valid UTF-8";
    const QByteArray source = QFile::encodeName(music(QString())) + gbkName;
    const QByteArray bytes = fileContents(fixturePath(QStringLiteral("staircase.mp3")));
    {
        const int descriptor = ::open(source.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(::write(descriptor, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(descriptor);
    }
    // printf's %b turns \0ooo into the byte ooo, so the shell passes the name byte for byte.
    QString escaped;
    for (const char byte : source)
        escaped += QStringLiteral("\\0%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
    const QStringList throughTheShell{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                      QStringLiteral("exec \"$0\" \"$(printf '%b' \"$1\")\""),
                                      QStringLiteral(QUENVOX_PROGRAM), escaped};

    ASSERT_NO_FATAL_FAILURE(start({}, throughTheShell));
    ASSERT_NO_FATAL_FAILURE(expectLoaded(QFile::decodeName(source)));
    ASSERT_NO_FATAL_FAILURE(markACut());
    ASSERT_NO_FATAL_FAILURE(saveAs(QString()));
    const QString target = desktop(QFile::decodeName(gbkName).chopped(4) + QStringLiteral("_cut.mp3"));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(target); }))
        << target.toStdString() << " is not among " << QDir(desktop(QString())).entryList().join(' ').toStdString();
    ASSERT_NO_FATAL_FAILURE(expectCleanEnd());
    expectPlayableCut(target);
    const QByteArray audio = savedCutParts(fileContents(target)).audio;
    EXPECT_TRUE(bytes.contains(audio)) << "the cut's frames are not a range of the source";
    EXPECT_LT(audio.size(), bytes.size());
}

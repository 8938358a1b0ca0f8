/*
 * Tests CutSaving, which writes the marked range of the loaded MP3 to a file chosen in a save
 * dialog. Each test copies a fixture into a temporary music folder, records it as loaded in the
 * Session, takes its frame map from a decoder and fills CutState as the marking buttons would.
 * saveCut checks the range, the frame count, and that the file at the loaded path is still the
 * loaded one and still holds the range, warning before any dialog when a check fails. It then
 * proposes "<base>_cut.mp3" on the desktop, writes the cut, checks that it decodes to the marked
 * length and reports the path and length. Dialog answers, the desktop folder, warnings and notices
 * all pass through hooks the fixture sets.
 */
#include "cutting/cut_assembly.h"
#include "cutting/cut_offsets.h"
#include "playback/mp3_decoder.h"
#include "support/file_contents.h"
#include "support/file_size_limit.h"
#include "support/fixtures.h"
#include "support/qstring_printer.h"
#include "support/wait_for.h"
#include "window/cut_saving.h"
#include "window/session.h"
#include "window/file_dialog_control.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// One MPEG-1 frame at 44.1 kHz, rounded up: how far a saved cut may start before its mark.
constexpr qint64 frameMs = 27;

// Warnings are compared as exact strings, so each must match the text CutSaving passes to the
// warning sink.
const QString emptyRangeMessage = QStringLiteral("未保存：结束位置不在起始位置之后。");
const QString unreadableSourceMessage = QStringLiteral("未保存：无法读取源文件中标记的片段。");
const QString unwritableTargetMessage = QStringLiteral("未保存：无法写入目标文件。");
const QString changedSourceMessage = QStringLiteral("未保存：源文件在载入后已被修改或替换。");
const QString silentRangeMessage = QStringLiteral("未保存：标记的片段太短，解码后没有声音。");
const QString badCutMessage = QStringLiteral("未保存：写入的片段解码后的长度与标记的不符。");

// One call of the saved-notice hook: the written path and the cut's length in milliseconds.
struct Notice
{
    QString path;
    qint64 lengthMs;
};

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed assertion returns only from this helper; the test goes on but is already marked
    // failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A tagged MP3 of 3.5 s as the source in music/, its frames as the player finds them, a desktop
// folder named without its final "/", the save dialog answered by the test, and warnings and
// notices captured.
class SavingTheCut : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QDir(m_folder.path()).mkpath("music");
        QDir(m_folder.path()).mkpath("desk");
        m_source = fileContents(fixturePath(QStringLiteral("cut_cbr_tagged.mp3")));
        ASSERT_FALSE(m_source.isEmpty());
        writeAll(sourcePath(), m_source);
        Mp3Decoder decoder;
        // The frames come from decoding this copy, so the offsets mark() computes match the file
        // saveCut reads.
        ASSERT_TRUE(decoder.open(QFile::encodeName(sourcePath())));
        m_frames = decoder.frameMap();

        m_session.setLoaded(QFile::encodeName(sourcePath()));
        m_saveButton = new QPushButton(&m_window);
        m_dialog = std::make_unique<FileDialogControl>(&m_window);
        m_dialog->setDialogFilter("MP3|*.mp3");
        // Each dialog request is recorded. With no answer set, the runner returns no path, which
        // the cancel test relies on.
        m_dialog->setRunner([this](const FileDialogRequest &request) {
            m_requests.push_back(request);
            return m_answer ? m_answer(request) : std::optional<QString>();
        });
        m_saving = std::make_unique<CutSaving>(
            m_state, m_session, [this]() -> const FrameMap & { return m_frames; }, m_saveButton, *m_dialog, &m_window);
        // The desktop is looked up through m_desktopFolder, so a test can change it between saves.
        m_saving->setDesktopLocationLookup([this] { return m_desktopFolder; });
        m_saving->setWarningSink([this](const QString &text) { m_warnings << text; });
        m_saving->setSavedNotice([this](const QString &path, qint64 lengthMs) { m_notices.push_back({path, lengthMs}); });
    }

    QString sourcePath() const { return m_folder.filePath("music/song.mp3"); }
    QString deskPath(const QString &name) const { return m_folder.filePath("desk/" + name); }
    // Hidden files are listed too, so no leftover file in the desktop folder escapes the emptiness
    // checks.
    QStringList deskFiles() const { return QDir(m_folder.filePath("desk")).entryList(QDir::Files | QDir::Hidden); }
    // Writes a source and records it as loaded, as a load of it would.
    void loadSource(const QString &path, const QByteArray &bytes)
    {
        writeAll(path, bytes);
        m_session.setLoaded(QFile::encodeName(path));
    }
    void answerWith(const QString &path)
    {
        // The path is captured by value, so the answer stays fixed after the argument is gone.
        m_answer = [path](const FileDialogRequest &) { return std::optional<QString>(path); };
    }
    // Marks made at these playback positions, as the marking buttons make them.
    void mark(qint64 startMs, qint64 endMs)
    {
        m_state.cutStartMs = startMs;
        m_state.cutEndMs = endMs;
        // Offsets and frame count come from the same frame map CutSaving is given, so they agree
        // with what it will cut.
        m_state.cutStartOffset = cutOffsetAtMs(m_frames, startMs);
        m_state.cutEndOffset = cutOffsetAtMs(m_frames, endMs);
        m_state.framesMarked = framesBetween(m_frames, m_state.cutStartOffset, m_state.cutEndOffset);
    }
    // The cut of the marked part of the source as it stands now.
    QByteArray expectedCut() const
    {
        const std::optional<AssembledCut> cut =
            assembleCut(QFile::encodeName(sourcePath()), m_frames, m_state.cutStartMs, m_state.cutEndMs);
        // Empty when assembly fails; tests that need a real cut assert it is non-empty first.
        return cut ? cut->bytes : QByteArray();
    }

    QTemporaryDir m_folder;
    QByteArray m_source;
    // m_folder is declared above, so it is constructed before this initialiser reads its path.
    QString m_desktopFolder = m_folder.filePath("desk");
    QWidget m_window;
    Session m_session;
    QPushButton *m_saveButton = nullptr;
    std::unique_ptr<FileDialogControl> m_dialog;
    CutState m_state;
    std::unique_ptr<CutSaving> m_saving;
    std::function<std::optional<QString>(const FileDialogRequest &)> m_answer;
    std::vector<FileDialogRequest> m_requests;
    QStringList m_warnings;
    std::vector<Notice> m_notices;
    // Declared last but filled in SetUp, before any save reads it through the getter.
    FrameMap m_frames;
};

TEST_F(SavingTheCut, OkSavesTheCutUnderTheProposedNameAndTellsItByANotice)
{
    mark(1234, 2345);
    // Answering with the proposed name accepts the dialog as shown.
    m_answer = [](const FileDialogRequest &request) { return std::optional<QString>(request.initialName); };
    const QByteArray expected = expectedCut();
    ASSERT_FALSE(expected.isEmpty());

    // The click reaches the save through the button, the path a user takes.
    m_saveButton->click();

    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].dialogType, FileDialogType::Save);
    EXPECT_EQ(m_requests[0].initialName, deskPath("song_cut.mp3"));
    // The filter "MP3|*.mp3" set in SetUp is offered as the name filter "MP3 (*.mp3)".
    EXPECT_EQ(m_requests[0].nameFilters, QStringList{"MP3 (*.mp3)"});
    EXPECT_EQ(fileContents(deskPath("song_cut.mp3")), expected);
    EXPECT_TRUE(m_warnings.isEmpty());
    EXPECT_TRUE(m_saveButton->isEnabled());
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].path, deskPath("song_cut.mp3"));
    // The cut's own length: the marked one, from the frame boundary where the delay cannot trim it.
    EXPECT_NEAR(m_notices[0].lengthMs, 2345 - 1234, frameMs);
}

TEST(SavedNotice, NamesTheFileAndItsLength)
{
    // The notice gives only the file name and the length in seconds to one decimal: 12345 ms is
    // 12.3 s, and 999 ms rounds up to 1.0 s.
    EXPECT_EQ(savedNoticeBody("/home/a/Desktop/晴天_cut.mp3", 12345), "晴天_cut.mp3，时长 12.3 秒");
    EXPECT_EQ(savedNoticeBody("/tmp/x.mp3", 999), "x.mp3，时长 1.0 秒");
}

TEST_F(SavingTheCut, TheSameRangeCanBeSavedAgainUnderAnotherName)
{
    mark(1234, 2345);
    answerWith(deskPath("first.mp3"));
    m_saving->saveCut();
    answerWith(deskPath("second.mp3"));
    m_saving->saveCut();

    EXPECT_EQ(fileContents(deskPath("first.mp3")), expectedCut());
    EXPECT_EQ(fileContents(deskPath("second.mp3")), expectedCut());
    EXPECT_EQ(m_notices.size(), 2u);
    // The dialog keeps the last chosen name and its type after the save.
    EXPECT_EQ(m_dialog->dialogFileName(), deskPath("second.mp3"));
    EXPECT_EQ(m_dialog->dialogType(), FileDialogType::Save);
}

struct MarksCase
{
    qint64 startMs;
    qint64 endMs;
    qint64 lengthMs; // of the saved cut
};

class SavedMarks : public SavingTheCut, public testing::WithParamInterface<MarksCase>
{};

// From the start, between two marks, and to the end: the cut assembled from the loaded file,
// trimmed to the marks.
TEST_P(SavedMarks, HoldTheCutOfTheLoadedFileAndItsLength)
{
    const MarksCase &c = GetParam();
    mark(c.startMs, c.endMs);
    answerWith(deskPath("cut.mp3"));
    const QByteArray expected = expectedCut();
    ASSERT_FALSE(expected.isEmpty());
    m_saving->saveCut();
    EXPECT_EQ(fileContents(deskPath("cut.mp3")), expected);
    EXPECT_TRUE(m_warnings.isEmpty());
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_NEAR(m_notices[0].lengthMs, c.lengthMs, frameMs);
}

// The source lasts 3.5 s. {0, 1500} starts at the beginning, {1234, 2345} lies inside and {987,
// 3500} runs to the end, each expected within one frame of its marked length.
INSTANTIATE_TEST_SUITE_P(Marks, SavedMarks,
                         testing::Values(MarksCase{0, 1500, 1500}, MarksCase{1234, 2345, 1111},
                                         MarksCase{987, 3500, 3500 - 987}));

TEST_F(SavingTheCut, ProposedNameFollowsTheDesktopAndTheBaseName)
{
    struct NameCase
    {
        QString desktop;
        QString sourceName;
        QString proposed;
    };
    const QString desk = m_folder.filePath("desk");
    // A desktop with a trailing "/" gets no double slash. Only the last suffix is dropped, so
    // "my.song.mp3" keeps "my.song". Spaces and non-ASCII letters stay, a name without a dot gives
    // "_cut.mp3", and no desktop falls back to the home folder.
    const NameCase cases[] = {
        {desk, "song.mp3", desk + "/song_cut.mp3"},
        {desk + "/", "my.song.mp3", desk + "/my.song_cut.mp3"},
        {desk, "晴天 live.mp3", desk + "/晴天 live_cut.mp3"},
        {desk, "song", desk + "/_cut.mp3"},
        {QString(), "song.mp3", QDir::homePath() + "/song_cut.mp3"}, // no desktop: home
    };
    // The marks are made once. Each case loads the same bytes under a new name, so the range stays
    // readable.
    mark(1234, 2345);
    for (const NameCase &c : cases) {
        m_desktopFolder = c.desktop;
        loadSource(m_folder.filePath("music/") + c.sourceName, m_source);
        m_requests.clear();
        m_saving->saveCut();
        ASSERT_EQ(m_requests.size(), 1u);
        EXPECT_EQ(m_requests[0].initialName, c.proposed);
    }
}

TEST_F(SavingTheCut, CancelWritesNothingAndKeepsTheProposedName)
{
    mark(1234, 2345);
    // No answer is set, so the dialog is cancelled.
    m_saving->saveCut();

    EXPECT_EQ(m_requests.size(), 1u);
    EXPECT_TRUE(deskFiles().isEmpty());
    EXPECT_TRUE(m_warnings.isEmpty());
    EXPECT_TRUE(m_notices.empty());
    EXPECT_EQ(m_dialog->dialogFileName(), deskPath("song_cut.mp3"));
}

TEST_F(SavingTheCut, ExistingTargetIsReplacedWhole)
{
    // A file of 5000 'x' bytes stands at the chosen path. Afterwards it must hold exactly the cut.
    writeAll(deskPath("old.mp3"), QByteArray(5000, 'x'));
    mark(1234, 2345);
    answerWith(deskPath("old.mp3"));
    m_saving->saveCut();
    EXPECT_EQ(fileContents(deskPath("old.mp3")), expectedCut());
}

TEST_F(SavingTheCut, TheSourceItselfIsReplacedByItsCut)
{
    mark(1234, 2345);
    answerWith(sourcePath());
    // The expected cut is built before saving, while the source is still whole.
    const QByteArray expected = expectedCut();
    m_saving->saveCut();
    EXPECT_EQ(fileContents(sourcePath()), expected);
    EXPECT_TRUE(m_warnings.isEmpty());
}

TEST_F(SavingTheCut, TargetThatCannotBeWrittenIsToldOnceAndLeavesNoFile)
{
    writeAll(deskPath("plain"), "a file, not a folder");
    for (const QString &target :
         {deskPath("missing/cut.mp3"), deskPath("plain/cut.mp3"), QStringLiteral("/proc/quenvox_cut.mp3")}) {
        m_warnings.clear();
        mark(1234, 2345);
        answerWith(target);
        m_saving->saveCut();
        EXPECT_EQ(m_warnings, QStringList{unwritableTargetMessage}) << target.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    // Only the plain file made above is left; no partial cut remains.
    EXPECT_EQ(deskFiles(), QStringList{"plain"});
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(SavingTheCut, WriteErrorKeepsTheOldTargetAndIsToldOnce)
{
    // A cut of the whole 57 KB song is larger than the file-size limit: the write fails part way.
    const QByteArray old = "the ringtone made yesterday";
    writeAll(deskPath("ring.mp3"), old);
    mark(0, 3500);
    answerWith(deskPath("ring.mp3"));

    // The save runs under a 16 KB limit on file size. The lambda returns 0 only when exactly one
    // unwritable-target warning came and no notice, and the test expects that result.
    const int childResult = runUnderFileSizeLimit(16 * 1024, [&] {
        m_saving->saveCut();
        return m_warnings == QStringList{unwritableTargetMessage} && m_notices.empty() ? 0 : 1;
    });

    EXPECT_EQ(childResult, 0) << "one message telling the write failed";
    // The old target keeps its bytes, and no extra file is left in the folder.
    EXPECT_EQ(fileContents(deskPath("ring.mp3")), old);
    EXPECT_EQ(deskFiles(), QStringList{"ring.mp3"});
}

TEST_F(SavingTheCut, SourceGoneSinceTheLoadIsToldBeforeAnyDialog)
{
    mark(1234, 2345);
    answerWith(deskPath("cut.mp3"));
    // Removing the loaded file after marking leaves nothing to read the range from.
    ASSERT_TRUE(QFile::remove(sourcePath()));

    m_saving->saveCut();

    EXPECT_EQ(m_warnings, QStringList{unreadableSourceMessage});
    // No request means the warning came before any dialog was shown.
    EXPECT_TRUE(m_requests.empty());
    EXPECT_TRUE(deskFiles().isEmpty());
}

TEST_F(SavingTheCut, SourceNowShorterThanTheRangeIsToldBeforeAnyDialog)
{
    mark(1234, 2345);
    answerWith(deskPath("cut.mp3"));
    // Half the bytes no longer reach the end of the range at 2345 ms.
    writeAll(sourcePath(), m_source.left(m_source.size() / 2));

    m_saving->saveCut();

    EXPECT_EQ(m_warnings, QStringList{unreadableSourceMessage});
    EXPECT_TRUE(m_requests.empty());
    EXPECT_TRUE(deskFiles().isEmpty());
}

TEST_F(SavingTheCut, EmptyRangeIsToldBeforeAnyDialog)
{
    // Equal marks, an end before the start, and both marks at zero all count as empty.
    const std::pair<qint64, qint64> ranges[] = {{2000, 2000}, {2000, 1000}, {0, 0}};
    answerWith(deskPath("cut.mp3"));
    for (const auto &[startMs, endMs] : ranges) {
        m_warnings.clear();
        mark(startMs, endMs);
        m_saving->saveCut();
        EXPECT_EQ(m_warnings, QStringList{emptyRangeMessage}) << startMs << " " << endMs;
    }
    EXPECT_TRUE(m_requests.empty());
    EXPECT_TRUE(deskFiles().isEmpty());
}

// The marks were made on the file that was loaded; a save must not cut another one found at its
// path now. Each change keeps the marked range readable, so only the file's identity tells.
struct SourceChange
{
    const char *what;
    std::function<void(const QString &path, const QByteArray &loaded)> change;
};

class ChangedSource : public SavingTheCut, public testing::WithParamInterface<SourceChange>
{};

TEST_P(ChangedSource, IsToldBeforeAnyDialogAndNothingIsWritten)
{
    mark(1234, 2345);
    answerWith(deskPath("cut.mp3"));
    // onDisk is read after the change, so the last check shows that the save left the changed file
    // alone.
    GetParam().change(sourcePath(), m_source);
    const QByteArray onDisk = fileContents(sourcePath());

    m_saving->saveCut();

    EXPECT_EQ(m_warnings, QStringList{changedSourceMessage});
    EXPECT_TRUE(m_requests.empty());
    EXPECT_TRUE(deskFiles().isEmpty());
    EXPECT_EQ(fileContents(sourcePath()), onDisk);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedSource,
    testing::Values(SourceChange{"replaced by another file of the same size",
                                 [](const QString &path, const QByteArray &loaded) {
                                     // Reversed bytes keep the size, and the rename puts a new
                                     // file, with its own inode, at the path.
                                     QByteArray other = loaded;
                                     std::reverse(other.begin(), other.end());
                                     writeAll(path + ".new", other);
                                     ASSERT_EQ(::rename(QFile::encodeName(path + ".new").constData(),
                                                        QFile::encodeName(path).constData()),
                                               0);
                                 }},
                    SourceChange{"replaced by a copy of itself with the same time",
                                 [](const QString &path, const QByteArray &loaded) {
                                     // Same bytes, size and time to the nanosecond: only the inode differs,
                                     // since the copy is made while the loaded file still exists.
                                     const QByteArray name = QFile::encodeName(path);
                                     const QByteArray copyName = QFile::encodeName(path + ".copy");
                                     struct stat loadedInfo
                                     {};
                                     ASSERT_EQ(::stat(name.constData(), &loadedInfo), 0);
                                     writeAll(path + ".copy", loaded);
                                     // The copy gets the loaded file's access and modification
                                     // times before it replaces that file.
                                     const timespec times[2] = {loadedInfo.st_atim, loadedInfo.st_mtim};
                                     ASSERT_EQ(::utimensat(AT_FDCWD, copyName.constData(), times, 0), 0);
                                     ASSERT_EQ(::rename(copyName.constData(), name.constData()), 0);
                                 }},
                    SourceChange{"written over in place, same size",
                                 [](const QString &path, const QByteArray &) {
                                     QFile file(path);
                                     ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                                     // Seven bytes at offset 300 change in place, keeping the size
                                     // and the inode.
                                     ASSERT_TRUE(file.seek(300));
                                     ASSERT_EQ(file.write("changed"), 7);
                                     file.close();
                                     // setFileTime needs an open file, so the file is opened again
                                     // after the close to move its time 5 s ahead.
                                     ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                                     ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                                                  QFileDevice::FileModificationTime));
                                 }},
                    SourceChange{"rewritten in place with the same size and its time set back",
                                 [](const QString &path, const QByteArray &loaded) {
                                     const QByteArray name = QFile::encodeName(path);
                                     struct stat before
                                     {};
                                     ASSERT_EQ(::stat(name.constData(), &before), 0);
                                     // File times follow a coarse clock: wait until it has moved on
                                     // from the load, so the change is a change in time too.
                                     ASSERT_TRUE(waitFor([&] {
                                         // Each round rewrites a scratch file and reads its change
                                         // time, and the wait ends once that time differs from the
                                         // source's earlier one. The first utimensat fails while
                                         // the scratch file does not yet exist; writeAll then
                                         // creates it.
                                         struct stat now
                                         {};
                                         ::utimensat(AT_FDCWD, QFile::encodeName(path + ".clock").constData(),
                                                     nullptr, 0);
                                         writeAll(path + ".clock", "");
                                         return ::stat(QFile::encodeName(path + ".clock").constData(), &now) == 0
                                             && (now.st_ctim.tv_sec != before.st_ctim.tv_sec
                                                 || now.st_ctim.tv_nsec != before.st_ctim.tv_nsec);
                                     }));
                                     QFile::remove(path + ".clock");
                                     QByteArray other = loaded;
                                     // Reversing bytes 1000 to 1999 changes the content but not
                                     // the size.
                                     std::reverse(other.begin() + 1000, other.begin() + 2000);
                                     QFile file(path);
                                     ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                                     ASSERT_EQ(file.write(other), other.size());
                                     file.close();
                                     const timespec times[2] = {before.st_atim, before.st_mtim};
                                     // Access and modification times are set back. Setting them
                                     // moves the change time to the present, and that time cannot
                                     // be set back.
                                     ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
                                     struct stat after
                                     {};
                                     ASSERT_EQ(::stat(name.constData(), &after), 0);
                                     // Size, modification time and inode are as before, so only
                                     // the content and the change time show the difference.
                                     ASSERT_EQ(after.st_size, before.st_size);
                                     ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
                                     ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
                                     ASSERT_EQ(after.st_ino, before.st_ino);
                                 }},
                    SourceChange{"touched",
                                 [](const QString &path, const QByteArray &) {
                                     QFile file(path);
                                     ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                                     // An hour-old modification time, with the same content and
                                     // inode.
                                     ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                                                  QFileDevice::FileModificationTime));
                                 }},
                    SourceChange{"truncated, still past the range",
                                 [](const QString &path, const QByteArray &loaded) {
                                     // Its ID3v1 tag goes; every frame stays.
                                     ASSERT_TRUE(QFile::resize(path, loaded.size() - 128));
                                 }},
                    SourceChange{"grown",
                                 [](const QString &path, const QByteArray &) {
                                     QFile file(path);
                                     ASSERT_TRUE(file.open(QIODevice::Append));
                                     // Four bytes are appended, and the marked frames stay where
                                     // they were.
                                     ASSERT_EQ(file.write("more"), 4);
                                 }}),
    [](const testing::TestParamInfo<SourceChange> &param) {
        // Runs of anything but letters become "_", since parameter names may hold only letters,
        // digits and underscores: "truncated, still past the range" becomes
        // "truncated_still_past_the_range".
        QString name = QString::fromUtf8(param.param.what);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")), QStringLiteral("_"));
        return name.toStdString();
    });

TEST_F(SavingTheCut, AnUnchangedSourceSavesAgainAfterItWasRead)
{
    // Reading and saving elsewhere leave the loaded file as it was.
    mark(1234, 2345);
    answerWith(deskPath("first.mp3"));
    // Two saves in a row with no warning show that the identity check passes again on the same
    // unchanged file.
    m_saving->saveCut();
    answerWith(deskPath("second.mp3"));
    m_saving->saveCut();
    EXPECT_TRUE(m_warnings.isEmpty());
    EXPECT_EQ(fileContents(deskPath("second.mp3")), expectedCut());
}

TEST_F(SavingTheCut, TheSourceReplacedByItsOwnCutIsNoLongerTheLoadedFile)
{
    mark(1234, 2345);
    answerWith(sourcePath());
    const QByteArray expected = expectedCut();
    // The session still names this path as loaded, so after the save the file there is the cut,
    // not the loaded song.
    m_saving->saveCut();
    ASSERT_TRUE(m_warnings.isEmpty());
    const QByteArray firstCut = fileContents(sourcePath());
    ASSERT_EQ(firstCut, expected);

    mark(0, 500);
    // The second save meets a file whose size and content have changed and refuses it, leaving the
    // first cut in place.
    m_saving->saveCut();
    EXPECT_EQ(m_warnings, QStringList{changedSourceMessage});
    EXPECT_EQ(fileContents(sourcePath()), firstCut);
}

// A lone MP3 frame decodes to no sound, so a range of fewer than two frames is told like an empty
// range.
TEST_F(SavingTheCut, FewerThanTwoMarkedFramesAreToldAndNothingIsWritten)
{
    answerWith(deskPath("cut.mp3"));
    for (const qint64 frames : {0, 1}) {
        m_warnings.clear();
        mark(1234, 2345);
        // framesMarked is overwritten after mark(), so the count alone, not the times, makes the
        // range too short.
        m_state.framesMarked = frames;
        m_saving->saveCut();
        EXPECT_EQ(m_warnings, QStringList{silentRangeMessage}) << frames;
    }
    EXPECT_TRUE(m_requests.empty());
    EXPECT_TRUE(deskFiles().isEmpty());

    m_warnings.clear();
    // With 2 frames, the same marks save normally.
    m_state.framesMarked = 2;
    m_saving->saveCut();
    EXPECT_TRUE(m_warnings.isEmpty());
    EXPECT_EQ(fileContents(deskPath("cut.mp3")), expectedCut());
}

// The written cut is decoded again before it replaces anything; one that does not decode to the
// marked length is told like any failed save, leaves the old file as it was and is not announced.
TEST_F(SavingTheCut, ACutThatDoesNotDecodeToTheMarksIsToldAndNotSaved)
{
    const QByteArray old = "the ringtone made yesterday";
    writeAll(deskPath("ring.mp3"), old);
    mark(1234, 2345);
    answerWith(deskPath("ring.mp3"));
    std::vector<qint64> bytesChecked;
    // The check hook receives the written path and the assembled cut, and records the size of what
    // was written before judging it.
    m_saving->setWrittenCutCheck([&](const QString &writtenPath, const AssembledCut &cut) {
        bytesChecked.push_back(fileContents(writtenPath).size());
        // Marks that asked for a second more than the cut decodes to.
        AssembledCut longer = cut;
        // Adding one sample rate's worth of samples asks for a second more than was written, so
        // decodesAsAssembled must fail.
        longer.markedSamples += cut.sampleRate;
        return decodesAsAssembled(writtenPath, longer);
    });
    m_saving->saveCut();

    EXPECT_EQ(m_warnings, QStringList{badCutMessage});
    EXPECT_TRUE(m_notices.empty());
    EXPECT_EQ(fileContents(deskPath("ring.mp3")), old);
    // Only the old target remains; the rejected write leaves no other file behind.
    EXPECT_EQ(deskFiles(), QStringList{"ring.mp3"});
    EXPECT_EQ(bytesChecked, std::vector<qint64>{expectedCut().size()}) << "the check reads the written cut";
}

} // namespace

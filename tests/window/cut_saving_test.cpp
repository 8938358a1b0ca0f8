#include "support/file_contents.h"
#include "support/file_size_limit.h"
#include "support/qstring_printer.h"
#include "window/cut_saving.h"
#include "window/session.h"
#include "window/file_dialog_control.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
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

const QString emptyRangeMessage = QStringLiteral("未保存：结束位置不在起始位置之后。");
const QString unreadableSourceMessage = QStringLiteral("未保存：无法读取源文件中标记的片段。");
const QString unwritableTargetMessage = QStringLiteral("未保存：无法写入目标文件。");
const QString changedSourceMessage = QStringLiteral("未保存：源文件在载入后已被修改或替换。");
const QString silentRangeMessage = QStringLiteral("未保存：标记的片段太短，解码后没有声音。");

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A 1000-byte source in music/, a desktop folder named without its final "/", the save dialog
// answered by the test and warnings captured.
class SavingTheCut : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QDir(m_folder.path()).mkpath("music");
        QDir(m_folder.path()).mkpath("desk");
        m_source = QByteArray(1000, '\0');
        for (int index = 0; index < m_source.size(); ++index)
            m_source[index] = char(index * 13 % 256);
        writeAll(sourcePath(), m_source);

        m_session.setLoaded(QFile::encodeName(sourcePath()));
        m_saveButton = new QPushButton(&m_window);
        m_dialog = std::make_unique<FileDialogControl>(&m_window);
        m_dialog->setDialogFilter("MP3|*.mp3");
        m_dialog->setRunner([this](const FileDialogRequest &request) {
            m_requests.push_back(request);
            return m_answer ? m_answer(request) : std::optional<QString>();
        });
        m_saving = std::make_unique<CutSaving>(m_state, m_session, m_saveButton, *m_dialog, &m_window);
        m_saving->setDesktopLocationLookup([this] { return m_desktopFolder; });
        m_saving->setWarningSink([this](const QString &text) { m_warnings << text; });
    }

    QString sourcePath() const { return m_folder.filePath("music/song.mp3"); }
    QString deskPath(const QString &name) const { return m_folder.filePath("desk/" + name); }
    QStringList deskFiles() const { return QDir(m_folder.filePath("desk")).entryList(QDir::Files | QDir::Hidden); }
    // Writes a source and records it as loaded, as a load of it would.
    void loadSource(const QString &path, const QByteArray &bytes)
    {
        writeAll(path, bytes);
        m_session.setLoaded(QFile::encodeName(path));
    }
    void answerWith(const QString &path)
    {
        m_answer = [path](const FileDialogRequest &) { return std::optional<QString>(path); };
    }
    void mark(qint64 startOffset, qint64 endOffset)
    {
        m_state.cutStartOffset = startOffset;
        m_state.cutEndOffset = endOffset;
    }

    QTemporaryDir m_folder;
    QByteArray m_source;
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
};

TEST_F(SavingTheCut, OkSavesTheMarkedBytesUnderTheProposedName)
{
    mark(250, 500);
    m_answer = [](const FileDialogRequest &request) { return std::optional<QString>(request.initialName); };

    m_saveButton->click();

    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].dialogType, FileDialogType::Save);
    EXPECT_EQ(m_requests[0].initialName, deskPath("song_cut.mp3"));
    EXPECT_EQ(m_requests[0].nameFilters, QStringList{"MP3 (*.mp3)"});
    EXPECT_EQ(fileContents(deskPath("song_cut.mp3")), m_source.mid(249, 250));
    EXPECT_TRUE(m_warnings.isEmpty());
    EXPECT_TRUE(m_saveButton->isEnabled());
}

TEST_F(SavingTheCut, TheSameRangeCanBeSavedAgainUnderAnotherName)
{
    mark(250, 500);
    answerWith(deskPath("first.mp3"));
    m_saving->saveCut();
    answerWith(deskPath("second.mp3"));
    m_saving->saveCut();

    EXPECT_EQ(fileContents(deskPath("first.mp3")), m_source.mid(249, 250));
    EXPECT_EQ(fileContents(deskPath("second.mp3")), m_source.mid(249, 250));
    EXPECT_EQ(m_dialog->dialogFileName(), deskPath("second.mp3"));
    EXPECT_EQ(m_dialog->dialogType(), FileDialogType::Save);
}

struct RangeCase
{
    qint64 startOffset;
    qint64 endOffset;
    qsizetype beginIndex;
    qsizetype count;
};

class SavedRange : public SavingTheCut, public testing::WithParamInterface<RangeCase>
{};

TEST_P(SavedRange, HoldsWhatBytesMidOfTheWholeSourceGives)
{
    const RangeCase &c = GetParam();
    mark(c.startOffset, c.endOffset);
    answerWith(deskPath("cut.mp3"));
    m_saving->saveCut();
    EXPECT_EQ(fileContents(deskPath("cut.mp3")), m_source.mid(c.beginIndex, c.count));
    EXPECT_TRUE(m_warnings.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Offsets, SavedRange,
                         testing::Values(RangeCase{250, 500, 249, 250}, RangeCase{0, 100, 0, 100},
                                         RangeCase{-5, 10, 0, 15}, RangeCase{1, 1001, 0, 1000},
                                         RangeCase{1000, 1001, 999, 1}));

TEST_F(SavingTheCut, ProposedNameFollowsTheDesktopAndTheBaseName)
{
    struct NameCase
    {
        QString desktop;
        QString sourceName;
        QString proposed;
    };
    const QString desk = m_folder.filePath("desk");
    const NameCase cases[] = {
        {desk, "song.mp3", desk + "/song_cut.mp3"},
        {desk + "/", "my.song.mp3", desk + "/my.song_cut.mp3"},
        {desk, "晴天 live.mp3", desk + "/晴天 live_cut.mp3"},
        {desk, "song", desk + "/_cut.mp3"},
        {QString(), "song.mp3", QDir::homePath() + "/song_cut.mp3"}, // no desktop: home
    };
    mark(1, 11);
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
    mark(250, 500);
    m_saving->saveCut();

    EXPECT_EQ(m_requests.size(), 1u);
    EXPECT_TRUE(deskFiles().isEmpty());
    EXPECT_TRUE(m_warnings.isEmpty());
    EXPECT_EQ(m_dialog->dialogFileName(), deskPath("song_cut.mp3"));
}

TEST_F(SavingTheCut, ExistingTargetIsReplacedWhole)
{
    writeAll(deskPath("old.mp3"), QByteArray(5000, 'x'));
    mark(250, 500);
    answerWith(deskPath("old.mp3"));
    m_saving->saveCut();
    EXPECT_EQ(fileContents(deskPath("old.mp3")), m_source.mid(249, 250));
}

TEST_F(SavingTheCut, TheSourceItselfIsReplacedByItsCut)
{
    mark(250, 500);
    answerWith(sourcePath());
    m_saving->saveCut();
    EXPECT_EQ(fileContents(sourcePath()), m_source.mid(249, 250));
    EXPECT_TRUE(m_warnings.isEmpty());
}

TEST_F(SavingTheCut, TargetThatCannotBeWrittenIsToldOnceAndLeavesNoFile)
{
    writeAll(deskPath("plain"), "a file, not a folder");
    for (const QString &target :
         {deskPath("missing/cut.mp3"), deskPath("plain/cut.mp3"), QStringLiteral("/proc/quenvox_cut.mp3")}) {
        m_warnings.clear();
        mark(250, 500);
        answerWith(target);
        m_saving->saveCut();
        EXPECT_EQ(m_warnings, QStringList{unwritableTargetMessage}) << target.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    EXPECT_EQ(deskFiles(), QStringList{"plain"});
}

TEST_F(SavingTheCut, WriteErrorKeepsTheOldTargetAndIsToldOnce)
{
    // A cut larger than the file-size limit: the write fails part way.
    QByteArray bigSource(300 * 1024, '\0');
    for (qsizetype index = 0; index < bigSource.size(); ++index)
        bigSource[index] = char(index % 241);
    loadSource(sourcePath(), bigSource);
    const QByteArray old = "the ringtone made yesterday";
    writeAll(deskPath("ring.mp3"), old);
    mark(1, 200 * 1024);
    answerWith(deskPath("ring.mp3"));

    const int childResult = runUnderFileSizeLimit(64 * 1024, [&] {
        m_saving->saveCut();
        return m_warnings == QStringList{unwritableTargetMessage} ? 0 : 1;
    });

    EXPECT_EQ(childResult, 0) << "one message telling the write failed";
    EXPECT_EQ(fileContents(deskPath("ring.mp3")), old);
    EXPECT_EQ(deskFiles(), QStringList{"ring.mp3"});
}

TEST_F(SavingTheCut, SourceGoneSinceTheLoadIsToldBeforeAnyDialog)
{
    mark(250, 500);
    answerWith(deskPath("cut.mp3"));
    ASSERT_TRUE(QFile::remove(sourcePath()));

    m_saving->saveCut();

    EXPECT_EQ(m_warnings, QStringList{unreadableSourceMessage});
    EXPECT_TRUE(m_requests.empty());
    EXPECT_TRUE(deskFiles().isEmpty());
}

TEST_F(SavingTheCut, SourceNowShorterThanTheRangeIsToldBeforeAnyDialog)
{
    mark(250, 500);
    answerWith(deskPath("cut.mp3"));
    writeAll(sourcePath(), m_source.left(400));

    m_saving->saveCut();

    EXPECT_EQ(m_warnings, QStringList{unreadableSourceMessage});
    EXPECT_TRUE(m_requests.empty());
    EXPECT_TRUE(deskFiles().isEmpty());
}

TEST_F(SavingTheCut, EmptyRangeIsToldBeforeAnyDialog)
{
    const std::pair<qint64, qint64> ranges[] = {{500, 500}, {500, 250}, {0, 0}, {0, -4}};
    answerWith(deskPath("cut.mp3"));
    for (const auto &[startOffset, endOffset] : ranges) {
        m_warnings.clear();
        mark(startOffset, endOffset);
        m_saving->saveCut();
        EXPECT_EQ(m_warnings, QStringList{emptyRangeMessage}) << startOffset << " " << endOffset;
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
    mark(250, 500);
    answerWith(deskPath("cut.mp3"));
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
                                     const timespec times[2] = {loadedInfo.st_atim, loadedInfo.st_mtim};
                                     ASSERT_EQ(::utimensat(AT_FDCWD, copyName.constData(), times, 0), 0);
                                     ASSERT_EQ(::rename(copyName.constData(), name.constData()), 0);
                                 }},
                    SourceChange{"written over in place, same size",
                                 [](const QString &path, const QByteArray &) {
                                     QFile file(path);
                                     ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                                     ASSERT_TRUE(file.seek(300));
                                     ASSERT_EQ(file.write("changed"), 7);
                                     file.close();
                                     ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                                     ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                                                  QFileDevice::FileModificationTime));
                                 }},
                    SourceChange{"touched",
                                 [](const QString &path, const QByteArray &) {
                                     QFile file(path);
                                     ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                                     ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                                                  QFileDevice::FileModificationTime));
                                 }},
                    SourceChange{
                        "truncated, still past the range",
                        [](const QString &path, const QByteArray &) { ASSERT_TRUE(QFile::resize(path, 600)); }},
                    SourceChange{"grown",
                                 [](const QString &path, const QByteArray &) {
                                     QFile file(path);
                                     ASSERT_TRUE(file.open(QIODevice::Append));
                                     ASSERT_EQ(file.write("more"), 4);
                                 }}),
    [](const testing::TestParamInfo<SourceChange> &param) {
        QString name = QString::fromUtf8(param.param.what);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")), QStringLiteral("_"));
        return name.toStdString();
    });

TEST_F(SavingTheCut, AnUnchangedSourceSavesAgainAfterItWasRead)
{
    // Reading and saving elsewhere leave the loaded file as it was.
    mark(250, 500);
    answerWith(deskPath("first.mp3"));
    m_saving->saveCut();
    answerWith(deskPath("second.mp3"));
    m_saving->saveCut();
    EXPECT_TRUE(m_warnings.isEmpty());
    EXPECT_EQ(fileContents(deskPath("second.mp3")), m_source.mid(249, 250));
}

TEST_F(SavingTheCut, TheSourceReplacedByItsOwnCutIsNoLongerTheLoadedFile)
{
    mark(250, 500);
    answerWith(sourcePath());
    m_saving->saveCut();
    ASSERT_TRUE(m_warnings.isEmpty());
    const QByteArray firstCut = fileContents(sourcePath());
    ASSERT_EQ(firstCut, m_source.mid(249, 250));

    mark(1, 100);
    m_saving->saveCut();
    EXPECT_EQ(m_warnings, QStringList{changedSourceMessage});
    EXPECT_EQ(fileContents(sourcePath()), firstCut);
}

// A lone MP3 frame decodes to no sound, so a range of fewer than two frames is told like an empty
// range. Marks set by hand without a frame count (as above) are cut as bytes.
TEST_F(SavingTheCut, FewerThanTwoMarkedFramesAreToldAndNothingIsWritten)
{
    answerWith(deskPath("cut.mp3"));
    for (const qint64 frames : {0, 1}) {
        m_warnings.clear();
        mark(250, 500);
        m_state.framesMarked = frames;
        m_saving->saveCut();
        EXPECT_EQ(m_warnings, QStringList{silentRangeMessage}) << frames;
    }
    EXPECT_TRUE(m_requests.empty());
    EXPECT_TRUE(deskFiles().isEmpty());

    m_warnings.clear();
    m_state.framesMarked = 2;
    m_saving->saveCut();
    EXPECT_TRUE(m_warnings.isEmpty());
    EXPECT_EQ(fileContents(deskPath("cut.mp3")), m_source.mid(249, 250));
}

} // namespace

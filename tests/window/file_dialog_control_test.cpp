// Where the open and save dialogs start: in the user's folders, never in the current directory,
// which start-up makes the program's own folder.
#include "support/qstring_printer.h"
#include "window/file_dialog_control.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A fresh home for the standard folders, and a current directory elsewhere that no dialog may
// start in.
class DialogStartFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_programFolder.isValid());
        m_oldHome = qgetenv("HOME");
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        m_oldCurrent = QDir::currentPath();
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home("config").toUtf8());
        QDir(m_home.path()).mkpath("config");
        QDir::setCurrent(m_programFolder.path());
    }
    void TearDown() override
    {
        QDir::setCurrent(m_oldCurrent);
        qputenv("HOME", m_oldHome);
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }

    QString home(const QString &name = QString()) const { return m_home.path() + "/" + name; }

    // The request the control makes for a dialog of `type` whose file name was `name`.
    FileDialogRequest requestFor(FileDialogType type, const QString &name)
    {
        FileDialogControl control(nullptr);
        std::optional<FileDialogRequest> seen;
        control.setRunner([&](const FileDialogRequest &request) {
            seen = request;
            return std::optional<QString>();
        });
        control.setDialogType(type);
        control.setDialogFileName(name);
        control.setDialogFilter(QStringLiteral("MP3|*.mp3"));
        EXPECT_FALSE(control.runFileDialog());
        return seen.value_or(FileDialogRequest{});
    }

    // Runs Qt's own dialog for `type`, reads the folder it shows, and cancels it.
    QString folderShownByQtsDialog(FileDialogType type, const QString &name)
    {
        FileDialogControl control(nullptr);
        control.setDialogType(type);
        control.setDialogFileName(name);
        QString shown;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                shown = dialog->directory().absolutePath();
                dialog->reject();
            }
        });
        poll.start(20);
        QTimer::singleShot(20000, [] { // a dialog that never showed must not hang the suite
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        EXPECT_FALSE(control.runFileDialog());
        return shown;
    }

    QTemporaryDir m_home;
    QTemporaryDir m_programFolder;
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
    QString m_oldCurrent;
};

TEST_F(DialogStartFolder, RequestNamesTheUsersFolderOrHome)
{
    struct Case
    {
        const char *madeFolder; // nullptr: none
        FileDialogType type;
        QString name;
        QString expected;
    };
    const Case cases[] = {
        {nullptr, FileDialogType::Open, QString(), home()},
        {"Music", FileDialogType::Open, QString(), home("Music/")},
        {"Music", FileDialogType::Open, QStringLiteral("song.mp3"), home("Music/")},
        {"Music", FileDialogType::Open, home("old/song.mp3"), home("old/")}, // an earlier choice's folder
        {"Music", FileDialogType::Open, home("gone/song.mp3"), home()},      // unless it went away
        {nullptr, FileDialogType::Save, QStringLiteral("song_cut.mp3"), home()},
        {"Desktop", FileDialogType::Save, QStringLiteral("song_cut.mp3"), home("Desktop/")},
        {"Desktop", FileDialogType::Save, home("old/song_cut.mp3"), home("old/")},
    };
    QDir(m_home.path()).mkpath("old");
    for (const Case &c : cases) {
        for (const char *name : {"Music", "Desktop"})
            QDir(home(name)).removeRecursively();
        if (c.madeFolder) {
            ASSERT_TRUE(QDir(m_home.path()).mkpath(c.madeFolder));
        }
        const FileDialogRequest request = requestFor(c.type, c.name);
        EXPECT_EQ(request.initialFolder, c.expected) << int(c.type) << " " << c.name.toStdString();
        EXPECT_EQ(request.initialName, c.name);
    }
}

TEST_F(DialogStartFolder, FollowsTheUsersConfiguredMusicFolder)
{
    QFile userDirs(home("config/user-dirs.dirs"));
    ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
    userDirs.write("XDG_MUSIC_DIR=\"$HOME/音乐\"\n");
    userDirs.close();
    QDir(m_home.path()).mkpath("Music");

    EXPECT_EQ(requestFor(FileDialogType::Open, QString()).initialFolder, home()); // configured, absent
    QDir(m_home.path()).mkpath("音乐");
    EXPECT_EQ(requestFor(FileDialogType::Open, QString()).initialFolder, home("音乐/"));
}

TEST_F(DialogStartFolder, QtsDialogShowsTheRequestedFolder)
{
    EXPECT_EQ(folderShownByQtsDialog(FileDialogType::Open, QString()), m_home.path());
    QDir(m_home.path()).mkpath("Music");
    EXPECT_EQ(folderShownByQtsDialog(FileDialogType::Open, QString()), home("Music"));
    EXPECT_EQ(folderShownByQtsDialog(FileDialogType::Save, QStringLiteral("song_cut.mp3")), m_home.path());
    QDir(m_home.path()).mkpath("Desktop");
    EXPECT_EQ(folderShownByQtsDialog(FileDialogType::Save, home("Desktop/song_cut.mp3")), home("Desktop"));
}

// The folder of the file last chosen in an open dialog is kept in the user's config folder, so the
// next run's first open dialog starts there; once it has gone, Music or home as before.
TEST_F(DialogStartFolder, TheLastOpenFolderSurvivesARestart)
{
    ASSERT_TRUE(QDir(m_home.path()).mkpath("songs/歌"));
    ASSERT_TRUE(QDir(m_home.path()).mkpath("Music"));
    const auto choose = [](FileDialogType type, const QString &path) {
        FileDialogControl control(nullptr); // one run's
        control.setRunner([&](const FileDialogRequest &) { return std::optional<QString>(path); });
        control.setDialogType(type);
        EXPECT_TRUE(control.runFileDialog());
    };
    choose(FileDialogType::Open, home("songs/歌/first.mp3"));
    // A save's folder is not an open's.
    choose(FileDialogType::Save, home("Music/first_cut.mp3"));

    QFile settings(home("config/quenvox/quenvox.conf"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly)) << "nothing written to the config folder";
    EXPECT_TRUE(settings.readAll().contains("lastFolder")) << "the folder is not on disk";

    EXPECT_EQ(requestFor(FileDialogType::Open, QString()).initialFolder, home("songs/歌/"));
    // An earlier choice in the same run still wins over the remembered folder.
    EXPECT_EQ(requestFor(FileDialogType::Open, home("Music/other.mp3")).initialFolder, home("Music/"));

    QDir(home("songs")).removeRecursively();
    EXPECT_EQ(requestFor(FileDialogType::Open, QString()).initialFolder, home("Music/"));
    QDir(home("Music")).removeRecursively();
    EXPECT_EQ(requestFor(FileDialogType::Open, QString()).initialFolder, home());
}

} // namespace

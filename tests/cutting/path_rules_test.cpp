#include "cutting/base_name.h"
#include "cutting/desktop_folder.h"
#include "support/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct BaseNameCase
{
    const char *path;
    const char *expected;
};

class BaseNameOfPath : public testing::TestWithParam<BaseNameCase>
{};

TEST_P(BaseNameOfPath, TakesTheLastComponentUpToItsLastDot)
{
    const BaseNameCase &c = GetParam();
    EXPECT_EQ(baseNameOfPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected)) << c.path;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, BaseNameOfPath,
    testing::Values(BaseNameCase{"/music/song.mp3", "song"}, BaseNameCase{"/music/my.song.mp3", "my.song"},
                    BaseNameCase{"/music/song", ""}, BaseNameCase{"/music/.mp3", ""},
                    BaseNameCase{"/music/.hidden.mp3", ".hidden"},
                    BaseNameCase{"/音乐/周杰伦 - 晴天.mp3", "周杰伦 - 晴天"},
                    BaseNameCase{"/home/a/My Music/live at the hall.v2.final.mp3", "live at the hall.v2.final"},
                    BaseNameCase{"/music.d/song", ""}, BaseNameCase{"/music/song.", "song"},
                    BaseNameCase{"/music/song.mp3/", "song"}, BaseNameCase{"/music/song.mp3//", ""},
                    BaseNameCase{"song.mp3", "song"}, BaseNameCase{"/", ""}, BaseNameCase{"", ""}));

TEST(WithTrailingSeparator, AppendsOneOnlyWhenMissing)
{
    EXPECT_EQ(withTrailingSeparator("/home/a/Desktop"), "/home/a/Desktop/");
    EXPECT_EQ(withTrailingSeparator("/home/a/Desktop/"), "/home/a/Desktop/");
    EXPECT_EQ(withTrailingSeparator(""), "");
    EXPECT_EQ(withTrailingSeparator("/home/a/Desktop") + baseNameOfPath("/music/song.mp3") + "_cut.mp3",
              "/home/a/Desktop/song_cut.mp3");
}

// Points the standard folders at a fresh home for the life of the test.
class DesktopFolderPath : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_oldHome = qgetenv("HOME");
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toUtf8());
        QDir(m_home.path()).mkpath("config");
    }
    void TearDown() override
    {
        qputenv("HOME", m_oldHome);
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }

    QString home(const QString &name = QString()) const { return m_home.path() + "/" + name; }
    void configureDesktop(const char *userDirsLine)
    {
        QFile userDirs(home("config/user-dirs.dirs"));
        ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
        userDirs.write(userDirsLine);
    }

    QTemporaryDir m_home;
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
};

TEST_F(DesktopFolderPath, LookupGivesAnExistingFolderWithItsSeparatorOrElseHome)
{
    QDir(m_home.path()).mkpath("desk");
    struct Case
    {
        QString lookedUp;
        QString expected;
    };
    const Case cases[] = {
        {home("desk"), home("desk/")}, {home("desk/"), home("desk/")},
        {home("missing"), home()}, // named but absent: never a bare name in the current directory
        {QString(), home()},       // the lookup failed
        {home("desk/absent"), home()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(desktopFolderPath([&] { return c.lookedUp; }), c.expected) << c.lookedUp.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home("missing")));
}

TEST_F(DesktopFolderPath, IsTheUsersDesktopWhenItExistsElseHome)
{
    struct Case
    {
        const char *userDirsLine; // nullptr: no user-dirs.dirs
        const char *madeFolder;   // nullptr: none
        const char *madeFile;     // nullptr: none
        QString expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, home()},
        {nullptr, "Desktop", nullptr, home("Desktop/")},
        {nullptr, nullptr, "Desktop", home()}, // a file of that name is no folder
        {"XDG_DESKTOP_DIR=\"$HOME/桌面\"\n", "桌面", nullptr, home("桌面/")},
        {"XDG_DESKTOP_DIR=\"$HOME/桌面\"\n", "Desktop", nullptr, home()},
    };
    for (const Case &c : cases) {
        QFile::remove(home("config/user-dirs.dirs"));
        for (const char *name : {"Desktop", "桌面"}) {
            QDir(home(name)).removeRecursively();
            QFile::remove(home(name));
        }
        if (c.userDirsLine) {
            configureDesktop(c.userDirsLine);
        }
        if (c.madeFolder) {
            ASSERT_TRUE(QDir(m_home.path()).mkpath(c.madeFolder));
        }
        if (c.madeFile) {
            QFile file(home(c.madeFile));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(desktopFolderPath(), c.expected)
            << (c.userDirsLine ? c.userDirsLine : "no user-dirs.dirs") << (c.madeFolder ? c.madeFolder : "");
    }
    // Looking it up creates nothing.
    EXPECT_FALSE(QFileInfo::exists(home("桌面")));
}

} // namespace

/*
 * These tests check the pieces that build the proposed path of a cut: the base name of the source,
 * the desktop folder with one trailing separator, and a name shortened until the file system
 * accepts it. The DesktopFolderPath fixture points HOME and XDG_CONFIG_HOME at a temporary folder,
 * so each case controls user-dirs.dirs and which folders exist. TearDown puts both variables back.
 * fittingPath is checked against the real name limit of the temporary folder's file system, and a
 * file of the proposed name is actually created.
 */
#include "cutting/base_name.h"
#include "cutting/desktop_folder.h"
#include "cutting/fitting_name.h"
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

// Only a dot in the last component counts: "/music.d/song" has no dot in "song" and gives "". A
// single trailing slash is dropped, so "/music/song.mp3/" gives "song", while "//" leaves an empty
// last component.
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
    // An empty folder stays empty instead of becoming "/", which would point a name at the root.
    EXPECT_EQ(withTrailingSeparator(""), "");
    EXPECT_EQ(withTrailingSeparator("/home/a/Desktop") + baseNameOfPath("/music/song.mp3") + "_cut.mp3",
              "/home/a/Desktop/song_cut.mp3");
}

// Points the standard folders at a fresh home for the life of the test.
class DesktopFolderPath : public testing::Test
{
protected:
    // The old values are saved before they are overwritten, so TearDown can restore them. The
    // config folder is made here because configureDesktop writes into it.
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
    // The given line becomes the whole contents of user-dirs.dirs, replacing any earlier file.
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
    // When the lookup gives no existing folder, the result is home() with an empty name, which is
    // the home folder with its trailing "/".
    const Case cases[] = {
        {home("desk"), home("desk/")}, {home("desk/"), home("desk/")},
        {home("missing"), home()}, // named but absent: never a bare name in the current directory
        {QString(), home()},       // the lookup failed
        {home("desk/absent"), home()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(desktopFolderPath([&] { return c.lookedUp; }), c.expected) << c.lookedUp.toStdString();
    // The missing folder must not have been created by the lookup.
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
    // Before each case, the config file is deleted and both candidate names are removed, whether
    // they exist as a folder or as a file, so no case sees what an earlier one made.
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

// The proposed name of a cut fits the file system: a base name too long is cut at a character
// boundary, the suffix stays, and a file of that name can be made in the folder.
TEST(FittingPath, ShortensTheBaseNameOnACharacterBoundaryUntilTheFileSystemTakesIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString at = folder.path() + QLatin1Char('/');
    // The limit is in encoded bytes, not characters, and must exceed 20 so the 8-unit suffix and
    // some of the base name fit.
    const long limit = fileNameLimitBytes(at);
    ASSERT_GT(limit, 20);
    const QString suffix = QStringLiteral("_cut.mp3");
    // These are two UTF-16 units that make one character, so a cut between them would split it.
    const QString accented = QStringLiteral("e\u0301"); // e and a combining acute: one character
    struct Case
    {
        const char *what;
        QString baseName;
        bool shortened;
        int unitsPerCharacter; // UTF-16 units
    };
    // With ASCII one unit is one byte: "fits exactly" gives limit - 8 + 8 = limit bytes, and "one
    // byte over" must drop one 'a', so it keeps limit - 8.
    const Case cases[] = {
        {"short", QStringLiteral("song"), false, 1},
        {"fits exactly", QString(limit - suffix.size(), QLatin1Char('a')), false, 1},
        {"one byte over", QString(limit - suffix.size() + 1, QLatin1Char('a')), true, 1},
        {"the longest a file system names", QString(limit, QLatin1Char('b')), true, 1},
        {"Chinese, three bytes a letter", QString(100, QChar(0x94c3)), true, 1},
        {"letters outside the basic plane", QString::fromUcs4(std::u32string(80, U'\U0001F3B5').data(), 80), true, 2},
        {"accented letters", accented.repeated(100), true, 2},
    };
    for (const Case &c : cases) {
        const QString path = fittingPath(at, c.baseName, suffix);
        ASSERT_TRUE(path.startsWith(at)) << c.what;
        const QString name = path.mid(at.size());
        EXPECT_TRUE(name.endsWith(suffix)) << c.what;
        const QString kept = name.chopped(suffix.size());
        // The kept part must be a prefix of the base name, so shortening only drops characters
        // from the end.
        EXPECT_TRUE(c.baseName.startsWith(kept)) << c.what;
        EXPECT_LE(QFile::encodeName(name).size(), limit) << c.what;
        if (c.shortened) {
            // As long as it can be: one character more would not fit.
            EXPECT_LT(kept.size(), c.baseName.size()) << c.what;
            // This adds one whole character to the kept part. For "one byte over", that gives
            // limit - 7 'a's plus 8 suffix bytes, which is limit + 1 bytes and must not fit.
            const QString oneMore = c.baseName.left(kept.size() + c.unitsPerCharacter);
            EXPECT_GT(QFile::encodeName(oneMore + suffix).size(), limit) << c.what;
        } else {
            EXPECT_EQ(kept, c.baseName) << c.what;
        }
        // Nothing cut inside a character: whole characters only.
        EXPECT_EQ(kept.size() % c.unitsPerCharacter, 0) << c.what;
        // Creating the file shows the file system accepts the name. Removing it afterwards keeps
        // the folder empty for the next case.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << c.what << ": " << file.errorString().toStdString();
        file.close();
        file.remove();
    }
}

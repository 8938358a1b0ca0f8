// What the window shows of itself, and the question the save dialog asks: each would go unseen
// by the other suites if it broke.
#include "assets/application_icon.h"
#include "support/qstring_printer.h"
#include "support/rendered_text.h"
#include "surface/drawing_surface.h"
#include "timeline/timeline_ruler.h"
#include "window/file_dialog_control.h"
#include "window/main_window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Presses OK once the timer that decided it has returned: the question the dialog may then ask
// runs its own event loop, in which that timer must fire again.
void okLater(QFileDialog *dialog) { QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection); }

// Runs the dialog while a user looks at the screen every 20 ms and hands `answer` whatever modal
// window is up. A dialog still up after 20 s is rejected, so a misbehaving one fails the test
// instead of hanging it.
bool runAnswering(FileDialogControl &dialog, const std::function<void(QWidget *modal)> &answer)
{
    QTimer user;
    user.setInterval(20);
    const QDeadlineTimer patience(20000);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!patience.hasExpired())
            answer(modal);
        else if (auto *stuck = qobject_cast<QDialog *>(modal))
            stuck->reject();
    });
    user.start();
    return dialog.runFileDialog();
}

TEST(WindowFace, TheTitleIsWrittenOnTheSkin)
{
    TimelineRuler ruler;
    MainWindow window(ruler);
    window.onMainWindowCreated();

    DrawingSurface skin;
    paintBackground(skin);
    const QImage expected =
        withTextsWritten(skin.snapshot(), window.canvas().font(), {{{5, 5}, QStringLiteral("Quenvox")}});
    // The top left of the canvas, short of the close box and above the path box.
    const QRect titleArea(0, 0, 265, 45);
    EXPECT_EQ(window.canvas().image().copy(titleArea), expected.copy(titleArea));
}

TEST(WindowFace, TheWindowWearsTheApplicationIcon)
{
    TimelineRuler ruler;
    MainWindow window(ruler);
    const QIcon worn = window.windowIcon();
    ASSERT_FALSE(worn.isNull());
    const QIcon application(QString::fromLatin1(applicationIconPath));
    ASSERT_FALSE(application.isNull());
    for (const int side : {16, 32, 64})
        EXPECT_EQ(worn.pixmap(side, side).toImage(), application.pixmap(side, side).toImage()) << side;
}

// Drives Qt's own save dialog as a user would: choose an existing file, answer the question
// "replace it?" with No (the dialog stays), then again with Yes (the dialog takes the name).
TEST(SaveDialog, AsksBeforeReplacingAnExistingFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString existing = folder.filePath(QStringLiteral("ring.mp3"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("yesterday's ringtone"), 20);
    }
    QWidget owner;
    FileDialogControl dialog(&owner);
    dialog.setDialogType(FileDialogType::Save);
    dialog.setDialogFilter(QStringLiteral("MP3|*.mp3"));
    dialog.setDialogFileName(existing);

    QStringList questions;
    bool dialogStayedAfterNo = false;
    bool asksBeforeOverwriting = false;
    const auto answer = [&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            questions << box->text();
            const bool replace = questions.size() > 1;
            box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        } else if (auto *fileDialog = qobject_cast<QFileDialog *>(modal)) {
            if (questions.isEmpty()) {
                asksBeforeOverwriting = fileDialog->acceptMode() == QFileDialog::AcceptSave
                    && fileDialog->fileMode() == QFileDialog::AnyFile
                    && !fileDialog->testOption(QFileDialog::DontConfirmOverwrite);
            } else {
                dialogStayedAfterNo = true;
            }
            okLater(fileDialog); // with the proposed name, which exists
        }
    };
    const bool chosen = runAnswering(dialog, answer);

    EXPECT_TRUE(asksBeforeOverwriting);
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("ring.mp3"))) << questions[0].toStdString();
    EXPECT_TRUE(dialogStayedAfterNo);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(dialog.dialogFileName(), existing);
}

// A name that does not exist yet is taken without a question.
TEST(SaveDialog, TakesANewNameWithoutAQuestion)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QWidget owner;
    FileDialogControl dialog(&owner);
    dialog.setDialogType(FileDialogType::Save);
    dialog.setDialogFileName(folder.filePath(QStringLiteral("new_cut.mp3")));

    int questions = 0;
    const auto answer = [&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            ++questions;
            box->reject();
        } else if (auto *fileDialog = qobject_cast<QFileDialog *>(modal)) {
            okLater(fileDialog);
        }
    };
    EXPECT_TRUE(runAnswering(dialog, answer));
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(dialog.dialogFileName(), folder.filePath(QStringLiteral("new_cut.mp3")));
}

} // namespace

#include "timeline/timeline_ruler.h"
#include "window/main_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// The whole run; everything it made is gone when it returns.
int run(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quenvox"));
    QApplication::setDesktopFileName(QStringLiteral("quenvox"));

    // `quenvox FILE` (what "Open With" runs) opens FILE as if chosen in the open dialog. A
    // relative name is taken from the folder the program was started in, before it is left.
    const QString named = QCoreApplication::arguments().value(1);
    const QString fileToOpen = named.isEmpty() ? QString() : QFileInfo(named).absoluteFilePath();
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    // Made before the window and destroyed after it.
    const auto ruler = std::make_unique<TimelineRuler>();
    {
        MainWindow window(*ruler);
        window.onMainWindowCreated();
        if (!fileToOpen.isEmpty())
            window.openFileWhenShown(QFile::encodeName(fileToOpen));
        QApplication::exec();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) { return run(argc, argv); }

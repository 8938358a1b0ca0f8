// A drag source as small as a file manager's: a window that, when pressed, drags the file named
// on its command line, and ends the process a given number of milliseconds after its drag ended
// (the drop), without any clean-up, as a helper that quits at once would. (With no delay at all its
// drop message would not even leave the process.)
//
// Usage: drag_source FILE DELAY_MS
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class DragSource : public QWidget
{
public:
    DragSource(QUrl url, int quitDelayMs)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
        , m_url(std::move(url))
        , m_quitDelayMs(quitDelayMs)
    {
        setFixedSize(100, 100);
        move(100, 100);
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *drag = new QDrag(this);
        auto *carried = new QMimeData;
        carried->setUrls({m_url});
        drag->setMimeData(carried);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("drag ended: %s\n", action == Qt::CopyAction ? "copied" : "not taken");
        std::fflush(stdout);
        QTimer::singleShot(m_quitDelayMs, [] { std::_Exit(0); });
    }

private:
    QUrl m_url;
    int m_quitDelayMs;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: drag_source FILE DELAY_MS\n");
        return 2;
    }
    DragSource source(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])), std::atoi(argv[2]));
    source.show();
    return QApplication::exec();
}

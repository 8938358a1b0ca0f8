#include "window/main_window.h"

#include "assets/application_icon.h"
#include "assets/skin_drawing.h"
#include "layout/canvas_layout.h"
#include "surface/colour.h"
#include "surface/drawing_surface.h"
#include "timeline/timeline_ruler.h"
#include "window/canvas_widget.h"
#include "window/window_shape.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>

#include <sys/stat.h>

#include <array>

namespace {

// Asked for first; WenQuanYi Micro Hei is installed by set-up for the Chinese glyphs.
const QStringList canvasFontFaces{QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei")};

// The one local MP3 file a drag carries, the kind of file the open dialog offers, named in the file
// system's own bytes; empty otherwise.
QByteArray droppedMp3Path(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    // urls() returns a new list, parsed afresh from what the drag source sent: keep it while its
    // element is in use.
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1)
        return {};
    const QUrl &url = urls.constFirst();
    if (!url.isLocalFile())
        return {};
    // The URL's path percent-decoded to bytes: toLocalFile() would decode them into a QString,
    // which cannot keep a name that is not valid UTF-8.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    struct stat info
    {};
    if (!path.toLower().endsWith(".mp3") || ::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return path;
}

} // namespace

void paintBackground(DrawingSurface &canvas)
{
    const std::array<int, 3> blues{colour::fromRgb(51, 139, 185), colour::fromRgb(82, 175, 216),
                                   colour::fromRgb(165, 227, 247)};
    const int width = canvas.width();
    const int height = canvas.height();
    canvas.drawGradientRectangle(0, 0, width, height, DrawingSurface::GradientMode::DiagonalFromBottomLeft, blues);
    canvas.drawLine(0, 0, width, 0);
    canvas.drawLine(0, height - 2, width, height - 2);
    canvas.drawLine(0, 0, 0, height);
    canvas.drawLine(width - 2, 0, width - 2, height);
}

MainWindow::MainWindow(TimelineRuler &ruler, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_ruler(ruler)
    , m_canvas(new CanvasWidget(this))
    , m_pathBox(new QLineEdit(m_canvas))
    , m_startButton(makeButton(QStringLiteral("按钮_起始位置"), QStringLiteral("起始位置"), layout::startButton))
    , m_endButton(makeButton(QStringLiteral("按钮_结束位置"), QStringLiteral("结束位置"), layout::endButton))
    , m_saveButton(makeButton(QStringLiteral("按钮1"), QStringLiteral("保存"), layout::saveButton))
    , m_dialog(this)
    , m_playback({m_canvas->surface(), ruler, m_player, m_dialog, *m_pathBox, *m_startButton, m_clock, m_session})
    , m_transportButtons(m_canvas->surface())
    , m_pointerRouter({*this, m_canvas->surface(), m_transportButtons, m_playback, m_player})
    , m_cutMarking(m_cutState, m_player, ruler, m_canvas->surface(), {m_startButton, m_endButton, m_saveButton})
    , m_cutSaving(m_cutState, m_session, [this]() -> const FrameMap & { return m_player.frameMap(); }, m_saveButton,
                  m_dialog, this)
    , m_keyShortcuts({*this, m_player, m_playback, m_pointerRouter, *m_startButton, *m_endButton, *m_saveButton})
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QString());
    setWindowIcon(applicationIcon());
    setAcceptDrops(true);
    setFixedSize(layout::windowSize);
    m_canvas->setObjectName(QStringLiteral("画板1"));
    m_canvas->move(0, 0);
    m_clock.setObjectName(QStringLiteral("时钟1"));
    m_player.setObjectName(QStringLiteral("媒体播放1"));

    m_pathBox->setObjectName(QStringLiteral("编辑框1"));
    m_pathBox->setGeometry(layout::pathBox);
    m_pathBox->setReadOnly(true);
    m_pathBox->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    m_pathBox->setAcceptDrops(false);          // a file dropped on it goes to the window
    QFont pathFont;
    pathFont.setFamilies(canvasFontFaces);
    pathFont.setPixelSize(16);
    pathFont.setWeight(QFont::Normal);
    m_pathBox->setFont(pathFont);
    QPalette pathColours = m_pathBox->palette();
    pathColours.setColor(QPalette::Text, QColor(0, 136, 255));
    pathColours.setColor(QPalette::Base, Qt::white);
    m_pathBox->setPalette(pathColours);

    connect(m_canvas, &CanvasWidget::leftPressed, this, [this](int x, int y) { m_pointerRouter.leftPressed(x, y); });
    connect(m_canvas, &CanvasWidget::pointerMoved, this,
            [this](int x, int y, bool leftHeld) { m_pointerRouter.pointerMoved(x, y, leftHeld); });
    connect(m_canvas, &CanvasWidget::leftReleased, this, [this](int x, int y) { m_pointerRouter.leftReleased(x, y); });
    m_canvas->installEventFilter(this);
    connect(&m_clock, &QTimer::timeout, &m_playback, &PlaybackControl::timerTick);
    connect(&m_playback, &PlaybackControl::stopped, &m_cutMarking, &CutMarking::eraseMarks);
    connect(&m_playback, &PlaybackControl::fileClosed, &m_cutMarking, &CutMarking::forgetMarks);

    // Centred on the primary screen: (1920 − 310) / 2, (1080 − 354) / 2 is (805, 363).
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - layout::windowSize.width()) / 2,
             area.top() + (area.height() - layout::windowSize.height()) / 2);
    }
}

MainWindow::~MainWindow() = default;

QPushButton *MainWindow::makeButton(const QString &objectName, const QString &caption, const QRect &geometry)
{
    auto *button = new QPushButton(caption, m_canvas);
    button->setObjectName(objectName);
    button->setGeometry(geometry);
    button->setEnabled(false);
    return button;
}

DrawingSurface &MainWindow::canvas() { return m_canvas->surface(); }

void MainWindow::setRoundedRegion(int cornerSize) { setMask(roundedWindowRegion(size(), cornerSize)); }

void MainWindow::onMainWindowCreated()
{
    DrawingSurface &surface = canvas();
    setRoundedRegion(5);
    paintBackground(surface);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        surface.setDotsPerInch(int(std::lround(screen->logicalDotsPerInchY())));
    surface.setFont(canvasFontFaces, 10);
    surface.writeTextAt(layout::titleAt.x(), layout::titleAt.y(), QStringLiteral("Quenvox"));

    // From here on, clearing any rectangle restores the skin and the title as they are now. The
    // canvas is an image in memory, so its snapshot needs no window on the screen.
    surface.setBackgroundPicture(surface.snapshot());
    m_ruler.drawRuler(surface);
    const QRect close = layout::closeImage;
    drawCloseButton(surface, close.left(), close.top(), close.width(), close.height(), CloseLook::Normal);
    m_transportButtons.drawAllNormal();

    // Shown last, so that the window's first paint is already complete.
    show();
}

void MainWindow::openFile(const QByteArray &nativePath)
{
    m_dialog.setDialogFileName(QFile::decodeName(nativePath)); // as the dialog leaves it after a choice
    m_playback.loadFile(nativePath);
}

void MainWindow::openFileWhenShown(const QByteArray &nativePath) { m_fileToOpenWhenShown = nativePath; }

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // The drag's data is read from its source once, as it enters: at the drop the source may be
    // gone already (a helper that quits right after handing a file over).
    m_draggedMp3Path = droppedMp3Path(event->mimeData());
    if (!m_draggedMp3Path.isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_draggedMp3Path.isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dragLeaveEvent(QDragLeaveEvent *) { m_draggedMp3Path.clear(); }

void MainWindow::dropEvent(QDropEvent *event)
{
    const QByteArray path = std::exchange(m_draggedMp3Path, QByteArray());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Loaded after the drop has been answered, so the program the file came from is not kept
    // waiting while it loads.
    QMetaObject::invokeMethod(
        this, [this, path] { openFile(path); }, Qt::QueuedConnection);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_canvas)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Paint && !m_fileToOpenWhenShown.isEmpty()) {
        // Runs once this first paint is on the screen.
        QMetaObject::invokeMethod(
            this, [this, path = std::exchange(m_fileToOpenWhenShown, QByteArray())] { openFile(path); },
            Qt::QueuedConnection);
    } else if (event->type() == QEvent::ToolTip) {
        // The painted transport buttons are no widgets: their keys are told over their hit boxes.
        const auto *help = static_cast<QHelpEvent *>(event);
        const TransportButton button = transportButtonAt(help->pos().x(), help->pos().y());
        if (button == TransportButton::None) {
            QToolTip::hideText();
        } else {
            const QRect hitBox = layout::transportHitBox(int(button));
            QToolTip::showText(help->globalPos(), KeyShortcuts::toolTipFor(button), m_canvas, hitBox);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The start-up floor: a bare Qt window that shows the same kinds of things as the program's
// window, written as plainly as Qt allows. A frameless 310 x 354 window with rounded corners,
// centred on the screen; an RGB32 QImage canvas (gradient, lines, a ruler, text in the program's
// CJK font) that paintEvent only copies; a read-only QLineEdit and three disabled QPushButtons
// in the same font.
//
// Usage: bare_window
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QWidget>

namespace {

constexpr QSize windowSize(310, 354);
const QStringList fontFaces{QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei")};

QFont canvasFont(int pointSize)
{
    QFont font;
    font.setFamilies(fontFaces);
    font.setPointSize(pointSize);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

void paintCanvas(QImage &canvas)
{
    QPainter painter(&canvas);
    QLinearGradient gradient(0, 0, 0, canvas.height());
    gradient.setColorAt(0, QColor(51, 139, 185));
    gradient.setColorAt(0.5, QColor(82, 175, 216));
    gradient.setColorAt(1, QColor(165, 227, 247));
    painter.fillRect(canvas.rect(), gradient);
    painter.setPen(Qt::black);
    painter.drawRect(canvas.rect().adjusted(0, 0, -2, -2));

    painter.setFont(canvasFont(10));
    painter.drawText(5, 18, QStringLiteral("Quenvox"));
    const QStringList labels{QStringLiteral("播放载入"), QStringLiteral("暂停"), QStringLiteral("停止")};
    for (int button = 0; button < labels.size(); ++button) {
        const QRect face(16 + button * 96, 100, 86, 30);
        painter.fillRect(face, QColor(230, 240, 250));
        painter.drawRect(face);
        painter.drawText(face, Qt::AlignCenter, labels[button]);
    }
    // The ruler: a hundred steps three pixels apart.
    for (int step = 0; step <= 100; ++step)
        painter.drawLine(5 + 3 * step, 177, 5 + 3 * step, step % 10 ? 181 : 185);
    painter.drawText(200, 160, QStringLiteral("总时间：[00:00]"));
}

class Canvas : public QWidget
{
public:
    explicit Canvas(QWidget *parent)
        : QWidget(parent)
        , m_image(windowSize, QImage::Format_RGB32)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(windowSize);
        paintCanvas(m_image);
    }

protected:
    void paintEvent(QPaintEvent *event) override { QPainter(this).drawImage(event->rect(), m_image, event->rect()); }

private:
    QImage m_image;
};

QRegion roundedRegion(QSize size, int corner)
{
    QRegion region(0, corner, size.width(), size.height() - 2 * corner);
    for (int row = 0; row < corner; ++row) {
        const int inset = corner - row;
        region += QRect(inset, row, size.width() - 2 * inset, 1);
        region += QRect(inset, size.height() - 1 - row, size.width() - 2 * inset, 1);
    }
    return region;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(windowSize);
    window.setMask(roundedRegion(windowSize, 5));
    auto *canvas = new Canvas(&window);

    QFont boxFont;
    boxFont.setFamilies(fontFaces);
    boxFont.setPixelSize(16);
    auto *pathBox = new QLineEdit(canvas);
    pathBox->setGeometry(19, 48, 272, 25);
    pathBox->setReadOnly(true);
    pathBox->setFocusPolicy(Qt::ClickFocus);
    pathBox->setFont(boxFont);
    const QStringList captions{QStringLiteral("起始位置"), QStringLiteral("结束位置"), QStringLiteral("保存")};
    const int tops[] = {232, 280, 323};
    for (int button = 0; button < captions.size(); ++button) {
        auto *push = new QPushButton(captions[button], canvas);
        push->setGeometry(23, tops[button], 64, 24);
        push->setEnabled(false);
    }

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        window.move(area.left() + (area.width() - windowSize.width()) / 2,
                    area.top() + (area.height() - windowSize.height()) / 2);
    }
    window.show();
    return QApplication::exec();
}

#include "assets/application_icon.h"

#include <QImageReader>
#include <QPixmap>

QIcon applicationIcon()
{
    // Read by Qt's own PNG decoder, asked by name: left to detect the format, the reader would
    // first load every image plugin (SVG among them). QIcon(fileName) would also ask the icon
    // engine plugins for the file's type; a pixmap needs none.
    QImageReader reader(QString::fromLatin1(applicationIconPath), "PNG");
    reader.setAutoDetectImageFormat(false);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(reader.read()));
    return icon;
}

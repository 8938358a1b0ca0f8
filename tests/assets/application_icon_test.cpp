#include "assets/application_icon.h"

#include <QFile>
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Whether a library whose file name holds `part` is mapped into this process.
bool libraryLoaded(const QByteArray &part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(part);
}

TEST(ApplicationIcon, IsARasterCompiledInAndRenders)
{
    ASSERT_TRUE(QFile::exists(QString::fromLatin1(applicationIconPath)));
    const QIcon icon = applicationIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(applicationIconSize, applicationIconSize)});

    const QImage rendered = icon.pixmap(applicationIconSize, applicationIconSize).toImage();
    ASSERT_EQ(rendered.size(), QSize(64, 64));
    // Opaque in the middle, transparent outside the rounded corner, sky blue inside it.
    EXPECT_EQ(qAlpha(rendered.pixel(32, 32)), 255);
    EXPECT_EQ(qAlpha(rendered.pixel(0, 0)), 0);
    const QColor lowerLeft = rendered.pixelColor(8, 56);
    EXPECT_GT(lowerLeft.blue(), lowerLeft.red());
    EXPECT_GT(lowerLeft.blue(), 120);
}

TEST(ApplicationIcon, LoadsNoSvgModule)
{
    // Shown and drawn at the sizes a desktop asks for, it never brings in Qt's SVG support.
    const QIcon icon = applicationIcon();
    for (const int size : {16, 32, 48, 64, 128})
        EXPECT_FALSE(icon.pixmap(size, size).isNull()) << size;
    EXPECT_FALSE(libraryLoaded("libQt6Svg")) << "an SVG module was loaded";
    EXPECT_FALSE(libraryLoaded("svg")) << "an SVG plugin was loaded";
}

} // namespace

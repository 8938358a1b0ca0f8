// The test main of suites that draw text or make widgets: a QApplication, on the offscreen
// platform unless the suite asks for the X server.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

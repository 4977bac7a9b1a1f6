#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // The window tests run the real widgets on the offscreen platform: they need
    // no display, and test discovery runs this binary during the build.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

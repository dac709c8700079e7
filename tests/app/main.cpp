// The application layer's tests: its controller and the rules behind the dialogs, driven
// without a widget. A QGuiApplication is all they have (this program links no Qt Widgets),
// on the offscreen platform unless the environment names another.
#include <gtest/gtest.h>

#include <QGuiApplication>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

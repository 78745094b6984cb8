// Shared entry point of the test executables.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Where the built programs, a scratch folder and the sources are; a
    // caller may point them elsewhere.
    const std::pair<const char*, const char*> defaults[] = {
        {"QT_QPA_PLATFORM", "offscreen"},
        {"CORVANE_BIN_DIR", CORVANE_BIN_DIR},
        {"CORVANE_TEST_TMP", CORVANE_TEST_TMP},
        {"CORVANE_SOURCE_DIR", CORVANE_SOURCE_DIR},
    };
    for (const auto& [name, value] : defaults)
        if (qEnvironmentVariableIsEmpty(name)) qputenv(name, value);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#pragma once
// Helpers of the main window's widget tests: stand-in dialogs that note how
// they were opened, a file manager that notes what it was asked, and a
// catcher of message boxes.

#include "app/job_list.h"
#include "fixtures/box_catcher.h"
#include "platform/system_actions.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <functional>

namespace corvane::test {

// Closes itself as soon as it is shown modally, noting what the test needs.
class StandInDialog : public QDialog {
public:
    explicit StandInDialog(std::function<void()> onShow = {}) : onShow_(std::move(onShow)) { resize(300, 200); }
    int shown = 0;
    bool wasModal = false;
    QPoint shownAt;

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        ++shown;
        wasModal = isModal();
        shownAt = pos();
        if (onShow_) onShow_();
        QTimer::singleShot(0, this, &QDialog::reject);
    }

private:
    std::function<void()> onShow_;
};

// Named apart from the output tests' stand-in: both are linked into one test
// program, and two classes of one name there break the one-definition rule.
class WindowSystemActions : public SystemActions {
public:
    QStringList calls;  // "show:<path>" / "open:<path>"
    bool fileManagerSelects = true;
    bool folderOpens = true;
    bool ShowItemInFileManager(const QString& filePath) override {
        calls << QStringLiteral("show:") + filePath;
        return fileManagerSelects;
    }
    bool OpenFolder(const QString& folderPath) override {
        calls << QStringLiteral("open:") + folderPath;
        return folderOpens;
    }
    bool Reboot() override { return false; }
    bool PowerOff() override { return false; }
    QString LastError() const override { return {}; }
};

// A job record as the probe would leave it, without a file behind it.
inline TList_item PlainJob(const QString& path, int width = 320, int height = 240) {
    TList_item job;
    job.FileName = path;
    job.DisplayName = path;
    job.Width = width;
    job.Height = height;
    job.Duration = 2'000'000;
    return job;
}

}  // namespace corvane::test

#pragma once
// A stand-in for the desktop and the machine: records every request and
// answers as told. The real D-Bus implementation is never used by tests.
#include "platform/system_actions.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace corvane::test {

class FakeSystemActions : public SystemActions {
public:
    bool fileManagerAnswers = true;
    bool folderOpens = true;
    bool systemAgrees = true;
    // What a refused restart or shut-down says.
    QString systemError = QStringLiteral("not authorised");
    QStringList calls;  // "ShowItems <path>", "OpenFolder <path>", "Reboot", "PowerOff"

    bool ShowItemInFileManager(const QString& filePath) override {
        calls << QStringLiteral("ShowItems ") + filePath;
        return Answer(fileManagerAnswers, "no file manager");
    }
    bool OpenFolder(const QString& folderPath) override {
        calls << QStringLiteral("OpenFolder ") + folderPath;
        return Answer(folderOpens, "nothing opens folders");
    }
    bool Reboot() override {
        calls << QStringLiteral("Reboot");
        return Answer(systemAgrees, systemError);
    }
    bool PowerOff() override {
        calls << QStringLiteral("PowerOff");
        return Answer(systemAgrees, systemError);
    }
    QString LastError() const override { return error_; }

    // The asynchronous forms answer at once, or with answerLater only when
    // the test calls AnswerPending (as a slow desktop or a password prompt
    // would).
    bool answerLater = false;
    void ShowItemInFileManagerAsync(const QString& filePath, Answer answer) override {
        Later(ShowItemInFileManager(filePath), std::move(answer));
    }
    void OpenFolderAsync(const QString& folderPath, Answer answer) override {
        Later(OpenFolder(folderPath), std::move(answer));
    }
    void RebootAsync(Answer answer) override { Later(Reboot(), std::move(answer)); }
    void PowerOffAsync(Answer answer) override { Later(PowerOff(), std::move(answer)); }
    int PendingCount() const { return static_cast<int>(pending_.size()); }
    void AnswerPending() {
        while (!pending_.empty()) {
            auto next = std::move(pending_.front());
            pending_.erase(pending_.begin());
            next();
        }
    }

private:
    void Later(bool ok, Answer answer) {
        auto reply = [ok, error = error_, answer = std::move(answer)] { answer(ok, error); };
        if (answerLater) pending_.push_back(std::move(reply));
        else reply();
    }
    std::vector<std::function<void()>> pending_;
    bool Answer(bool ok, const QString& why) {
        error_ = ok ? QString() : why;
        return ok;
    }
    QString error_;
};

}  // namespace corvane::test

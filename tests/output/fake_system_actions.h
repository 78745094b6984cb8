#pragma once
// A stand-in for the desktop and the machine: records every request and
// answers as told. The real D-Bus implementation is never used by tests.
#include "platform/system_actions.h"

#include <QStringList>

namespace corvane::test {

class FakeSystemActions : public SystemActions {
public:
    bool fileManagerAnswers = true;
    bool folderOpens = true;
    bool systemAgrees = true;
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
        return Answer(systemAgrees, "not authorised");
    }
    bool PowerOff() override {
        calls << QStringLiteral("PowerOff");
        return Answer(systemAgrees, "not authorised");
    }
    QString LastError() const override { return error_; }

private:
    bool Answer(bool ok, const char* why) {
        error_ = ok ? QString() : QLatin1String(why);
        return ok;
    }
    QString error_;
};

}  // namespace corvane::test

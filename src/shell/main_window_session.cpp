// The design between starts: the session written after each change and at
// exit and put back at the next start, File > Recent Watermarks, and the
// question before File > Close drops a design no file keeps.
#include "app/recent_designs.h"
#include "shell/main_window.h"
#include "widgets/message_boxes.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <mutex>
#include <utility>

namespace corvane {

namespace {

// How long a burst of edits may run before the session is written: long
// enough that typing into a field is one write, short enough that a crash
// loses little.
constexpr int kSessionSaveDelayMs = 400;

}  // namespace

SessionStore& TForm1::Session() {
    if (!session_ || sessionFolder_ != shell_.DataFolder) {
        session_ = std::make_unique<SessionStore>(shell_.DataFolder);
        sessionFolder_ = shell_.DataFolder;
    }
    return *session_;
}

void TForm1::ConnectSession() {
    sessionTimer_.setSingleShot(true);
    sessionTimer_.setInterval(kSessionSaveDelayMs);
    connect(&sessionTimer_, &QTimer::timeout, this, [this] { SaveSession(); });
    connect(recentDesignsMenu, &QMenu::aboutToShow, this, [this] { ShowRecentDesigns(); });
}

void TForm1::RestoreSession() {
    const SessionRestore restored = Session().Restore(design_);
    const auto say = [this](const QString& line) {
        std::fprintf(stderr, "corvane: %s\n", qPrintable(line));
        FFLogger1Log(line);
    };
    switch (restored.Result) {
    case SessionRestore::Outcome::None:
        return;
    case SessionRestore::Outcome::Damaged:
        say(QStringLiteral("the design of the last session could not be read, so Corvane starts with an empty "
                           "design: ") +
            restored.Problems.join(QStringLiteral("; ")));
        return;
    case SessionRestore::Outcome::Restored:
        for (const QString& problem : restored.Problems)
            say(QStringLiteral("the design of the last session was restored without a picture: ") + problem);
        break;
    }
    // Kept in a file of the user's when the last one opened or saved still
    // holds the same design.
    const QStringList recent = RecentDesigns();
    if (!recent.isEmpty()) savedMark_.MarkIfFileHolds(design_, recent.constFirst());
}

void TForm1::SaveSession() {
    sessionTimer_.stop();
    QString error;
    if (Session().Save(design_, &error)) return;
    const QString line = QStringLiteral("the design could not be kept for the next start: ") + error;
    std::fprintf(stderr, "corvane: %s\n", qPrintable(line));
    FFLogger1Log(line);
}

void TForm1::ScheduleSessionSave() { sessionTimer_.start(); }

void TForm1::DesignChanged() { SaveSession(); }

void TForm1::RememberDesignFile(const QString& path) {
    savedMark_.Mark(design_);
    StoreRecentDesigns([&path](const QStringList& list) { return WithRecentDesign(list, path); });
}

QStringList TForm1::RecentDesigns() const {
    // Without a data folder there is no settings file to read.
    return shell_.DataFolder.isEmpty() ? QStringList() : ReadRecentDesigns(shell_.Setup());
}

void TForm1::StoreRecentDesigns(const std::function<QStringList(const QStringList&)>& change) {
    if (shell_.DataFolder.isEmpty()) return;
    const IniSettings setup = shell_.Setup();
    try {
        WriteRecentDesigns(setup, change(ReadRecentDesigns(setup)));
    } catch (const SettingsWriteError& e) {
        // A convenience list: the design itself was opened or saved.
        std::fprintf(stderr, "corvane: the list of recent watermarks was not updated: %s\n", e.what());
    }
}

bool TForm1::ConfirmDropDesign() {
    if (!DesignUnsaved()) return true;
    switch (AskSaveFirst(this, QStringLiteral("The watermark was changed since it was last saved to a file.\n"
                                              "Save the watermark first?"))) {
    case SaveAnswer::Save:
        return SaveWatermarkAsClick();
    case SaveAnswer::Discard: {
        Design empty;
        {
            std::lock_guard lock(design_.Mutex);
            std::swap(design_.LayerList, empty.LayerList);
            design_.EffectSettings = EffectValues{};
            design_.CurrentLayer = -1;
        }
        empty.Clear();  // the old layers, released outside the lock
        SaveSession();
        return true;
    }
    case SaveAnswer::Cancel:
        break;
    }
    return false;
}

void TForm1::ShowRecentDesigns() {
    recentDesignsMenu->clear();
    const QStringList recent = RecentDesigns();
    for (int i = 0; i < recent.size(); ++i) {
        const QString path = recent[i];
        QAction* item = recentDesignsMenu->addAction(RecentDesignCaption(i, path));
        item->setObjectName(QStringLiteral("recentDesign%1").arg(i + 1));
        item->setToolTip(QDir::toNativeSeparators(path));
        item->setStatusTip(item->toolTip());
        connect(item, &QAction::triggered, this, [this, path] { OpenRecentDesign(path); });
    }
    if (recent.isEmpty()) {
        QAction* none = recentDesignsMenu->addAction(QStringLiteral("No recent watermarks"));
        none->setObjectName(QStringLiteral("recentDesignsEmpty"));
        none->setEnabled(false);
    }
}

void TForm1::OpenRecentDesign(const QString& path) {
    if (QFileInfo(path).isFile()) {
        OpenDesignFile(path);
        return;
    }
    StoreRecentDesigns([&path](const QStringList& list) { return WithoutRecentDesign(list, path); });
    ShowTips(this, QStringLiteral("The watermark file is not there any more, so it was taken off the list of recent "
                                  "watermarks:\n") +
                       QDir::toNativeSeparators(path));
}

}  // namespace corvane

#include "app/session_store.h"

#include "layers/design_file.h"
#include "platform/output_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace corvane {

SessionStore::SessionStore(const QString& dataFolder)
    : path_(dataFolder.isEmpty() ? QString() : dataFolder + QLatin1String(kSessionFileName)) {}

SessionRestore SessionStore::Restore(Design& design) {
    SessionRestore out;
    lastWritten_.clear();
    // lstat, so that a dangling link counts as something that is there and
    // wrong rather than as no session at all.
    if (path_.isEmpty() || !NameTaken(path_)) return out;
    QString error;
    QStringList warnings;
    if (LoadDesignFile(path_, design, &error, &warnings)) {
        out.Result = SessionRestore::Outcome::Restored;
        out.Problems = warnings;
        // A picture that could not be read is not in the design any more as
        // it is in the file: the next save must write.
        if (warnings.isEmpty()) lastWritten_ = DesignFingerprint(design);
        return out;
    }
    out.Result = SessionRestore::Outcome::Damaged;
    out.Problems << error;
    const QString aside = QFileInfo(path_).absolutePath() + QLatin1Char('/') + QLatin1String(kDamagedSessionFileName);
    // rename() replaces an older damaged copy in one step.
    if (std::rename(QFile::encodeName(path_).constData(), QFile::encodeName(aside).constData()) == 0)
        out.Problems << QStringLiteral("the file was moved to ") + aside;
    else
        out.Problems << QStringLiteral("it could not be moved aside (%1); the next save replaces it")
                            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    return out;
}

bool SessionStore::Save(const Design& design, QString* error) {
    if (path_.isEmpty()) return true;
    const QByteArray fingerprint = DesignFingerprint(design);
    if (fingerprint == lastWritten_) return true;
    if (!SaveDesignFile(path_, design, error)) return false;
    lastWritten_ = fingerprint;
    return true;
}

QByteArray DesignFingerprint(const Design& design) {
    std::lock_guard lock(design.Mutex);
    // Picture paths as they are, so that the same picture compares equal
    // whichever file the design was read from.
    return DesignToJson(design, QString());
}

bool DesignIsBlank(const Design& design) {
    std::lock_guard lock(design.Mutex);
    return design.LayerList.empty() && !design.EffectSettings.AnySet();
}

bool SavedDesignMark::MarkIfFileHolds(const Design& design, const QString& path) {
    if (path.isEmpty()) return false;
    Design inFile;
    QStringList warnings;
    if (!LoadDesignFile(path, inFile, nullptr, &warnings) || !warnings.isEmpty()) return false;
    const QByteArray held = DesignFingerprint(inFile);
    if (held != DesignFingerprint(design)) return false;
    saved_ = held;
    return true;
}

bool SavedDesignMark::Unsaved(const Design& design) const {
    return !DesignIsBlank(design) && DesignFingerprint(design) != saved_;
}

}  // namespace corvane

#pragma once
// The design on screen, kept between starts: a design file in the data
// folder, rewritten in one step after each change the user makes and on
// exit, and read back at the next start. A damaged file never stops a
// start: it is moved aside and the program starts with an empty design.
//
// Also here: whether the design on screen is kept in a file of the user's,
// so that a command that drops it can ask first.
//
// Threads: main thread. The design's mutex is taken here; callers must not
// hold it.

#include "layers/design.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace corvane {

inline constexpr char kSessionFileName[] = "Session.json";
// Where a session file that could not be read is moved, so that the next
// save does not overwrite what may still be rescued by hand.
inline constexpr char kDamagedSessionFileName[] = "Session.damaged.json";

struct SessionRestore {
    enum class Outcome {
        None,      // no saved session: the design is left as it is
        Restored,  // the saved design is on screen now
        Damaged,   // the file could not be read; the design is left as it is
    };
    Outcome Result = Outcome::None;
    // Damaged: what was wrong and where the file went. Restored: what did
    // not stop the restore (a picture file that is gone), one line each.
    QStringList Problems;
};

class SessionStore {
public:
    // Keeps the session in dataFolder (ending with a separator). An empty
    // data folder keeps nothing: Save succeeds without writing and Restore
    // finds nothing.
    explicit SessionStore(const QString& dataFolder);

    QString FilePath() const { return path_; }

    // Replaces `design` with the saved one. A design that names a picture
    // which cannot be read any more is still taken (its other layers are
    // the user's work), with the picture named in Problems.
    SessionRestore Restore(Design& design);

    // Writes the design unless it is what the file already holds (as far as
    // this store knows). False with the reason in *error when the write
    // failed; the previous session file is then left as it was.
    bool Save(const Design& design, QString* error);

private:
    QString path_;
    QByteArray lastWritten_;  // fingerprint of what the file holds, empty when unknown
};

// The design as comparable bytes: equal for two designs that hold the same
// layers, keys and effect values.
QByteArray DesignFingerprint(const Design& design);

// Whether the design holds nothing at all: no layer and no effect.
bool DesignIsBlank(const Design& design);

// Whether the design on screen is the one last opened from or saved to a
// file of the user's, or holds nothing worth keeping.
class SavedDesignMark {
public:
    // The design now matches a file (it was just opened or saved).
    void Mark(const Design& design) { saved_ = DesignFingerprint(design); }
    // Marks the design when the file at `path` holds the same design (a
    // restored session that the user had saved); false when it does not or
    // cannot be read.
    bool MarkIfFileHolds(const Design& design, const QString& path);
    // True when dropping the design would lose work: it holds something and
    // differs from the last file it matched.
    bool Unsaved(const Design& design) const;

private:
    QByteArray saved_;
};

}  // namespace corvane

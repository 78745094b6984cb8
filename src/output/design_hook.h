#pragma once
// The conversion's frame hook for a watermark design: every frame gets the
// visible layers and then the effects. Without effects only the part the
// layers cover is turned into 32-bit pixels and back.
//
// Threads: call on the main thread while no run is going. The hook runs on
// the encoder's task thread and takes design.Mutex for each frame.

#include "layers/design.h"
#include "layers/text_fields.h"
#include "media/ff_encoder.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace corvane {

struct TList_item;

// Sets (or, when the design changes nothing, clears) the encoder's video
// hook for `design`, which must outlive the run. Returns whether frames need
// the hook (a visible layer or an effect), as the option builder wants it.
// Text fields take design.Fields (nothing known by default: they stay as
// typed) unless a task has its own hook from SetDesignTaskHook.
bool SetDesignHook(FFEncoder& encoder, Design& design);

// Gives task `task` (already added) a hook of its own that draws `design`
// with `fields`: each job, and each recipient's copy, shows its own values.
// Call after SetDesignHook answered true. False when the encoder refused
// (no such task, or a run is going).
bool SetDesignTaskHook(FFEncoder& encoder, int task, Design& design, FieldValues fields);

// The tasks as BatchRun::BuildTasks builds them, one per job and recipient
// (one per job without recipients): task k gets its own hook with the values
// of job j = JobOfTask(k) as job number j + 1, run start `runStart`, its
// output's frame rate and RecipientOfTask(k). Nothing when SetDesignHook
// answered false (`hookNeeded`). False when a task refused.
bool SetJobFieldHooks(FFEncoder& encoder, Design& design, const std::vector<TList_item>& jobs,
                      const QDateTime& runStart, bool hookNeeded, const QStringList& recipients = {});

// The values of one conversion task: the source's name and extension, the
// job's number in the list (from 1), the run's start, the output frame rate
// (OutputFrameRate) and the recipient. Without a recipient list `recipient`
// is empty and {recipient} writes nothing.
FieldValues JobFieldValues(const QString& sourceFile, int jobNumber, const QDateTime& runStart,
                           double outputFrameRate, const QString& recipient = {});

// Frames per second of the output: the -r (or -target) of the built output
// options, else the source's probed rate ("29.97"), else 25, as the encoder
// decides it.
double OutputFrameRate(const QString& outputOptions, const QString& sourceFrameRate);

}  // namespace corvane

/*
 * Installs the encoder's per-frame video hooks that draw a design. There is either one shared hook
 * or, per task, a hook carrying that task's field values. HookPlan reads, under the design's
 * mutex, whether any effect is set and whether frames need a hook at all. The setters then capture
 * the design by reference and copy the effects function and field values into two callbacks: one
 * composes the frame, the other reports the covered region. SetJobFieldHooks walks the tasks and
 * gives each one a hook with its own job, recipient and output frame rate.
 */
#include "output/design_hook.h"

#include "app/job_list.h"
#include "effects/effects.h"
#include "layers/compose.h"
#include "media/option_parser.h"
#include "output/option_builder.h"
#include "output/recipients.h"

#include <mutex>

namespace corvane {

namespace {

// Both answers are read under one lock of design.Mutex, so they describe the same state of the
// design.
bool HookPlan(Design& design, bool* withEffects) {
    std::lock_guard<std::mutex> lock(design.Mutex);
    *withEffects = design.EffectSettings.AnySet();
    return design.NeedsFrameHook();
}

}  // namespace

bool SetDesignHook(FFEncoder& encoder, Design& design) {
    bool withEffects = false;
    if (!HookPlan(design, &withEffects)) {
        // An empty hook clears any earlier one, so a design that changes nothing leaves the frames
        // untouched.
        encoder.SetVideoInputHook({});
        return false;
    }
    // The effects function is built once and copied into the frame callback; without effects an
    // empty one is passed and CoveredRegion is told so.
    const EffectsFunction effects = withEffects ? ConversionEffects() : EffectsFunction{};
    encoder.SetVideoInputHook(
        [&design, effects](QImage& frame, std::int64_t ptsUs) { ComposeFrame(design, frame, ptsUs, effects); },
        [&design, withEffects](const QSize& size, std::int64_t ptsUs) {
            return CoveredRegion(design, size, ptsUs, withEffects);
        });
    return true;
}

bool SetDesignTaskHook(FFEncoder& encoder, int task, Design& design, FieldValues fields) {
    bool withEffects = false;
    // The need answer is ignored here; only withEffects is used.
    HookPlan(design, &withEffects);
    const EffectsFunction effects = withEffects ? ConversionEffects() : EffectsFunction{};
    return encoder.SetTaskVideoHook(
        task,
        [&design, effects, fields](QImage& frame, std::int64_t ptsUs) {
            ComposeFrame(design, frame, ptsUs, effects, fields);
        },
        [&design, withEffects, fields](const QSize& size, std::int64_t ptsUs) {
            return CoveredRegion(design, size, ptsUs, withEffects, fields);
        });
}

bool SetJobFieldHooks(FFEncoder& encoder, Design& design, const std::vector<TList_item>& jobs,
                      const QDateTime& runStart, bool hookNeeded, const QStringList& recipients) {
    if (!hookNeeded) return true;
    bool ok = true;
    // Each task index maps back to its job through JobOfTask.
    const int tasks = static_cast<int>(jobs.size()) * CopiesPerJob(recipients);
    for (int task = 0; task < tasks; ++task) {
        const int job = JobOfTask(task, recipients);
        const SourceFacts facts = SourceFactsOf(jobs[static_cast<std::size_t>(job)]);
        const double rate = OutputFrameRate(encoder.OutputOptions(task).Options, facts.SourceFrameRate);
        // Keeping ok after && still installs the hooks of later tasks when an earlier one is
        // refused.
        ok = SetDesignTaskHook(encoder, task, design,
                               JobFieldValues(facts.SourceFile, job + 1, runStart, rate,
                                              RecipientOfTask(task, recipients))) &&
             ok;
    }
    return ok;
}

FieldValues JobFieldValues(const QString& sourceFile, int jobNumber, const QDateTime& runStart,
                           double outputFrameRate, const QString& recipient) {
    FieldValues values;
    SetSourceFields(values, sourceFile);
    values.Index = jobNumber;
    values.RunStart = runStart;
    values.FrameRate = outputFrameRate;
    values.Recipient = recipient;
    return values;
}

double OutputFrameRate(const QString& outputOptions, const QString& sourceFrameRate) {
    OutputSettings settings;
    // The -r rate counts only when parsing returns nothing and both parts are positive, e.g.
    // 30000/1001 gives about 29.97.
    if (ParseOutputOptions(outputOptions, &settings).isEmpty() && settings.frameRate && settings.frameRate->num > 0 &&
        settings.frameRate->den > 0)
        return static_cast<double>(settings.frameRate->num) / settings.frameRate->den;
    bool ok = false;
    const double source = sourceFrameRate.toDouble(&ok);
    // An unparsable, zero or negative source rate falls back to 25.
    return ok && source > 0 ? source : 25.0;
}

}  // namespace corvane

#pragma once
// The video effects applied to every frame after the layers: the eleven
// values of EffectValues (layers/design.h) in their fixed order — mirror,
// flip, brightness, contrast, saturation, mosaic, blur, sharpen, emboss,
// noise — with the old-film overlay before them and its desaturation after.
//
// An EffectProcessor holds what the effects share between frames: the
// scratch lines, the old-film clip and the random generator. The program
// uses one for the whole process (SharedEffects()), so the scratches and the
// clip run on across the preview, the effect dialog and the videos of a run.
//
// Threads: every member may be called from any thread. Applying is
// serialised: one frame at a time goes through a processor; a caller that
// must not wait (the player) uses TryApplyEffects and shows its frame
// without effects while another is being processed. Callers may hold
// Design::Mutex; the processor takes no lock but its own.

#include "effects/effect_random.h"
#include "effects/old_line.h"
#include "layers/compose.h"
#include "layers/design.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace corvane {

class OldFilmClip;

class EffectProcessor {
public:
    // `clipPath`: the old-film clip, opened on the first frame with Old Film
    // on (an empty path: no clip, Old Film then leaves out the film grain).
    explicit EffectProcessor(uint64_t seed = EffectRandom::ClockSeed(), QString clipPath = {});
    ~EffectProcessor();
    EffectProcessor(const EffectProcessor&) = delete;
    EffectProcessor& operator=(const EffectProcessor&) = delete;

    // Applies `settings` to `Bitmap` in place (Format_RGB32 or ARGB32; any
    // other format is converted to RGB32 first). With every value 0 the
    // bitmap is left exactly as it is. Waits while another thread applies.
    void ApplyEffects(QImage& Bitmap, const EffectValues& settings);

    // The same without changing `Bitmap`: the processed copy (the effect
    // dialog's right-hand preview).
    QImage PreviewEffects(const QImage& Bitmap, const EffectValues& settings);

    // ApplyEffects unless another thread is applying right now; returns
    // whether it applied.
    bool TryApplyEffects(QImage& Bitmap, const EffectValues& settings);

    // True while a frame is being processed.
    bool EffectBusy() const { return busy_.load(std::memory_order_acquire); }

    // Replaces the scratch lines by `count` new random ones for frames
    // `frameWidth` wide (the effect dialog does this when Old Film changes).
    // Otherwise a frame with Old Film n and another number of lines gets n
    // new lines first.
    void RebuildScratchLines(int count, int frameWidth);
    std::vector<TOLDLine> ScratchLines() const;

    // Whether the clip is open: it opens on the first Old Film frame; false
    // before that, after a failed open and for a clip that breaks.
    bool OldFilmClipOpen() const;
    // Opens the clip now; false when it cannot be opened (the effect dialog
    // tells the user). Old Film then goes without the film grain.
    bool OpenOldFilmClip();
    // Back to the clip's first frame (the effect dialog, when shown).
    void RewindOldFilmClip();

private:
    void Run(QImage& bitmap, const EffectValues& settings);

    mutable std::mutex mutex_;
    std::atomic<bool> busy_{false};
    EffectRandom random_;
    std::vector<TOLDLine> scratchLines_;
    QString clipPath_;
    std::unique_ptr<OldFilmClip> clip_;
    bool clipTried_ = false;
};

// The processor of the program, with the clip from DefaultOldFilmClipPath().
EffectProcessor& SharedEffects();

// SharedEffects().ApplyEffects.
void ApplyEffects(QImage& Bitmap, const EffectValues& settings);

// The frame hooks' effect routines over SharedEffects(): the conversion's
// waits its turn, the player's skips a frame while the effects are busy.
EffectsFunction ConversionEffects();
EffectsFunction PlayerEffects();

// The whole of ApplyEffects on one frame, without the shared state: the
// old-film overlay (when settings.OldFilm is not 0, with `lines`, `clip`
// and `random`), then every effect whose value is not 0, in order. The
// bitmap is Format_RGB32 or ARGB32.
void ProcessFrame(QImage& bitmap, const EffectValues& settings, std::vector<TOLDLine>& lines, OldFilmClip* clip,
                  EffectRandom& random);

}  // namespace corvane

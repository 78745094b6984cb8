/*
 * Runs the per-frame effect chain and keeps the state the chain shares between frames behind one
 * mutex. ApplyEffects and TryApplyEffects both end in Run. Run converts the bitmap to a 32-bit
 * format, matches the scratch lines to the Old Film value, opens the clip once, and hands
 * everything to ProcessFrame. The busy_ flag stays raised for the length of Run, so callers can
 * see a frame in progress without taking the lock. SharedEffects builds the one process-wide
 * processor on first use, and the two hook factories differ only in whether they wait for the
 * lock.
 */
#include "effects/effects.h"

#include "effects/effect_ops.h"
#include "effects/old_film.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace corvane {

// Mixes the clock's tick count with the address of a static variable shifted up 16 bits, so the
// seed also varies with where the program lies in memory.
uint64_t EffectRandom::ClockSeed() {
    static int anchor = 0;
    const auto now = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    return now ^ (reinterpret_cast<uintptr_t>(&anchor) << 16);
}

void ProcessFrame(QImage& bitmap, const EffectValues& e, std::vector<TOLDLine>& lines, OldFilmClip* clip,
                  EffectRandom& random) {
    // The overlay runs first so mirror, flip and the later effects act on the scratched frame too;
    // its desaturation comes last, after noise.
    if (e.OldFilm != 0) ApplyOldFilmOverlay(bitmap, lines, clip, random);
    if (e.Mirror != 0) ApplyMirror(bitmap);
    if (e.Flip != 0) ApplyFlip(bitmap);
    if (e.Brightness != 0) ApplyBrightness(bitmap, e.Brightness);
    if (e.Contrast != 0) ApplyContrast(bitmap, e.Contrast);
    // The setting is shifted by 255 before it reaches ApplySaturation, so a setting of -100 passes
    // 155.
    if (e.Saturation != 0) ApplySaturation(bitmap, e.Saturation + 255);
    if (e.Mosaic != 0) ApplyMosaic(bitmap, e.Mosaic);
    if (e.Blur != 0) ApplyBlur(bitmap, e.Blur);
    if (e.Sharpen != 0) ApplySharpen(bitmap, e.Sharpen);
    if (e.Emboss != 0) ApplyEmboss(bitmap);
    if (e.Noise != 0) ApplyNoise(bitmap, e.Noise, random);
    // Old Film also desaturates in step with its value: 4 passes 255 - 100 = 155, and any value of
    // 11 or more is held at 0 by std::max.
    if (e.OldFilm != 0) ApplySaturation(bitmap, std::max(0, 255 - 25 * e.OldFilm));
}

EffectProcessor::EffectProcessor(uint64_t seed, QString clipPath) : random_(seed), clipPath_(std::move(clipPath)) {}

EffectProcessor::~EffectProcessor() = default;

void EffectProcessor::Run(QImage& bitmap, const EffectValues& settings) {
    // Busy raises busy_ for the whole of Run and lowers it in its destructor, so EffectBusy turns
    // false again even if an effect throws.
    struct Busy {
        std::atomic<bool>& flag;
        explicit Busy(std::atomic<bool>& f) : flag(f) { flag.store(true, std::memory_order_release); }
        ~Busy() { flag.store(false, std::memory_order_release); }
    } busy(busy_);
    // Other formats are replaced by an RGB32 copy assigned to the caller's QImage, so the caller
    // ends up holding the converted, processed frame.
    if (bitmap.format() != QImage::Format_RGB32 && bitmap.format() != QImage::Format_ARGB32)
        bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    if (settings.OldFilm != 0) {
        // The lines are rebuilt only when their count differs from the Old Film value, so
        // scratches keep drifting across frames while the value stays the same; a negative value
        // counts as 0 lines.
        if (scratchLines_.size() != static_cast<size_t>(std::max(settings.OldFilm, 0))) {
            scratchLines_.clear();
            for (int i = 0; i < settings.OldFilm; ++i) scratchLines_.push_back(TOLDLine::Random(random_, bitmap.width()));
        }
        // clipTried_ is set before opening, so a clip that fails to open is not retried on every
        // frame; only OpenOldFilmClip tries again.
        if (!clipTried_) {
            clipTried_ = true;
            clip_ = std::make_unique<OldFilmClip>();
            // A failed open drops the object, leaving clip_ null so ProcessFrame gets nullptr and
            // skips the grain.
            if (clipPath_.isEmpty() || !clip_->Open(clipPath_)) clip_.reset();
        }
    }
    ProcessFrame(bitmap, settings, scratchLines_, clip_.get(), random_);
}

void EffectProcessor::ApplyEffects(QImage& Bitmap, const EffectValues& settings) {
    // Null bitmaps and settings for which AnySet is false return before the lock, and the bitmap
    // stays untouched.
    if (Bitmap.isNull() || !settings.AnySet()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Run(Bitmap, settings);
}

QImage EffectProcessor::PreviewEffects(const QImage& Bitmap, const EffectValues& settings) {
    // The preview goes through the same shared state as real frames, so each preview advances the
    // scratch lines, the generator and the clip.
    QImage copy = Bitmap.copy();
    ApplyEffects(copy, settings);
    return copy;
}

bool EffectProcessor::TryApplyEffects(QImage& Bitmap, const EffectValues& settings) {
    if (Bitmap.isNull() || !settings.AnySet()) return true;
    // try_to_lock returns at once when another thread holds the processor; false tells the caller
    // that the frame was left unprocessed.
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    Run(Bitmap, settings);
    return true;
}

// Runs under the lock, so the lines never change in the middle of a frame.
void EffectProcessor::RebuildScratchLines(int count, int frameWidth) {
    std::lock_guard<std::mutex> lock(mutex_);
    scratchLines_.clear();
    for (int i = 0; i < count; ++i) scratchLines_.push_back(TOLDLine::Random(random_, frameWidth));
}

std::vector<TOLDLine> EffectProcessor::ScratchLines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return scratchLines_;
}

bool EffectProcessor::OldFilmClipOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // clip_ is null before the first Old Film frame and after a failed open.
    return clip_ && clip_->IsOpen();
}

bool EffectProcessor::OpenOldFilmClip() {
    std::lock_guard<std::mutex> lock(mutex_);
    clipTried_ = true;
    // Always replaces the current clip, even an open one, and marks it tried so Run does not open
    // it again.
    clip_ = std::make_unique<OldFilmClip>();
    if (clipPath_.isEmpty() || !clip_->Open(clipPath_)) clip_.reset();
    return clip_ != nullptr;
}

void EffectProcessor::RewindOldFilmClip() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (clip_) clip_->Rewind();
}

EffectProcessor& SharedEffects() {
    // A function-local static: built on the first call with a clock seed, then shared by every
    // later caller.
    static EffectProcessor processor(EffectRandom::ClockSeed(), DefaultOldFilmClipPath());
    return processor;
}

void ApplyEffects(QImage& Bitmap, const EffectValues& settings) { SharedEffects().ApplyEffects(Bitmap, settings); }

EffectsFunction ConversionEffects() {
    return [](QImage& frame, const EffectValues& settings) { SharedEffects().ApplyEffects(frame, settings); };
}

EffectsFunction PlayerEffects() {
    // The result of TryApplyEffects is dropped, so a frame that arrives while another is being
    // processed passes on as it came.
    return [](QImage& frame, const EffectValues& settings) { SharedEffects().TryApplyEffects(frame, settings); };
}

}  // namespace corvane

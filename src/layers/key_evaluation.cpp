/*
 * Brings a layer's State to a time from its keys. Locate places the time among the keys. Each
 * EvaluateKeys then leaves State alone (no keys), reports the layer absent (before the first key),
 * copies the last key's animated fields (from the last key on), or blends between the two keys
 * around the time. Interpolate gives the straight-line value. StepFrom rounds the step before
 * subtracting it, and is used for opacities and the sign angle. Only the fields each overload
 * writes change; the rest keep State's settings.
 */
#include "layers/key_evaluation.h"

#include "layers/numeric.h"

#include <algorithm>

namespace corvane {

namespace {

// Where `time` falls among the keys.
struct Segment {
    // kStatic, with all other members zero, is what an empty key list returns.
    enum Where { kStatic, kBefore, kAfterLast, kBetween } where = kStatic;
    size_t index = 0;  // kBetween: keys[index] <= time < keys[index + 1]
    Real length = 0;   // keys[index + 1].KeyTime - keys[index].KeyTime
    Real elapsed = 0;  // time - keys[index].KeyTime
};

template <class Record>
Segment Locate(const KeyList<Record>& keys, int64_t time) {
    Segment s;
    if (keys.empty()) return s;
    // A time equal to the last key counts as after the last. A segment is therefore found only
    // when time is strictly before the last key, so keys[index + 1] always exists.
    if (time >= keys.back()->KeyTime) {
        s.where = Segment::kAfterLast;
        return s;
    }
    if (time < keys.front()->KeyTime) {
        s.where = Segment::kBefore;
        return s;
    }
    // The first key later than `time`; the one before it starts the segment,
    // so of several keys at one time the last in the list governs.
    const auto later = std::upper_bound(keys.begin(), keys.end(), time,
                                        [](int64_t t, const std::unique_ptr<Record>& k) { return t < k->KeyTime; });
    s.where = Segment::kBetween;
    // later is never begin(), because time is at least the first key's time, so the -1 cannot
    // underflow.
    s.index = static_cast<size_t>(later - keys.begin()) - 1;
    const Record& a = *keys[s.index];
    const Record& b = *keys[s.index + 1];
    s.length = static_cast<Real>(b.KeyTime) - static_cast<Real>(a.KeyTime);
    s.elapsed = static_cast<Real>(time) - static_cast<Real>(a.KeyTime);
    return s;
}

// a - (a - b) / d * e
Real Interpolate(Real a, Real b, const Segment& s) { return a - (a - b) / s.length * s.elapsed; }

// a - round((a - b) / d * e): opacities, and the shape angle.
int64_t StepFrom(Real a, Real b, const Segment& s) {
    // 255 to 0 over 1000 microseconds at 500 elapsed: the step 127.5 rounds to the even 128,
    // giving 127.
    return static_cast<int64_t>(a) - RoundEven((a - b) / s.length * s.elapsed);
}

int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

bool EvaluateKeys(TMyTEXT_LAYER& state, const KeyList<TMyTEXT_LAYER>& keys, int64_t time) {
    const Segment s = Locate(keys, time);
    switch (s.where) {
        case Segment::kStatic: return true;
        case Segment::kBefore: return false;
        case Segment::kAfterLast: {
            const TMyTEXT_LAYER& last = *keys.back();
            state.Opacity = last.Opacity;
            state.Angle = last.Angle;
            state.BaseAngle = last.BaseAngle;
            state.PosX = last.PosX;
            state.PosY = last.PosY;
            return true;
        }
        case Segment::kBetween: break;
    }
    const TMyTEXT_LAYER& a = *keys[s.index];
    const TMyTEXT_LAYER& b = *keys[s.index + 1];
    // The text opacity is one byte.
    state.Opacity = static_cast<uint8_t>(StepFrom(a.Opacity, b.Opacity, s));
    state.PosX = static_cast<double>(Interpolate(a.PosX, b.PosX, s));
    state.PosY = static_cast<double>(Interpolate(a.PosY, b.PosY, s));
    // The angle is interpolated in extended precision and rounded once, ties to even.
    state.Angle = RoundEven(Interpolate(static_cast<Real>(a.Angle), static_cast<Real>(b.Angle), s));
    return true;
}

bool EvaluateKeys(TMyImage_LAYER& state, const KeyList<TMyImage_LAYER>& keys, int64_t time) {
    const Segment s = Locate(keys, time);
    switch (s.where) {
        case Segment::kStatic: return true;
        case Segment::kBefore: return false;
        case Segment::kAfterLast: {
            const TMyImage_LAYER& last = *keys.back();
            state.Opacity = last.Opacity;
            state.Angle = last.Angle;
            state.BaseAngle = last.BaseAngle;
            state.PosX = last.PosX;
            state.PosY = last.PosY;
            state.ScaleW = last.ScaleW;
            state.ScaleH = last.ScaleH;
            return true;
        }
        case Segment::kBetween: break;
    }
    const TMyImage_LAYER& a = *keys[s.index];
    const TMyImage_LAYER& b = *keys[s.index + 1];
    state.Opacity = Clamp32(StepFrom(a.Opacity, b.Opacity, s));
    state.PosX = static_cast<double>(Interpolate(a.PosX, b.PosX, s));
    state.PosY = static_cast<double>(Interpolate(a.PosY, b.PosY, s));
    state.Angle = RoundEven(Interpolate(static_cast<Real>(a.Angle), static_cast<Real>(b.Angle), s));
    // Halfway from ScaleW 100 to 200 gives 150.
    state.ScaleW = RoundEven32(Interpolate(a.ScaleW, b.ScaleW, s));
    state.ScaleH = RoundEven32(Interpolate(a.ScaleH, b.ScaleH, s));
    return true;
}

bool EvaluateKeys(TMySign_LAYER& state, const KeyList<TMySign_LAYER>& keys, int64_t time) {
    const Segment s = Locate(keys, time);
    switch (s.where) {
        case Segment::kStatic: return true;
        case Segment::kBefore: return false;
        case Segment::kAfterLast: {
            const TMySign_LAYER& last = *keys.back();
            state.Opacity = last.Opacity;
            state.Angle = last.Angle;
            state.BaseAngle = last.BaseAngle;
            state.PosX = last.PosX;
            state.PosY = last.PosY;
            // Only as many points as both the State and the last key hold are copied.
            const size_t n = std::min(state.Points.size(), last.Points.size());
            std::copy_n(last.Points.begin(), n, state.Points.begin());
            return true;
        }
        case Segment::kBetween: break;
    }
    const TMySign_LAYER& a = *keys[s.index];
    const TMySign_LAYER& b = *keys[s.index + 1];
    state.Opacity = Clamp32(StepFrom(a.Opacity, b.Opacity, s));
    // The sign angle is stepped with StepFrom, while the text and image overloads round a
    // straight-line value.
    state.Angle = StepFrom(static_cast<Real>(a.Angle), static_cast<Real>(b.Angle), s);
    const size_t n = std::min({state.Points.size(), a.Points.size(), b.Points.size()});
    for (size_t j = 0; j < n; ++j) {
        // Worked in pixels, stored back in 16.16.
        const Real ax = static_cast<Real>(a.Points[j].X) / kFixedOne;
        const Real ay = static_cast<Real>(a.Points[j].Y) / kFixedOne;
        const Real bx = static_cast<Real>(b.Points[j].X) / kFixedOne;
        const Real by = static_cast<Real>(b.Points[j].Y) / kFixedOne;
        // RoundEven32 saturates a value outside the int32 range instead of wrapping.
        state.Points[j].X = RoundEven32(Interpolate(ax, bx, s) * kFixedOne);
        state.Points[j].Y = RoundEven32(Interpolate(ay, by, s) * kFixedOne);
    }
    return true;
}

}  // namespace corvane

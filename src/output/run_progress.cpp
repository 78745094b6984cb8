/*
 * Computes the figures and texts a conversion run shows: gauge and percentage values, the
 * shortened clip line, the warnings, and RunClock's elapsed and remaining time. Everything but
 * RunClock is a pure function. RunClock keeps its state in its fields, is advanced by Tick once a
 * second with the total gauge, and is set back by Reset before a new run.
 */
#include "output/run_progress.h"

#include <algorithm>

#include "app/clock.h"

#include <cmath>

namespace corvane {

namespace {
// Nearest integer, ties to even (the default rounding mode).
std::int64_t RoundEven(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }
}  // namespace

// 100 / n is divided in integers first: with n = 3 each job adds 33, so i = 2 gives 66.
int BuildingGaugeValue(int i, int n) { return n < 1 ? 0 : i * (100 / n); }

std::optional<int> ClipPercent(std::int64_t positionUs, std::int64_t totalUs) {
    if (totalUs <= 0) return std::nullopt;
    // 2.68 s of 6 s gives 44.67, which rounds to 45; a position past the total is capped at 100.
    const double p = std::nearbyint(static_cast<double>(positionUs) / static_cast<double>(totalUs) * 100.0);
    if (p < 0) return std::nullopt;
    return p > 100 ? 100 : static_cast<int>(p);
}

int TotalPercent(int k, int n, int clipPercent) {
    if (n < 1) return 0;
    // k = 1, n = 4 and clip 50 give 25 + 12.5 = 37.5, which rounds to the even 38.
    const std::int64_t t = RoundEven(100.0 / n * k + static_cast<double>(clipPercent) / n);
    return t > 100 ? 100 : static_cast<int>(t);
}

int DurationTotalPercent(const std::vector<std::int64_t>& doneUs, const std::vector<std::int64_t>& lengthUs) {
    const std::size_t n = std::min(doneUs.size(), lengthUs.size());
    double known = 0;
    int knownCount = 0;
    for (std::size_t k = 0; k < n; ++k)
        if (lengthUs[k] > 0) {
            known += static_cast<double>(lengthUs[k]);
            ++knownCount;
        }
    // Unknown lengths count as the mean of the known ones: lengths {10 s, unknown} with done {5 s,
    // INT64_MAX} give a total of 20 s and a done of 5 + 10 s, so 75.
    const double stand_in = knownCount > 0 ? known / knownCount : 1e6;
    double done = 0, total = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double length = lengthUs[k] > 0 ? static_cast<double>(lengthUs[k]) : stand_in;
        total += length;
        // Clamping keeps each task's share at most its length, so a done of INT64_MAX marks the
        // task finished.
        done += std::clamp(static_cast<double>(doneUs[k]), 0.0, length);
    }
    if (total <= 0) return 0;
    const std::int64_t t = RoundEven(done / total * 100.0);
    return t > 100 ? 100 : static_cast<int>(t);
}

QString ShortenClipText(const QString& path) {
    constexpr qsizetype kLimit = 64;
    const QChar sep = QLatin1Char('/');
    const QChar dot = QLatin1Char('.');
    QString s = path;
    while (s.size() >= kLimit) {
        // The levels hidden so far merge into the one about to be hidden.
        const qsizetype merged = s.indexOf(QStringLiteral("/.."), 3);
        if (merged >= 0) s.remove(merged, 3);
        // The separator before the file name (or before the hidden part),
        // and the nearest one before it that starts a folder name still
        // shown.
        qsizetype last = s.size() - 1;
        while (last >= 0 && !(s[last] == sep && (last == 0 || s[last - 1] != dot))) --last;
        // With no usable separator the folders cannot shrink further, and the cut below takes
        // over.
        if (last < 0) break;
        qsizetype first = last - 1;
        while (first >= 0 && !(s[first] == sep && (first + 1 >= s.size() || s[first + 1] != dot))) --first;
        if (first < 0) break;
        // The folder name between first and last becomes "..": a long "/a/b/c/f.mp4" becomes
        // "/a/b/../f.mp4", and the next pass merges it into "/a/../f.mp4".
        s = s.left(first + 1) + QStringLiteral("..") + s.mid(last);
    }
    if (s.size() >= kLimit) s = s.left(kLimit - 1) + QStringLiteral("..");
    return s;
}

QString ClipLine(int k, int n, const QString& outputFile) {
    return QStringLiteral("Current Clip [%1/%2]: ").arg(k + 1).arg(n) + ShortenClipText(outputFile);
}

QString InitialClipLine(int n) { return QStringLiteral("Current Clip [1/%1]: ").arg(n); }

QString FailedFileText(const QString& outputFile) {
    const QLatin1String marker("_Title");
    const qsizetype at = outputFile.lastIndexOf(marker);
    // "clip_Title3.mp4" gives "3.mp4".
    return at < 0 ? outputFile : outputFile.mid(at + marker.size());
}

QString FailedFileWarning(const QString& outputFile) {
    return FailedFileText(outputFile) + QStringLiteral(" can not be convert, click 'Ok' button continue.");
}

QString IncompleteSourceWarning(const QString& sourceFile, std::int64_t endedUs, std::int64_t expectedUs) {
    const auto clock = [](std::int64_t us) {
        if (us < 0) us = 0;
        // Adding 500 rounds to the nearest millisecond: 2,680,400 µs gives 2680 ms, shown as
        // 00:00:02.680.
        const std::int64_t ms = (us + 500) / 1000;
        return QStringLiteral("%1:%2:%3.%4")
            .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
            .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    };
    return QStringLiteral("The source '%1' ended early, at %2 of the %3 it states; the output holds what was there.")
        .arg(sourceFile, clock(endedUs), clock(expectedUs));
}

// Assigning a default RunClock puts every field back to its initializer, including EstimatedAt =
// -1, so the next tick estimates afresh.
void RunClock::Reset() { *this = RunClock{}; }

void RunClock::Tick(int gaugeMax, int gaugeValue) {
    ElapsedTime += 1000000;
    Label16 = FormatClock(ElapsedTime);
    // A full or overfull gauge shows 00:00:00 through Finish.
    if (gaugeMax - gaugeValue <= 0) {
        Finish();
        return;
    }
    if (gaugeValue <= 0) {
        Label19 = QLatin1String(kUnknownClock);
        return;
    }
    // The gauge has not moved since the last estimate, so the estimate counts down a second
    // instead of growing with the elapsed time.
    if (gaugeValue == EstimatedAt) {
        RemainingTime = std::max<std::int64_t>(0, RemainingTime - 1000000);
        Label19 = FormatClock(RemainingTime);
        return;
    }
    // With a gauge max of 100, a value of 25 and 10 s elapsed, the estimate is 75 / 25 * 10 s = 30
    // s; if the next tick still sees 25, it shows 29 s.
    const std::int64_t estimate =
        RoundEven(static_cast<double>(gaugeMax - gaugeValue) / gaugeValue * static_cast<double>(ElapsedTime));
    if (estimate < 0) {
        Label19 = QLatin1String(kUnknownClock);
        return;
    }
    EstimatedAt = gaugeValue;
    RemainingTime = estimate;
    Label19 = FormatClock(RemainingTime);
}

void RunClock::Finish() {
    RemainingTime = 0;
    Label19 = FormatClock(0);
}

}  // namespace corvane

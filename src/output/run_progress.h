#pragma once
// The numbers and texts a conversion run shows: the clip line, the clip and
// total percentages, the gauge while tasks are built, and the clock with
// its remaining-time estimate. Pure functions and plain data, so the output
// window, the command-line tool and the tests share them.
//
// Rounding is to the nearest integer with ties to even.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace corvane {

// The remaining time before there is anything to estimate from.
inline constexpr char kUnknownClock[] = "??:??:??";

// The gauge after job i (from 0) of n has been built: i * (100 div n).
int BuildingGaugeValue(int i, int n);

// The clip percentage of a task: round(position / total * 100), at most
// 100. Nothing (the display keeps what it shows) when the total is not
// positive or the result is negative.
std::optional<int> ClipPercent(std::int64_t positionUs, std::int64_t totalUs);

// The total percentage with task k (from 0) of n at clipPercent:
// round(100 / n * k + clipPercent / n), at most 100; 0 when n < 1.
int TotalPercent(int k, int n, int clipPercent);

// The total percentage of tasks running side by side, by the time
// converted: round(sum of done / sum of lengths * 100), each task's done
// clamped to 0..its length. A length that is not positive (unknown) counts
// as the mean of the known ones (1 s when none is known), so a finished task
// of unknown length is marked with a done of INT64_MAX. One entry per task
// in each vector; 0 when there is none.
int DurationTotalPercent(const std::vector<std::int64_t>& doneUs, const std::vector<std::int64_t>& lengthUs);

// A path cut for the clip line: while it has 64 characters or more, the
// folder nearest the file name that is not yet hidden becomes "..", the
// hidden levels merging into one "..". The root and the file name stay; a
// text still too long is cut to 63 characters and gets "..". At most 65
// characters come out.
QString ShortenClipText(const QString& path);

// "Current Clip [k+1/n]: " followed by the shortened output file name.
QString ClipLine(int k, int n, const QString& outputFile);

// The line before the first progress report: "Current Clip [1/n]: ".
QString InitialClipLine(int n);

// The part of a failed task's output name that the warning shows:
// everything after the last "_Title", or the whole name when it has none.
QString FailedFileText(const QString& outputFile);

// The warning shown after a task's own error message.
QString FailedFileWarning(const QString& outputFile);

// The warning for a converted file whose source ended early:
// "The source '<source>' ended early, at 00:00:02.680 of the 00:00:06.000 it
// states; the output holds what was there." (times to the millisecond).
QString IncompleteSourceWarning(const QString& sourceFile, std::int64_t endedUs, std::int64_t expectedUs);

// The run's clock: one tick per second while the run goes and is not
// paused. Each tick counts a second. When the total gauge moved since the
// last estimate, what remains is estimated afresh from it:
// round((max - value) / value * elapsed); while it stands still, the last
// estimate counts down by the second (not below zero), so that a gauge that
// moves in big steps does not make the remaining time grow with the elapsed
// one. "??:??:??" while the value is 0 or the estimate negative; 00:00:00
// once the gauge is full or Finish() is called.
struct RunClock {
    std::int64_t ElapsedTime = 0;    // microseconds
    std::int64_t RemainingTime = 0;  // microseconds, last estimate
    QString Label16 = QStringLiteral("00:00:00");  // elapsed
    QString Label19 = QStringLiteral("00:00:00");  // remaining
    int EstimatedAt = -1;  // the gauge value of the last fresh estimate

    void Reset();
    void Tick(int gaugeMax, int gaugeValue);
    // The run is over: nothing remains.
    void Finish();
};

}  // namespace corvane

#pragma once
// The job list: one record per video file of the batch, in the order the
// files were added, and the index of the selected job. The windows, the
// preview, the editors and the conversion run share one Jobs instance; tests
// and the CLI make their own.
//
// Threads: main thread only (the conversion run reads it from the main
// thread too).

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

namespace corvane {

// One video file as the probe found it. Fields do not change after the
// probe, except Selected and RunState.
struct TList_item {
    bool Selected = false;         // drawn highlighted in the list
    QImage Thumbnail;              // 100 x 80 frame at 10 % of the duration; null when none could be copied
    QString DisplayName;           // FileName shortened for display
    QString FileName;              // full path as given; the duplicate key
    QString DurationText;          // "HH:MM:SS"
    QString FileSizeText;          // e.g. "12.34 MB", "900 BYTE"
    QString InputFormat;           // forced input format; always empty
    QString FrameRateText;         // e.g. "25", "29.97", "23.976"
    QString VideoBitrateText;      // kbit/s, always within 200..5000
    QString AudioBitrateText;      // kbit/s, e.g. "128", "127.999"; "128" without audio
    std::int32_t AudioChannels = -1;  // -1 without audio
    float AspectRatio = -1;        // display aspect; -1 when unknown
    QString AudioCodec;            // e.g. "aac"; empty without audio
    QString VideoCodec;            // e.g. "h264"
    std::int32_t Width = 0;        // picture size as shown
    std::int32_t Height = 0;
    std::int64_t Duration = -1;    // microseconds; -1 when unknown
    QString RunState;              // what the last run did with it ("Converting 42 %"); empty before a run
};

struct Jobs {
    std::vector<TList_item> JobList;  // owns its records and their thumbnails
    int CurrentJob = -1;              // index of the selected job; -1 when none
};

// The selected job, or nullptr when none is.
const TList_item* CurrentJobRecord(const Jobs& jobs);

// True when some job's FileName equals path exactly (case-sensitive).
bool HasJobFor(const Jobs& jobs, const QString& path);

// The selection after every add: no job selected, then, when the list is
// not empty, the last job selected and current. Returns whether the list is
// not empty (the window then enables its job commands). An empty list keeps
// CurrentJob as it was.
bool SelectLastJob(Jobs& jobs);

// Selects the job at index (a press on its row). Returns false, changing
// nothing, when index is outside the list or already current.
bool SelectJob(Jobs& jobs, int index);

// Removes the current job. The job that followed it becomes current and
// selected, or the new last one; an emptied list gets CurrentJob -1. Returns
// false, changing nothing, when no job is current.
bool RemoveCurrentJob(Jobs& jobs);

// Empties the list; CurrentJob becomes -1.
void ClearJobs(Jobs& jobs);

}  // namespace corvane

/*
 * Builds the FieldValues that text fields draw with outside a conversion, either from one job
 * record or from whichever job the list has current, and fills the date and time and the recipient
 * in both cases.
 */
#include "app/job_fields.h"

namespace corvane {

FieldValues PreviewFieldValues(const TList_item& job, int jobNumber, const QDateTime& now,
                               const QStringList& recipients) {
    FieldValues values;
    SetSourceFields(values, job.FileName);
    values.Index = jobNumber;
    values.RunStart = now;
    bool ok = false;
    const double rate = job.FrameRateText.toDouble(&ok);
    // A frame rate text that does not parse, or parses to zero or less, falls back to 25: "29.97"
    // gives 29.97, while "" or "0" gives 25.
    values.FrameRate = ok && rate > 0 ? rate : 25.0;
    values.Recipient = recipients.isEmpty() ? QStringLiteral("Recipient") : recipients.first();
    return values;
}

FieldValues SelectedJobFieldValues(const Jobs& jobs, const QDateTime& now, const QStringList& recipients) {
    if (const TList_item* job = CurrentJobRecord(jobs)) return PreviewFieldValues(*job, jobs.CurrentJob + 1, now, recipients);
    FieldValues values;
    values.RunStart = now;
    values.Recipient = recipients.isEmpty() ? QStringLiteral("Recipient") : recipients.first();
    return values;
}

}  // namespace corvane

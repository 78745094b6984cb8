#pragma once
// The values text fields show for a job outside a conversion: in the
// preview, and in the editors, which draw with the design's values.

#include "app/job_list.h"
#include "layers/text_fields.h"

#include <QDateTime>
#include <QStringList>

namespace corvane {

// jobs[k] as job number k + 1: its source's name, extension and frame rate
// (25 when the probe found none), `now` for the date and time, and for
// {recipient} the first recipient, or the word "Recipient" without a list.
FieldValues PreviewFieldValues(const TList_item& job, int jobNumber, const QDateTime& now,
                               const QStringList& recipients = {});

// What the editors draw with when they open: the selected job's values (as
// PreviewFieldValues, its number its place in the list), or without a
// selected job only the date and time and {recipient}.
FieldValues SelectedJobFieldValues(const Jobs& jobs, const QDateTime& now, const QStringList& recipients = {});

}  // namespace corvane

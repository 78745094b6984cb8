/*
 * Reads and edits the shared Jobs list: it finds the current record, checks for a duplicate path,
 * and moves the selection when jobs are added, pressed or removed. The editing functions set
 * CurrentJob only to -1 or to an index inside JobList.
 */
#include "app/job_list.h"

#include <algorithm>

namespace corvane {

const TList_item* CurrentJobRecord(const Jobs& jobs) {
    const int job = jobs.CurrentJob;
    if (job < 0 || job >= static_cast<int>(jobs.JobList.size())) return nullptr;
    return &jobs.JobList[static_cast<size_t>(job)];
}

bool HasJobFor(const Jobs& jobs, const QString& path) {
    return std::any_of(jobs.JobList.begin(), jobs.JobList.end(),
                       [&path](const TList_item& job) { return job.FileName == path; });
}

bool SelectLastJob(Jobs& jobs) {
    // Every flag is cleared before the early return, so an empty list ends with nothing selected
    // while CurrentJob stays as it was.
    for (TList_item& job : jobs.JobList) job.Selected = false;
    if (jobs.JobList.empty()) return false;
    jobs.JobList.back().Selected = true;
    jobs.CurrentJob = static_cast<int>(jobs.JobList.size()) - 1;
    return true;
}

bool SelectJob(Jobs& jobs, int index) {
    if (index < 0 || index >= static_cast<int>(jobs.JobList.size()) || index == jobs.CurrentJob) return false;
    for (TList_item& job : jobs.JobList) job.Selected = false;
    jobs.JobList[static_cast<std::size_t>(index)].Selected = true;
    jobs.CurrentJob = index;
    return true;
}

bool RemoveCurrentJob(Jobs& jobs) {
    const int count = static_cast<int>(jobs.JobList.size());
    if (jobs.CurrentJob < 0 || jobs.CurrentJob >= count) return false;
    jobs.JobList.erase(jobs.JobList.begin() + jobs.CurrentJob);
    if (jobs.JobList.empty()) {
        jobs.CurrentJob = -1;
        return true;
    }
    // Erasing the last row leaves CurrentJob one past the end, so it steps back; otherwise the
    // same index now names the following job. For example, removing index 2 of 3 leaves CurrentJob
    // 1.
    if (jobs.CurrentJob >= static_cast<int>(jobs.JobList.size())) --jobs.CurrentJob;
    jobs.JobList[static_cast<std::size_t>(jobs.CurrentJob)].Selected = true;
    return true;
}

void ClearJobs(Jobs& jobs) {
    jobs.JobList.clear();
    jobs.CurrentJob = -1;
}

}  // namespace corvane

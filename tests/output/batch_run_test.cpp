// The run without a window: task building over real probed files, the
// three ways adding a task fails, progress and task ends replayed, and a
// short real run with pause, resume, stop and the After Done action.
#include "output/batch_run.h"

#include "app/probe.h"
#include "fake_system_actions.h"
#include "fixtures/media_fixtures.h"
#include "media/ff_decoder.h"
#include "output/profile_file.h"
#include "output/silent_wave.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <vector>

namespace corvane {
namespace {

using test::FakeSystemActions;
using test::Fixture;

// Each test starts with a fresh folder holding out/ for outputs and tracks/ for silent tracks;
// tests that loop call SetUp again so every case gets a new folder. encoder_ and silent_ are
// shared by every BatchRun a test makes, so each case must leave encoder_ with no tasks.
class BatchRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::FreshTestFolder("batch_run");
        ASSERT_TRUE(QDir().mkpath(out()));
        ASSERT_TRUE(QDir().mkpath(tracks()));
    }
    QString out() const { return dir_ + QStringLiteral("out/"); }
    QString tracks() const { return dir_ + QStringLiteral("tracks/"); }

    // Probes a fixture with a real decoder; a failed probe is recorded without stopping the test,
    // and an empty item is returned so the next steps still run.
    static TList_item Job(const QString& fixture) {
        FFDecoder decoder;
        std::optional<TList_item> job = ProbeFile(decoder, Fixture(fixture));
        if (!job) ADD_FAILURE() << "fixture not probed: " << fixture.toStdString();
        return job.value_or(TList_item{});
    }
    // The profile JSON carries the format and out() as the folder; out() goes in unescaped, so the
    // test folder path must hold no quote or backslash.
    OutputProfile Profile(const char* format) {
        OutputProfile profile;
        QString error;
        const QByteArray json = QStringLiteral(R"({"format": "%1", "folder": "%2"})").arg(QLatin1String(format), out()).toUtf8();
        EXPECT_TRUE(ParseProfile(json, dir_, out(), &profile, &error)) << error.toStdString();
        return profile;
    }

    QString dir_;
    FFEncoder encoder_;
    SilentWaveGenerator silent_;
};

// Three jobs: one with sound, one without sound, and one with MP3 sound. Only the soundless job
// needs a silent track.
TEST_F(BatchRunTest, BuildsOneTaskPerJobWithASilentTrackWhereTheSoundIsMissing) {
    const std::vector<TList_item> jobs = {Job(QStringLiteral("h264_aac.mp4")), Job(QStringLiteral("mpeg4_silent.mov")),
                                          Job(QStringLiteral("mpeg4_mp3.avi"))};
    OutputProfile profile = Profile("MOV");
    BatchRun run(encoder_, silent_);
    // Prime sets the total count, so the label already shows [1/3] before any building.
    run.Prime(3);
    EXPECT_EQ(run.Display().Label20, QStringLiteral("Current Clip [1/3]: "));
    // Building reports 0, 33 and 66 as it begins each of the three jobs (k * 100 / 3, rounded
    // down) and 0 once done.
    QSignalSpy gauges(&run, &BatchRun::buildingProgress);

    const TaskBuildResult built = run.BuildTasks(jobs, profile, BuildEnvironment{}, tracks());
    ASSERT_TRUE(built.Ok) << built.Message.Text.toStdString();

    std::vector<int> shown;
    for (const QList<QVariant>& signal : gauges) shown.push_back(signal.at(0).toInt());
    EXPECT_EQ(shown, (std::vector<int>{0, 33, 66, 0}));
    EXPECT_EQ(run.Display().Gauge, 0);

    // One encoder task per job, in job order.
    ASSERT_EQ(encoder_.TaskCount(), 3);
    const QStringList names = {QStringLiteral("h264_aac_(new).mov"), QStringLiteral("mpeg4_silent_(new).mov"),
                               QStringLiteral("mpeg4_mp3_(new).mov")};
    for (int k = 0; k < 3; ++k) {
        const TOutputOptions options = encoder_.OutputOptions(k);
        // Each output name is the source's base name with _(new) and the profile's extension,
        // inside out().
        EXPECT_EQ(options.FileName, out() + names[k]);
        // Only task 1 maps a second input, its silent track, and only that task is cut where its
        // video ends, so the longer track does not lengthen the output.
        EXPECT_EQ(options.Options.contains(QStringLiteral("-map")), k == 1) << options.Options.toStdString();
        // Only the task with a track is cut where its video ends.
        EXPECT_EQ(options.EndWithVideo, k == 1) << k;
    }

    // Alone, the builder copies the silent source's (absent) sound, as the
    // source is already a .mov; the task must encode the track instead.
    OutputProfile again = Profile("MOV");
    SourceFacts facts = SourceFactsOf(jobs[1]);
    const TOutputOptions alone = BuildOutputOptions(again, facts, BuildEnvironment{});
    ASSERT_TRUE(alone.Options.contains(QStringLiteral("-c:a copy"))) << alone.Options.toStdString();
    QString expected = alone.Options;
    expected.remove(QStringLiteral("-c:a copy"));
    // Worked through: the expected string is the lone builder's options with the copy removed and
    // the two maps appended, where input 0 is the source and input 1 is the track.
    EXPECT_EQ(encoder_.OutputOptions(1).Options, expected + QStringLiteral(" -map 0:0 -map 1:0"));

    // The track of job 1 only, two seconds longer than the 2-s video.
    EXPECT_FALSE(QFile::exists(tracks() + QStringLiteral("temp0.wav")));
    // Tracks are named temp<job index>.wav, so there is no file for jobs 0 and 2.
    EXPECT_FALSE(QFile::exists(tracks() + QStringLiteral("temp2.wav")));
    const QJsonObject track = test::FFprobe(tracks() + QStringLiteral("temp1.wav"));
    EXPECT_NEAR(track.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble(),
                4.0, 0.03);
}

// The copy has the same file name in another folder, so both sources map to h264_aac_(new).mp4 and
// the second is pushed on to _(new_1).
TEST_F(BatchRunTest, SourcesOfTheSameNameGetTwoOutputNames) {
    const QString copy = dir_ + QStringLiteral("h264_aac.mp4");
    ASSERT_TRUE(QFile::copy(Fixture(QStringLiteral("h264_aac.mp4")), copy));
    TList_item second = Job(QStringLiteral("h264_aac.mp4"));
    second.FileName = copy;
    const std::vector<TList_item> jobs = {Job(QStringLiteral("h264_aac.mp4")), second};
    OutputProfile profile = Profile("MP4");
    BatchRun run(encoder_, silent_);
    ASSERT_TRUE(run.BuildTasks(jobs, profile, BuildEnvironment{}, tracks()).Ok);
    EXPECT_EQ(encoder_.OutputOptions(0).FileName, out() + QStringLiteral("h264_aac_(new).mp4"));
    EXPECT_EQ(encoder_.OutputOptions(1).FileName, out() + QStringLiteral("h264_aac_(new_1).mp4"));
}

// Three ways adding a task fails, each placed second so that one good task was already added. In
// every case the result is not Ok, no task is left in the encoder and the run stays Configuring,
// so tasks added before the failure are taken back. Plain messages must carry a reason past their
// prefix; the Tips case uses the fixed missing-folder text.
TEST_F(BatchRunTest, AFailedTaskAbandonsTheWholeBuilding) {
    TList_item missing = Job(QStringLiteral("h264_aac.mp4"));
    missing.FileName = dir_ + QStringLiteral("gone.mp4");
    struct Case {
        const char* what;
        const char* format;
        const char* videoEncoder;  // empty: the format's default
        bool removeFolder;
        TList_item second;
        RunMessageStyle style;
        QString messageStart;
    };
    const Case cases[] = {
        {"the source cannot be opened", "MP4", "", false, missing, RunMessageStyle::Plain, QStringLiteral("File open error: ")},
        {"the encoder refuses the output", "WMV", "WMV3", false, Job(QStringLiteral("h264_aac.mp4")),
         RunMessageStyle::Plain, QString()},
        {"the output folder is missing", "MP4", "", true, Job(QStringLiteral("h264_aac.mp4")), RunMessageStyle::Tips,
         QLatin1String(kNoOutputFolderMessage)},
    };
    for (const Case& c : cases) {
        OutputProfile profile = Profile(c.format);
        // An empty videoEncoder string keeps the format's default encoder.
        if (*c.videoEncoder) {
            ASSERT_TRUE(profile.Video_Encoder.Select(QLatin1String(c.videoEncoder)));
        }
        // For the missing-folder case, Edit1 is pointed at a folder that does not exist.
        if (c.removeFolder) profile.Edit1 = dir_ + QStringLiteral("no such folder/");
        const std::vector<TList_item> jobs = {Job(QStringLiteral("mpeg4_mp3.avi")), c.second,
                                              Job(QStringLiteral("h264_aac.mp4"))};
        // A new run per case on the shared encoder, which the previous case left with no tasks.
        BatchRun run(encoder_, silent_);
        const TaskBuildResult built = run.BuildTasks(jobs, profile, BuildEnvironment{}, tracks());
        EXPECT_FALSE(built.Ok) << c.what;
        EXPECT_EQ(built.Message.Style, c.style) << c.what;
        EXPECT_TRUE(built.Message.Text.startsWith(c.messageStart)) << c.what << ": " << built.Message.Text.toStdString();
        if (c.style == RunMessageStyle::Plain) {
            EXPECT_GT(built.Message.Text.size(), c.messageStart.size()) << c.what << ": the reason is missing";
        }
        EXPECT_EQ(encoder_.TaskCount(), 0) << c.what;
        EXPECT_EQ(run.state(), BatchRun::State::Configuring) << c.what;
    }
}

// Names are claimed on disk: a name held by a dangling link or by another
// run's claim (another process, say) is passed over, the link is left as
// it is, and claims that no task wrote are removed when the run goes.
TEST_F(BatchRunTest, OutputNamesAreClaimedPastLinksAndOtherRuns) {
    const QString outside = dir_ + QStringLiteral("outside.mp4");
    const QString planned = out() + QStringLiteral("h264_aac_(new).mp4");
    // A dangling link sits on the first planned name; outside never exists.
    ASSERT_TRUE(QFile::link(outside, planned));
    const std::vector<TList_item> jobs = {Job(QStringLiteral("h264_aac.mp4"))};
    {
        FFEncoder otherEncoder;
        OutputProfile first = Profile("MP4"), second = Profile("MP4");
        // Two runs in the same folder and scope: the first claims _(new_1), passing the link, and
        // the second claims _(new_2), passing the first run's claim on disk.
        BatchRun run(encoder_, silent_), other(otherEncoder, silent_);
        ASSERT_TRUE(run.BuildTasks(jobs, first, BuildEnvironment{}, tracks()).Ok);
        ASSERT_TRUE(other.BuildTasks(jobs, second, BuildEnvironment{}, tracks()).Ok);
        EXPECT_EQ(encoder_.OutputOptions(0).FileName, out() + QStringLiteral("h264_aac_(new_1).mp4"));
        EXPECT_EQ(otherEncoder.OutputOptions(0).FileName, out() + QStringLiteral("h264_aac_(new_2).mp4"));
        // The claims exist as files while both runs live.
        EXPECT_TRUE(QFileInfo::exists(out() + QStringLiteral("h264_aac_(new_1).mp4")));
        EXPECT_TRUE(QFileInfo::exists(out() + QStringLiteral("h264_aac_(new_2).mp4")));
    }
    // Once the scope has destroyed both runs, whose tasks never wrote, their claims are gone;
    // QDir::System makes entryList include the dangling link, which must be the only entry.
    EXPECT_EQ(QDir(out()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("h264_aac_(new).mp4")});
    EXPECT_TRUE(QFileInfo(planned).isSymLink());
    // The link was not followed: nothing was created at its target.
    EXPECT_FALSE(QFileInfo::exists(outside));

    // A name that cannot be tried at all stops the building with the reason.
    OutputProfile profile = Profile("MP4");
    // Mode 0500 leaves out() readable but not writable, so no name can be claimed; 0700 is
    // restored straight away so the folder can still be cleaned up.
    ASSERT_EQ(chmod(QFile::encodeName(out()).constData(), 0500), 0);
    BatchRun run(encoder_, silent_);
    const TaskBuildResult built = run.BuildTasks(jobs, profile, BuildEnvironment{}, tracks());
    chmod(QFile::encodeName(out()).constData(), 0700);
    if (geteuid() != 0) {  // root writes anyway
        EXPECT_FALSE(built.Ok);
        EXPECT_TRUE(built.Message.Text.startsWith(QStringLiteral("Cannot write '"))) << built.Message.Text.toStdString();
        EXPECT_EQ(encoder_.TaskCount(), 0);
    }
}

// A source that ended early is reported before its file counts as finished.
TEST_F(BatchRunTest, ASourceThatEndedEarlyIsReported) {
    // Two jobs; task 0 ends reporting that its source stopped at 2.68 s of an expected 6 s.
    const std::vector<TList_item> jobs = {Job(QStringLiteral("h264_aac.mp4")), Job(QStringLiteral("mpeg4_mp3.avi"))};
    OutputProfile profile = Profile("MP4");
    BatchRun run(encoder_, silent_);
    ASSERT_TRUE(run.BuildTasks(jobs, profile, BuildEnvironment{}, tracks()).Ok);
    QSignalSpy incomplete(&run, &BatchRun::fileIncomplete), finished(&run, &BatchRun::fileFinished);
    TTerminateInfo cut{0, true, false, {}};
    cut.SourceEndedUs = 2680000;
    cut.SourceExpectedUs = 6000000;
    // The incomplete report carries the task index, its output file and IncompleteSourceWarning's
    // text for those numbers, and the task still counts as finished.
    run.FFEncoderTerminate(cut);
    run.FFEncoderTerminate({1, true, false, {}});
    ASSERT_EQ(incomplete.count(), 1);
    EXPECT_EQ(incomplete.at(0).at(0).toInt(), 0);
    EXPECT_EQ(incomplete.at(0).at(1).toString(), encoder_.OutputOptions(0).FileName);
    EXPECT_EQ(incomplete.at(0).at(2).toString(),
              IncompleteSourceWarning(Fixture(QStringLiteral("h264_aac.mp4")), 2680000, 6000000));
    // Both tasks finish, and only task 0 is incomplete.
    EXPECT_EQ(finished.count(), 2);
}

// The track path names a file that was never made, so adding the task fails with the convert error
// prefix and leaves no task.
TEST_F(BatchRunTest, AMissingSilentTrackIsReportedWhenAdded) {
    TInputOptions input;
    input.FileName = Fixture(QStringLiteral("mpeg4_silent.mov"));
    TOutputOptions output;
    output.FileName = out() + QStringLiteral("x.mp4");
    const TaskBuildResult added =
        AddConversionTask(encoder_, input, output, tracks() + QStringLiteral("temp9.wav"), {});
    EXPECT_FALSE(added.Ok);
    EXPECT_TRUE(added.Message.Text.startsWith(QStringLiteral("Cannot do convert, Error: "))) << added.Message.Text.toStdString();
    EXPECT_EQ(encoder_.TaskCount(), 0);
}

// Tracks sit in the given folder as temp<index>.wav. Their length is the duration plus two
// seconds, written in seconds without trailing zeros: 10,000,000 µs gives 12, 1,040,000 µs gives
// 3.04, and -1 µs gives 1.999999.
TEST_F(BatchRunTest, SilentTrackNamesAndLengths) {
    EXPECT_EQ(SilentTrackPath(QStringLiteral("/data/"), 3), QStringLiteral("/data/temp3.wav"));
    struct Case { std::int64_t durationUs; const char* seconds; };
    for (const Case& c : {Case{10000000, "12"}, Case{1040000, "3.04"}, Case{-1, "1.999999"}})
        EXPECT_EQ(SilentTrackSeconds(c.durationUs), QLatin1String(c.seconds)) << c.durationUs;
}

// Progress and task ends replayed on three built tasks, without running.
TEST_F(BatchRunTest, ProgressAndTaskEndsReplayed) {
    // Both scenarios replay the same progress and task ends; only task 1's end differs, and a
    // failure there means no After Done.
    struct Scenario {
        const char* what;
        bool secondFails;
        QStringList afterDoneCalls;
    };
    const QString last = out() + QStringLiteral("c_(new).mp4");
    const Scenario scenarios[] = {
        {"every file finishes", false, {QStringLiteral("ShowItems ") + last}},
        {"the second file fails", true, {}},
    };
    for (const Scenario& s : scenarios) {
        // SetUp gives each scenario a fresh folder, so its outputs do not collide with the
        // previous scenario's.
        SetUp();
        QStringList sources;
        // Three copies under distinct names give three distinct output names, the last being
        // c_(new).mp4.
        for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) {
            sources << dir_ + QLatin1String(name);
            ASSERT_TRUE(QFile::copy(Fixture(QStringLiteral("h264_aac.mp4")), sources.back()));
        }
        std::vector<TList_item> jobs;
        for (const QString& source : sources) {
            TList_item job = Job(QStringLiteral("h264_aac.mp4"));
            job.FileName = source;
            jobs.push_back(job);
        }
        OutputProfile profile = Profile("MP4");
        BatchRun run(encoder_, silent_);
        FakeSystemActions system;
        // After Done is the folder opening, answered by the fake; the context holds the output
        // folder and no last file.
        run.SetAfterDone(kAfterDoneOpenDestinationFolder, AfterDoneContext{out(), {}, {}}, &system);
        run.Prime(3);
        ASSERT_TRUE(run.BuildTasks(jobs, profile, BuildEnvironment{}, tracks()).Ok);
        const QString second = encoder_.OutputOptions(1).FileName;

        // Task 1 at 1 of 4 s: the clip gauge is 25, and the total is one finished task of three
        // plus a quarter of a third, 41.67, rounded to 42. The label and tray name the reporting
        // task's output.
        run.FFEncoderProgress(1, 1000000, 4000000);
        RunDisplay d = run.Display();
        EXPECT_EQ(d.Gauge, 25);
        EXPECT_EQ(d.GaugeText, QStringLiteral("25 %"));
        EXPECT_EQ(d.Main_Gauge, 42);  // 33.33 + 8.33
        EXPECT_EQ(d.Main_GaugeText, QStringLiteral("42 %"));
        EXPECT_EQ(d.Label20, QStringLiteral("Current Clip [2/3]: ") + ShortenClipText(second));
        EXPECT_EQ(d.TrayImage, 4);
        // The tray hint is the label followed by elapsed time, remaining time and the total
        // percent.
        EXPECT_EQ(d.TrayHint, d.Label20 + QStringLiteral("\nElapsed time:00:00:00\nRemaining time:00:00:00\n42 % Processed"));

        run.FFEncoderProgress(1, -1000000, 4000000);  // negative: nothing changes
        EXPECT_EQ(run.Display().Gauge, 25);
        EXPECT_EQ(run.Display().Main_Gauge, 42);
        // Task 2 with no length shows 0 for its clip; the total is two of three, 66.67, rounded to
        // 67, whereas the building gauge rounds down.
        run.FFEncoderProgress(2, 500000, -1);  // no length: the clip shows 0
        EXPECT_EQ(run.Display().Gauge, 0);
        EXPECT_EQ(run.Display().Main_Gauge, 67);
        EXPECT_TRUE(run.Display().Label20.startsWith(QStringLiteral("Current Clip [3/3]: ")));

        QSignalSpy finished(&run, &BatchRun::fileFinished), failed(&run, &BatchRun::fileFailed),
            ended(&run, &BatchRun::runFinished);
        // The last output must exist for After Done to select it with ShowItems.
        QFile(last).open(QIODevice::WriteOnly);  // what the encoder would have written
        run.FFEncoderTerminate({0, true, false, {}});
        // After task 0 ends, its output is the last output file; after task 2 it is c's output,
        // whether or not task 1 failed.
        EXPECT_EQ(run.LastOutputFile(), encoder_.OutputOptions(0).FileName);
        if (s.secondFails)
            run.FFEncoderTerminate({1, false, true, QStringLiteral("Decoding failed")});
        else
            run.FFEncoderTerminate({1, true, false, {}});
        run.FFEncoderTerminate({2, true, false, {}});
        EXPECT_EQ(run.LastOutputFile(), last) << s.what;
        // Index -1 marks the end of the whole run: runFinished is emitted once, carrying true when
        // a file failed.
        run.FFEncoderTerminate({-1, false, false, {}});

        EXPECT_EQ(finished.count(), s.secondFails ? 2 : 3) << s.what;
        ASSERT_EQ(failed.count(), s.secondFails ? 1 : 0) << s.what;
        if (s.secondFails) {
            EXPECT_EQ(failed.at(0).at(0).toInt(), 1);
            EXPECT_EQ(failed.at(0).at(1).toString(), QStringLiteral("Decoding failed"));
            // The failure signal carries the task, the encoder's reason and a prompt naming the
            // output.
            EXPECT_EQ(failed.at(0).at(2).toString(), second + QStringLiteral(" can not be convert, click 'Ok' button continue."));
        }
        ASSERT_EQ(ended.count(), 1);
        EXPECT_EQ(ended.at(0).at(0).toBool(), s.secondFails) << s.what;
        EXPECT_EQ(run.RunAborted(), s.secondFails);
        // A failed file is not a stop: the run went on converting.
        EXPECT_EQ(run.TaskFailed(), s.secondFails);
        EXPECT_FALSE(run.UserStopped());
        // After Done ran only when every file finished, and it selected c's output.
        EXPECT_EQ(system.calls, s.afterDoneCalls) << s.what;
        // At the end no tasks remain in the encoder and the display shows the full total.
        EXPECT_EQ(encoder_.TaskCount(), 0);
        EXPECT_EQ(run.Display().Main_GaugeText, QStringLiteral("100 %"));
        EXPECT_EQ(run.Display().TrayImage, 10);
        EXPECT_EQ(run.Display().TrayHint, QStringLiteral("100 % Processed"));
        EXPECT_EQ(run.state(), BatchRun::State::Finished);
    }
}

// A real conversion of two files: pausing stops the clock, resuming restarts it, and the finished
// run selects the last output through After Done.
TEST_F(BatchRunTest, ARealRunPausesResumesAndOpensTheLastFile) {
    const std::vector<TList_item> jobs = {Job(QStringLiteral("h264_aac.mp4")), Job(QStringLiteral("mpeg4_silent.mov"))};
    OutputProfile profile = Profile("MP4");
    BatchRun run(encoder_, silent_);
    FakeSystemActions system;
    run.SetAfterDone(kAfterDoneExitAndOpenDestinationFolder, AfterDoneContext{out(), {}, {}}, &system);
    run.Prime(2);
    ASSERT_TRUE(run.BuildTasks(jobs, profile, BuildEnvironment{}, tracks()).Ok);
    QSignalSpy ended(&run, &BatchRun::runFinished);
    // Start must succeed once tasks are built.
    ASSERT_TRUE(run.Start());
    EXPECT_TRUE(run.ClockRunning());
    run.Pause();
    EXPECT_EQ(run.state(), BatchRun::State::Paused);
    EXPECT_FALSE(run.ClockRunning());
    run.Resume();
    EXPECT_EQ(run.state(), BatchRun::State::Running);
    EXPECT_TRUE(run.ClockRunning());
    // Up to 60 s for both conversions; a false argument means the run was not aborted.
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_FALSE(ended.at(0).at(0).toBool());
    EXPECT_FALSE(run.ClockRunning());
    // The second job's output comes last; its silent source got the track as its sound.
    const QString last = out() + QStringLiteral("mpeg4_silent_(new).mp4");
    EXPECT_EQ(run.LastOutputFile(), last);
    EXPECT_EQ(system.calls, QStringList{QStringLiteral("ShowItems ") + last});
    // The silent track became the output's sound.
    EXPECT_EQ(test::FFprobeStream(test::FFprobe(last), QStringLiteral("audio")).value(QStringLiteral("codec_name")).toString(),
              QStringLiteral("aac"));
}

// Stop right after Start ends the run at once: tasks cleared, encoder idle, clock stopped, and
// flags showing a user stop with no failed task.
TEST_F(BatchRunTest, StopEndsTheRunWithoutAfterDone) {
    const std::vector<TList_item> jobs = {Job(QStringLiteral("h264_aac.mp4")), Job(QStringLiteral("mpeg4_mp3.avi"))};
    OutputProfile profile = Profile("MP4");
    BatchRun run(encoder_, silent_);
    FakeSystemActions system;
    run.SetAfterDone(kAfterDoneShutDown, AfterDoneContext{out(), {}, {}}, &system);
    run.Prime(2);
    ASSERT_TRUE(run.BuildTasks(jobs, profile, BuildEnvironment{}, tracks()).Ok);
    QSignalSpy ended(&run, &BatchRun::runFinished);
    ASSERT_TRUE(run.Start());
    run.Stop();
    EXPECT_TRUE(run.RunAborted());
    EXPECT_TRUE(run.UserStopped());
    EXPECT_FALSE(run.TaskFailed());
    EXPECT_EQ(run.state(), BatchRun::State::Stopped);
    EXPECT_FALSE(run.ClockRunning());
    EXPECT_EQ(encoder_.TaskCount(), 0);
    EXPECT_FALSE(encoder_.IsWorking());
    // No runFinished follows within 300 ms, and the shut-down After Done is never asked.
    EXPECT_FALSE(ended.wait(300));
    EXPECT_TRUE(system.calls.isEmpty());
}

// A silent track is about 10 MB per minute of video: however the run ends,
// the tracks it made are gone afterwards.
TEST_F(BatchRunTest, SilentTracksGoWhenTheRunEnds) {
    enum class End { Finished, StoppedRunning, BuildingFailed, StoppedWhileBuilding };
    const struct {
        const char* what;
        End end;
    } cases[] = {
        {"the last file finished", End::Finished},
        {"stopped while converting", End::StoppedRunning},
        {"a later job could not be added", End::BuildingFailed},
        {"stopped while the tasks were built", End::StoppedWhileBuilding},
    };
    // Probed once; its file name is pointed into each case's new folder, since dir_ changes with
    // every SetUp.
    TList_item missing = Job(QStringLiteral("h264_aac.mp4"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        missing.FileName = dir_ + QStringLiteral("gone.mp4");
        // The silent job comes first, so its track, temp0.wav, is written before the second job's
        // progress is reported.
        const std::vector<TList_item> jobs = {Job(QStringLiteral("mpeg4_silent.mov")),
                                              c.end == End::BuildingFailed ? missing : Job(QStringLiteral("h264_aac.mp4"))};
        OutputProfile profile = Profile("MP4");
        BatchRun run(encoder_, silent_);
        run.Prime(2);
        const QString track = tracks() + QStringLiteral("temp0.wav");
        bool trackWritten = false;
        // At each progress report, checks whether the track exists, proving it was written before
        // its later removal; in the stop-while-building case, Stop is called from inside the
        // building.
        QObject::connect(&run, &BatchRun::buildingProgress, &run, [&](int) {
            trackWritten = trackWritten || QFile::exists(track);
            if (c.end == End::StoppedWhileBuilding) run.Stop();
        });
        QSignalSpy ended(&run, &BatchRun::runFinished);
        const TaskBuildResult built = run.BuildTasks(jobs, profile, BuildEnvironment{}, tracks());
        // The track existed at some point in every case.
        EXPECT_TRUE(trackWritten);
        switch (c.end) {
        case End::Finished:
            ASSERT_TRUE(built.Ok);
            ASSERT_TRUE(run.Start());
            ASSERT_TRUE(ended.wait(60000));
            break;
        case End::StoppedRunning:
            ASSERT_TRUE(built.Ok);
            ASSERT_TRUE(run.Start());
            run.Stop();
            break;
        case End::BuildingFailed:
            EXPECT_FALSE(built.Ok);
            EXPECT_FALSE(built.Message.Text.isEmpty());
            break;
        case End::StoppedWhileBuilding:
            // Nothing is left to start: the window that asked is gone.
            EXPECT_FALSE(built.Ok);
            // A stop during building gives no message, since the stop was asked for; the run is
            // Stopped, no task remains and Start refuses.
            EXPECT_TRUE(built.Message.Text.isEmpty());
            EXPECT_EQ(run.state(), BatchRun::State::Stopped);
            EXPECT_EQ(encoder_.TaskCount(), 0);
            EXPECT_FALSE(run.Start());
            EXPECT_FALSE(encoder_.IsWorking());
            break;
        }
        // Whatever the end, the track is already gone while the run still exists, not only once it
        // is destroyed.
        EXPECT_FALSE(QFile::exists(track));
    }
}

// answerLater with a refusing system: the restart is asked once the last task ends, and the run
// finishes without waiting for an answer.
TEST_F(BatchRunTest, AfterDoneIsRequestedWithoutWaitingAndItsRefusalReported) {
    const std::vector<TList_item> jobs = {Job(QStringLiteral("h264_aac.mp4"))};
    OutputProfile profile = Profile("MP4");
    BatchRun run(encoder_, silent_);
    FakeSystemActions system;
    system.answerLater = true;
    system.systemAgrees = false;
    run.SetAfterDone(kAfterDoneRestartComputer, AfterDoneContext{out(), {}, {}}, &system);
    run.Prime(1);
    ASSERT_TRUE(run.BuildTasks(jobs, profile, BuildEnvironment{}, tracks()).Ok);
    QSignalSpy ended(&run, &BatchRun::runFinished), answered(&run, &BatchRun::afterDoneAnswered);
    // Task 0 ends, then -1 ends the run.
    run.FFEncoderTerminate({0, true, false, {}});
    run.FFEncoderTerminate({-1, false, false, {}});
    // runFinished has already come while the reboot answer is still pending.
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(answered.count(), 0);  // the system has not answered yet
    EXPECT_EQ(system.calls, QStringList{QStringLiteral("Reboot")});
    // Releasing the answer emits afterDoneAnswered once, carrying the refusal with the fake's
    // reason text.
    system.AnswerPending();
    ASSERT_EQ(answered.count(), 1);
    const auto result = answered.at(0).at(0).value<AfterDoneResult>();
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Error, QStringLiteral("not authorised"));
}

// How many files go at once, and the share of the cores each task's options
// get: the builder's -threads for libx264 is the machine split between them.
TEST_F(BatchRunTest, SimultaneousFilesSplitTheCores) {
    // A setting of 0 is automatic; expectedSlots is how many files run at once.
    struct Case {
        const char* what;
        int setting;
        const char* profileKeys;
        int jobCount;
        int expectedSlots;
        QString threads;  // the -threads of every option string, empty: none
    };
    const char* x264 = R"("format": "MP4", "videoEncoder": "H264")";
    // With 8 processors the -threads value is 8 divided by the slots, rounded down: 1 slot gives
    // 8, 2 give 4, 3 give 2. A setting of 8 with three files gives 3 slots. Automatic gives
    // libx264 two slots at half the machine each, gives the MP4 format's own encoder two slots
    // with no -threads, and gives AVI's encoder one slot per file.
    const Case cases[] = {
        {"one at a time", 1, x264, 3, 1, QStringLiteral(" -threads 8")},
        {"two at a time", 2, x264, 3, 2, QStringLiteral(" -threads 4")},
        {"never more than the files", 8, x264, 3, 3, QStringLiteral(" -threads 2")},
        {"one file goes alone", 4, x264, 1, 1, QStringLiteral(" -threads 8")},
        {"auto with libx264: half the machine each", 0, x264, 3, 2, QStringLiteral(" -threads 4")},
        {"auto with the container's libx264", 0, R"("format": "MP4")", 3, 2, QString()},
        {"auto with a single-threaded encoder: a core each", 0, R"("format": "AVI")", 3, 3, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Every job is the same fixture, so the outputs take _(new), _(new_1) and so on.
        std::vector<TList_item> jobs(static_cast<std::size_t>(c.jobCount), Job(QStringLiteral("h264_aac.mp4")));
        OutputProfile profile;
        QString error;
        const QByteArray json = QStringLiteral(R"({%1, "folder": "%2"})").arg(QLatin1String(c.profileKeys), out()).toUtf8();
        ASSERT_TRUE(ParseProfile(json, dir_, out(), &profile, &error)) << error.toStdString();
        BatchRun run(encoder_, silent_);
        run.SetSimultaneous(c.setting);
        run.Prime(c.jobCount);
        BuildEnvironment env;
        env.ProcessorCount = 8;
        env.HookNeeded = true;  // a design to draw: the video is encoded, never copied
        ASSERT_TRUE(run.BuildTasks(jobs, profile, env, tracks()).Ok);
        EXPECT_EQ(run.Slots(), c.expectedSlots);
        for (int k = 0; k < c.jobCount; ++k) {
            const QString options = encoder_.OutputOptions(k).Options;
            // An empty threads value means no -threads at all; otherwise the value must be
            // followed by a space or end the string, so " -threads 4" cannot match " -threads 40".
            if (c.threads.isEmpty())
                EXPECT_FALSE(options.contains(QStringLiteral(" -threads"))) << options.toStdString();
            else
                EXPECT_TRUE(options.contains(c.threads + QLatin1Char(' ')) || options.endsWith(c.threads))
                    << options.toStdString();
        }
        // Releasing unused claims and clearing tasks leaves the shared encoder and the output
        // names free for the next case.
        run.ReleaseUnusedOutputs();
        encoder_.ClearTasks();
    }
}

// Files side by side: a line for each running file, the total by the time
// converted of all, and a failed file counting as done.
TEST_F(BatchRunTest, SideBySideProgressListsTheRunningFilesAndWeighsThemByLength) {
    // Three copies of one job, two at a time; the third's length comes from its probe.
    const std::vector<TList_item> jobs(3, Job(QStringLiteral("h264_aac.mp4")));
    OutputProfile profile = Profile("MP4");
    BatchRun run(encoder_, silent_);
    run.SetSimultaneous(2);
    run.Prime(3);
    ASSERT_TRUE(run.BuildTasks(jobs, profile, BuildEnvironment{}, tracks()).Ok);
    const QString first = encoder_.OutputOptions(0).FileName, second = encoder_.OutputOptions(1).FileName;
    const std::int64_t third = jobs[2].Duration;
    ASSERT_GT(third, 0);

    // Lengths as the tasks report them: 4 s and 12 s, and the third's
    // probed length.
    run.FFEncoderProgress(1, 3'000'000, 12'000'000);
    run.FFEncoderProgress(0, 1'000'000, 4'000'000);
    ASSERT_EQ(run.RunningFiles().size(), 2u);
    EXPECT_EQ(run.RunningFiles()[0].Task, 0);
    EXPECT_EQ(run.RunningFiles()[0].OutputFile, first);
    EXPECT_EQ(run.RunningFiles()[0].Percent, 25);
    EXPECT_EQ(run.RunningFiles()[1].Task, 1);
    EXPECT_EQ(run.RunningFiles()[1].OutputFile, second);
    EXPECT_EQ(run.RunningFiles()[1].Percent, 25);
    // The total is weighed by time: microseconds done over all lengths, 16 s plus the third's, as
    // a rounded percent. Here 1 s of task 0 plus 3 s of task 1 gives 4 s done.
    const auto percent = [&](double done) {
        return static_cast<int>(std::nearbyint(done / (16e6 + static_cast<double>(third)) * 100));
    };
    EXPECT_EQ(run.Display().Main_Gauge, percent(4e6));
    // Label20 follows whichever task reported last, here task 0.
    EXPECT_EQ(run.Display().Label20, ClipLine(0, 3, first));  // the task that reported last
    // The line gives the running tasks numbered from 1, the total count, and each file name with
    // its percent.
    EXPECT_EQ(RunningFilesLine(run.RunningFiles(), 3),
              QStringLiteral("Current Clips [1, 2/3]: ") + QFileInfo(first).fileName() + QStringLiteral(" 25 %, ") +
                  QFileInfo(second).fileName() + QStringLiteral(" 25 %"));

    QSignalSpy failed(&run, &BatchRun::fileFailed);
    // Task 1 fails: it leaves the running list and counts as done with its full 12 s, so the time
    // done becomes 1 + 12 = 13 s.
    run.FFEncoderTerminate({1, false, true, QStringLiteral("Decoding failed")});
    EXPECT_EQ(failed.count(), 1);
    ASSERT_EQ(run.RunningFiles().size(), 1u);
    EXPECT_EQ(run.RunningFiles()[0].Task, 0);
    EXPECT_EQ(run.Display().Main_Gauge, percent(13e6));
    // Task 0 finishing adds its full 4 s: 4 + 12 = 16 s, with the third task not yet started.
    run.FFEncoderTerminate({0, true, false, {}});
    EXPECT_TRUE(run.RunningFiles().empty());
    EXPECT_EQ(run.Display().Main_Gauge, percent(16e6));
    // Frees the output names no task wrote, since the third task never ran.
    run.ReleaseUnusedOutputs();
}

}  // namespace
}  // namespace corvane

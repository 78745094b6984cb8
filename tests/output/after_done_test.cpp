// The After Done actions against a fake desktop and machine.
#include "output/after_done.h"

#include "fake_system_actions.h"
#include "fixtures/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace corvane {
namespace {

using test::FakeSystemActions;

// Each test gets a folder under the test temp path from the environment holding an empty file
// named like a finished output, plus a counter of program closes.
class AfterDone : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::EnvPath("CORVANE_TEST_TMP") + QStringLiteral("/after_done/");
        ASSERT_TRUE(QDir().mkpath(dir_));
        existing_ = dir_ + QStringLiteral("clip_(new).mp4");
        QFile file(existing_);
        // Opening for writing creates the file empty; it only has to exist for OpenDestination to
        // select it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // CloseProgram only counts, so the tests see whether an action asked to close without anything
    // closing.
    AfterDoneContext Context(const QString& last) {
        AfterDoneContext context;
        context.OutputDIR = dir_;
        context.LastOutputFile = last;
        context.CloseProgram = [this] { ++closes_; };
        return context;
    }
    QString dir_, existing_;
    int closes_ = 0;
};

// Each index maps to one action. Exit closes once, opening the folder selects the existing last
// file, and restart and shut down each ask the system once. Indices 6 and -1 lie outside the
// choices, do nothing and still report Ok.
TEST_F(AfterDone, EachChoiceDoesItsOwnThing) {
    struct Case {
        int index;
        QStringList calls;
        int closes;
    };
    const Case cases[] = {
        {kAfterDoneNoActions, {}, 0},
        {kAfterDoneExit, {}, 1},
        {kAfterDoneOpenDestinationFolder, {QStringLiteral("ShowItems ") + existing_}, 0},
        {kAfterDoneExitAndOpenDestinationFolder, {QStringLiteral("ShowItems ") + existing_}, 1},
        {kAfterDoneRestartComputer, {QStringLiteral("Reboot")}, 0},
        {kAfterDoneShutDown, {QStringLiteral("PowerOff")}, 0},
        {6, {}, 0},
        {-1, {}, 0},
    };
    for (const Case& c : cases) {
        FakeSystemActions system;
        // The counter is reset for each case because the fixture outlives the loop.
        closes_ = 0;
        const AfterDoneResult result = PerformAfterDone(c.index, Context(existing_), system);
        EXPECT_TRUE(result.Ok) << c.index;
        EXPECT_EQ(system.calls, c.calls) << c.index;
        EXPECT_EQ(closes_, c.closes) << c.index;
    }
}

// ShowItems is asked only for a last file that exists and is not a folder; otherwise the folder
// opens. When no file manager answers ShowItems, OpenFolder follows, and the result is still Ok.
TEST_F(AfterDone, OpenDestinationSelectsTheLastFileOrOpensTheFolder) {
    struct Case {
        const char* what;
        QString last;
        bool fileManagerAnswers;
        QStringList calls;
    };
    const Case cases[] = {
        {"a finished file", existing_, true, {QStringLiteral("ShowItems ") + existing_}},
        {"no file finished", QString(), true, {QStringLiteral("OpenFolder ") + dir_}},
        {"the file is gone", dir_ + QStringLiteral("gone_(new).mp4"), true, {QStringLiteral("OpenFolder ") + dir_}},
        {"a folder, not a file", dir_, true, {QStringLiteral("OpenFolder ") + dir_}},
        {"no file manager answers", existing_, false,
         {QStringLiteral("ShowItems ") + existing_, QStringLiteral("OpenFolder ") + dir_}},
    };
    for (const Case& c : cases) {
        FakeSystemActions system;
        system.fileManagerAnswers = c.fileManagerAnswers;
        EXPECT_TRUE(OpenDestination(Context(c.last), system).Ok) << c.what;
        EXPECT_EQ(system.calls, c.calls) << c.what;
    }
}

// With the system refusing and the folder not opening, every action that asks for something fails
// and carries an error text.
TEST_F(AfterDone, RefusalsAreReported) {
    FakeSystemActions system;
    system.systemAgrees = false;
    system.folderOpens = false;
    for (const int index : {kAfterDoneRestartComputer, kAfterDoneShutDown, kAfterDoneOpenDestinationFolder}) {
        const AfterDoneResult result = PerformAfterDone(index, Context(QString()), system);
        EXPECT_FALSE(result.Ok) << index;
        EXPECT_FALSE(result.Error.isEmpty()) << index;
    }
    // Exit after a failed open still closes.
    closes_ = 0;
    EXPECT_FALSE(PerformAfterDone(kAfterDoneExitAndOpenDestinationFolder, Context(QString()), system).Ok);
    EXPECT_EQ(closes_, 1);
}

// The window never waits for the desktop or the system: the outcome comes
// when the request has been answered, and a refusal carries its reason.
TEST_F(AfterDone, AsynchronousRequestsAnswerLater) {
    // Each case runs twice, answered at once and answered later; either way exactly one outcome
    // arrives.
    struct Case {
        const char* what;
        int index;
        QString last;
        bool refuse;
        QStringList calls;
        bool ok;
        int closes;
    };
    const Case cases[] = {
        {"select the last file", kAfterDoneOpenDestinationFolder, existing_, false,
         {QStringLiteral("ShowItems ") + existing_}, true, 0},
        {"no file manager: the folder", kAfterDoneOpenDestinationFolder, existing_, true,
         {QStringLiteral("ShowItems ") + existing_, QStringLiteral("OpenFolder ") + dir_}, false, 0},
        {"exit after the folder answered", kAfterDoneExitAndOpenDestinationFolder, QString(), false,
         {QStringLiteral("OpenFolder ") + dir_}, true, 1},
        {"restart refused", kAfterDoneRestartComputer, QString(), true, {QStringLiteral("Reboot")}, false, 0},
        {"power off", kAfterDoneShutDown, QString(), false, {QStringLiteral("PowerOff")}, true, 0},
    };
    for (const Case& c : cases) {
        for (const bool later : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (later ? ", answered later" : ", answered at once"));
            FakeSystemActions system;
            system.answerLater = later;
            // refuse flips all three fake answers together, so a refused case fails at whatever
            // step it reaches.
            system.fileManagerAnswers = system.folderOpens = system.systemAgrees = !c.refuse;
            closes_ = 0;
            std::vector<AfterDoneResult> outcomes;
            PerformAfterDoneAsync(c.index, Context(c.last), system,
                                  [&outcomes](const AfterDoneResult& r) { outcomes.push_back(r); });
            // With later answers nothing is reported and no close happens until AnswerPending, so
            // an exit waits for the folder's answer.
            if (later) {
                EXPECT_TRUE(outcomes.empty());
                EXPECT_EQ(closes_, 0);
                system.AnswerPending();
            }
            EXPECT_EQ(system.calls, c.calls);
            ASSERT_EQ(outcomes.size(), 1u);
            EXPECT_EQ(outcomes[0].Ok, c.ok);
            // Error is empty exactly when the outcome is Ok.
            EXPECT_EQ(outcomes[0].Error.isEmpty(), c.ok);
            EXPECT_EQ(closes_, c.closes);
        }
    }
}

}  // namespace
}  // namespace corvane

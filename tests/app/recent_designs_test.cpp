// File > Recent Watermarks: order, one entry per file, the cap, the stored
// keys and the menu captions.
#include "app/recent_designs.h"
#include "app/shell_state.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// Paths builds "/designs/<name>.json" for each short name, in the given order, so each case can
// state its expected list compactly; for example, Paths({"b", "a"}) gives "/designs/b.json" then
// "/designs/a.json".
QStringList Paths(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* n : names) out << QStringLiteral("/designs/") + QLatin1String(n) + QStringLiteral(".json");
    return out;
}

// Each case compares the whole returned list, so order and length are both checked. The two
// full-list cases show that the cap of eight drops the oldest entry only when the added path is
// not already listed. The "another spelling" case expects "/designs/old/../a.json" to match
// "/designs/a.json" and to be listed in that cleaned form.
TEST(RecentDesigns, MostRecentFirstOnceEachAtMostEight) {
    const struct {
        const char* name;
        QStringList before;
        QString added;
        QStringList after;
    } cases[] = {
        {"into an empty list", {}, QStringLiteral("/designs/a.json"), Paths({"a"})},
        {"a new one goes first", Paths({"b", "a"}), QStringLiteral("/designs/c.json"), Paths({"c", "b", "a"})},
        {"a listed one moves up", Paths({"c", "b", "a"}), QStringLiteral("/designs/a.json"), Paths({"a", "c", "b"})},
        {"the first one again", Paths({"a", "b"}), QStringLiteral("/designs/a.json"), Paths({"a", "b"})},
        {"the same file by another spelling", Paths({"b", "a"}), QStringLiteral("/designs/old/../a.json"),
         Paths({"a", "b"})},
        {"the ninth pushes the oldest out", Paths({"8", "7", "6", "5", "4", "3", "2", "1"}),
         QStringLiteral("/designs/9.json"), Paths({"9", "8", "7", "6", "5", "4", "3", "2"})},
        {"a listed one in a full list drops nothing", Paths({"8", "7", "6", "5", "4", "3", "2", "1"}),
         QStringLiteral("/designs/1.json"), Paths({"1", "8", "7", "6", "5", "4", "3", "2"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WithRecentDesign(c.before, c.added), c.after);
    }
    // WithoutRecentDesign drops only the matching entry and keeps the others in their order; a
    // path that is not listed leaves the list as it was.
    EXPECT_EQ(WithoutRecentDesign(Paths({"c", "b", "a"}), QStringLiteral("/designs/b.json")), Paths({"c", "a"}));
    EXPECT_EQ(WithoutRecentDesign(Paths({"c"}), QStringLiteral("/designs/x.json")), Paths({"c"}));
}

TEST(RecentDesigns, RelativePathsAreStoredAbsolute) {
    // A relative path is resolved against the process's current directory, so the expected entry
    // is computed the same way instead of being written out.
    const QStringList list = WithRecentDesign({}, QStringLiteral("here.json"));
    EXPECT_EQ(list, QStringList{QDir::current().absoluteFilePath(QStringLiteral("here.json"))});
}

// The settings file lives in a temporary folder. The list is kept under keys RecentWatermark1 to
// RecentWatermark8 of kSetupSection, with list index 0 under key 1.
TEST(RecentDesigns, StoredInTheSettingsAndReadBack) {
    QTemporaryDir dir;
    const IniSettings setup(dir.filePath(QStringLiteral("Setup.ini")));
    EXPECT_TRUE(ReadRecentDesigns(setup).isEmpty());

    const QStringList eight = Paths({"8", "7", "6", "5", "4", "3", "2", "1"});
    WriteRecentDesigns(setup, eight);
    EXPECT_EQ(ReadRecentDesigns(setup), eight);
    EXPECT_EQ(setup.ReadString(kSetupSection, QStringLiteral("RecentWatermark1"), {}), eight[0]);
    EXPECT_EQ(setup.ReadString(kSetupSection, QStringLiteral("RecentWatermark8"), {}), eight[7]);

    // A shorter list empties the keys past its end.
    WriteRecentDesigns(setup, Paths({"x", "y"}));
    EXPECT_EQ(ReadRecentDesigns(setup), Paths({"x", "y"}));
    // With "?" as the default, an empty result shows that key 3 was written empty by the shorter
    // list, not left holding its old path.
    EXPECT_TRUE(setup.ReadString(kSetupSection, QStringLiteral("RecentWatermark3"), QStringLiteral("?")).isEmpty());

    // A hand-edited file: gaps, a repeat and keys past eight are not listed.
    setup.WriteString(kSetupSection, QStringLiteral("RecentWatermark4"), Paths({"x"})[0]);
    setup.WriteString(kSetupSection, QStringLiteral("RecentWatermark6"), Paths({"z"})[0]);
    setup.WriteString(kSetupSection, QStringLiteral("RecentWatermark9"), Paths({"w"})[0]);
    // Now keys 1 and 2 hold x and y, key 4 repeats x, key 6 holds z and key 9 lies past the cap.
    // The read skips the empty keys, drops the repeated x and ignores key 9, giving x, y, z.
    EXPECT_EQ(ReadRecentDesigns(setup), Paths({"x", "y", "z"}));
}

// A caption is "&" plus the one-based number (index 7 gives "&8"), then the file name, then its
// folder in brackets. Each literal "&" is doubled so the menu shows it instead of taking it as an
// accelerator. A long folder keeps its start and its last folder, with ".." between them.
TEST(RecentDesigns, CaptionsNumberTheEntriesAndKeepAmpersands) {
    const struct {
        int index;
        QString path;
        QString caption;
    } cases[] = {
        {0, QStringLiteral("/home/u/logo.json"), QStringLiteral("&1 logo.json (/home/u)")},
        {7, QStringLiteral("/home/u/Salt & Pepper/a&b.json"), QStringLiteral("&8 a&&b.json (/home/u/Salt && Pepper)")},
        {2, QStringLiteral("/home/someone/Designs/Clients 2026/Big client/Summer/spring/v1.json"),
         QStringLiteral("&3 v1.json (/home/someone/Designs/Clients 2026/../spring)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(RecentDesignCaption(c.index, c.path).toStdString(), c.caption.toStdString());
    }
}

}  // namespace
}  // namespace corvane

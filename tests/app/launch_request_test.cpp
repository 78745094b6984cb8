// The desktop program's command line and its hand-over to a running one.
#include "app/launch_request.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(LaunchRequest, ArgumentsBecomeAbsoluteFilesAndADesign) {
    // Relative names are joined to this folder and normalised, so "../logo.json" becomes
    // /home/u/logo.json. The expected fields are the design, then the videos, then the help flag.
    const QString cwd = QStringLiteral("/home/u/clips");
    const struct {
        QStringList args;
        LaunchRequest expected;
    } cases[] = {
        {{}, {}},
        {{"a.mp4", "/srv/b.avi"}, {{}, {"/home/u/clips/a.mp4", "/srv/b.avi"}}},
        {{"--design", "../logo.json", "a.mp4"}, {"/home/u/logo.json", {"/home/u/clips/a.mp4"}}},
        {{"--design=/d/x.json"}, {"/d/x.json", {}}},
        // After "--" a name may start with a dash.
        {{"--", "-odd.mp4", "--design"}, {{}, {"/home/u/clips/-odd.mp4", "/home/u/clips/--design"}}},
        // The last --design wins; a lone "-" is a file name.
        {{"--design", "1.json", "--design", "2.json", "-"}, {"/home/u/clips/2.json", {"/home/u/clips/-"}}},
        {{"--help"}, {{}, {}, true}},
    };
    for (const auto& c : cases) {
        QString error;
        // Each accepted command line must parse with no error text, and the result must equal the
        // expected request field for field.
        const auto parsed = ParseLaunchArguments(c.args, cwd, &error);
        ASSERT_TRUE(parsed) << c.args.join(' ').toStdString() << ": " << error.toStdString();
        EXPECT_EQ(*parsed, c.expected) << c.args.join(' ').toStdString();
    }
}

TEST(LaunchRequest, WrongOptionsAreRefusedWithAReason) {
    const struct {
        QStringList args;
        const char* error;
    } cases[] = {
        {{"--design"}, "--design needs a file name"},
        {{"--design="}, "--design needs a file name"},
        {{"a.mp4", "--desing", "x.json"}, "unknown option --desing"},
        {{"-x"}, "unknown option -x"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(ParseLaunchArguments(c.args, QStringLiteral("/"), &error));
        EXPECT_EQ(error, QLatin1String(c.error));
    }
}

TEST(LaunchRequest, HandOverBytesRoundTripAndRejectStrangers) {
    // The round trip must keep a space, non-ASCII letters and a line break inside names unchanged.
    const LaunchRequest request{QStringLiteral("/d/my design.json"),
                                {QStringLiteral("/v/ünïcode clip.mp4"), QStringLiteral("/v/line\nbreak.avi")}};
    const auto back = DecodeLaunchRequest(EncodeLaunchRequest(request));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, request);

    // Each of these is refused: no bytes, text that is not JSON, a JSON array, a design that is
    // not a string, relative design or video paths, and a video entry that is not a string.
    const char* strangers[] = {
        "", "not json", "[]", R"({"design": 1, "videos": []})", R"({"design": "", "videos": ["relative.mp4"]})",
        R"({"design": "relative.json", "videos": []})", R"({"design": "", "videos": [3]})",
    };
    for (const char* bytes : strangers) EXPECT_FALSE(DecodeLaunchRequest(QByteArray(bytes))) << bytes;
}

}  // namespace
}  // namespace corvane

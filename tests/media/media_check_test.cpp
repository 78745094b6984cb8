/*
 * Checks the local media libraries against a list of needed muxers, encoders and decoders, and
 * prints the libraries' versions. Missing pieces are reported one line each, first muxers, then
 * encoders, then decoders, while present ones such as avi and mpeg4 add nothing.
 */
#include "media/media_check.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(MediaCheckTest, ThisMachineOffersEverythingTheProfilesNeed) {
    const MediaCheckResult r = CheckMediaSupport(DefaultMediaRequirements());
    // When the check fails, the message prints each problem on its own line.
    EXPECT_TRUE(r.ok) << r.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(r.problems.isEmpty());
}

TEST(MediaCheckTest, EachMissingPieceIsNamed) {
    MediaRequirements needs;
    needs.muxers = {"avi", "no_such_muxer"};
    needs.encoders = {"no_such_encoder", "mpeg4"};
    needs.decoders = {"no_such_decoder"};
    const MediaCheckResult r = CheckMediaSupport(needs);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.problems, (QStringList{"muxer no_such_muxer missing", "encoder no_such_encoder missing",
                                       "decoder no_such_decoder missing"}));
}

TEST(MediaCheckTest, VersionTextNamesEveryLibrary) {
    const QString text = MediaVersionText();
    // Each entry pairs a library name with the major version the build expects, so a library of
    // another major version fails this check.
    for (const char* lib : {"libavutil 57.", "libavcodec 59.", "libavformat 59.", "libavfilter 8.", "libswscale 6.",
                            "libswresample 4.", "SDL 2."})
        EXPECT_TRUE(text.contains(QLatin1String(lib))) << lib;
}

}  // namespace
}  // namespace corvane

// The main window's layout for a client size: the original rectangles at the
// default size, the preview and the list growing with a larger window, the
// controls pinned to the edges they belong to, and nothing overlapping.
#include "app/main_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace corvane {
namespace {

std::string Text(const QRect& r) {
    // Text prints a rectangle as "x,y wxh", so failures read plainly and whole rectangles compare
    // as strings.
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

std::vector<std::pair<const char*, QRect>> Controls(const MainLayout& l) {
    // The order of this list fixes how Overlaps names pairs; the first control of a pair is always
    // the one listed earlier.
    return {{"menu bar", l.menuBar},
            {"add", l.addButton},
            {"remove", l.removeButton},
            {"clear", l.clearButton},
            {"job list", l.jobList},
            {"open output folder", l.openOutputFolderButton},
            {"latest version", l.latestVersionButton},
            {"setting", l.settingButton},
            {"preview", l.preview},
            {"seek knob", l.seekKnob},
            {"play", l.play},
            {"stop", l.stop},
            {"snapshot", l.snapshot},
            {"snapshot menu", l.snapshotMenu},
            {"effects", l.effects},
            {"sound", l.sound},
            {"volume knob", l.volumeKnob},
            {"add text", l.addText},
            {"add image", l.addImage},
            {"add sign", l.addSign},
            {"run", l.run}};
}

TEST(MainLayout, DefaultSizeIsTheOriginalLayout) {
    const MainLayout l = MainLayoutFor(QSize(837, 520));
    // The three buttons start at y 24 and are 58 high, so their last pixel row is 81, the job
    // list's first. This is the overlap expected further down.
    const std::vector<std::pair<const char*, QRect>> expected = {
        {"menu bar", {0, 0, 837, 22}},
        {"add", {0, 24, 150, 58}},
        {"remove", {152, 24, 136, 58}},
        {"clear", {290, 24, 145, 58}},
        {"job list", {1, 81, 434, 408}},
        {"open output folder", {0, 492, 162, 28}},
        {"latest version", {164, 492, 163, 28}},
        {"setting", {329, 492, 106, 28}},
        {"preview", {436, 47, 400, 300}},
        {"seek knob", {445, 357, 13, 14}},
        {"play", {448, 377, 25, 25}},
        {"stop", {481, 377, 25, 25}},
        {"snapshot", {524, 377, 25, 25}},
        {"snapshot menu", {550, 377, 13, 25}},
        {"effects", {585, 377, 25, 25}},
        {"sound", {742, 377, 25, 25}},
        {"volume knob", {812, 383, 10, 10}},
        {"add text", {449, 425, 87, 33}},
        {"add image", {545, 425, 87, 33}},
        {"add sign", {641, 425, 87, 33}},
        {"run", {745, 433, 82, 82}},
    };
    // Comparing the named pairs checks the order of the controls as well as their places.
    EXPECT_EQ(Controls(l), expected);
    EXPECT_EQ(l.jobListScrollBar, QRect(417, 83, 17, 408));
    // The seek fill starts with no width, while the volume fill spans 45 of the 50-pixel volume
    // track.
    EXPECT_EQ(l.seekFill, QRect(446, 357, 0, 14));
    EXPECT_EQ(l.volumeFill, QRect(772, 384, 45, 10));
    // The background under them, as the fixed window painted it.
    EXPECT_EQ(l.listArea, QRect(0, 82, 435, 408));
    EXPECT_EQ(l.bottomBar, QRect(0, 490, 436, 30));
    EXPECT_EQ(l.stage, QRect(436, 22, 401, 498));
    EXPECT_EQ(l.seekTrack, QRectF(446, 362, 382, 4));
    EXPECT_EQ(l.volumeTrack, QRectF(772, 387, 50, 4));
    EXPECT_EQ(l.toolsRule, QRect(446, 412, 381, 1));
    EXPECT_EQ(l.watermarkHint, QRect(449, 488, 290, 18));
}

TEST(MainLayout, NeverSmallerThanTheDefault) {
    for (const QSize size : {QSize(0, 0), QSize(400, 300), QSize(836, 900), QSize(1200, 519)}) {
        const MainLayout l = MainLayoutFor(size);
        // A size below 837 x 520 in either direction is raised to it independently, so 1200 x 519
        // becomes 1200 x 520.
        EXPECT_EQ(l.client, QSize(std::max(size.width(), 837), std::max(size.height(), 520))) << size.width();
        // The preview takes every extra pixel of width and height on top of its default 400 x 300.
        EXPECT_EQ(l.preview.size(), QSize(400 + l.client.width() - 837, 300 + l.client.height() - 520));
    }
}

// Which edge each control follows: extra width dx and height dy move it, or
// stretch it, by these multiples.
TEST(MainLayout, ControlsFollowTheirEdges) {
    const MainLayout base = MainLayoutFor(QSize(837, 520));
    for (const QSize size : {QSize(1366, 705), QSize(1920, 1017), QSize(900, 520), QSize(837, 800)}) {
        const MainLayout l = MainLayoutFor(size);
        // At 1366 x 705, dx is 529 and dy is 185. The preview then becomes 929 x 485, and RUN
        // moves right 529 and down 185.
        const int dx = size.width() - 837, dy = size.height() - 520;
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        const struct {
            QRect was, now;
            int moveX, moveY, growW, growH;
        } cases[] = {
            {base.addButton, l.addButton, 0, 0, 0, 0},
            {base.jobList, l.jobList, 0, 0, 0, 1},
            {base.jobListScrollBar, l.jobListScrollBar, 0, 0, 0, 1},
            {base.settingButton, l.settingButton, 0, 1, 0, 0},
            {base.preview, l.preview, 0, 0, 1, 1},
            {base.seekKnob, l.seekKnob, 0, 1, 0, 0},
            {base.play, l.play, 0, 1, 0, 0},
            {base.effects, l.effects, 0, 1, 0, 0},
            {base.sound, l.sound, 1, 1, 0, 0},
            {base.volumeKnob, l.volumeKnob, 1, 1, 0, 0},
            {base.volumeFill, l.volumeFill, 1, 1, 0, 0},
            {base.addSign, l.addSign, 0, 1, 0, 0},
            {base.run, l.run, 1, 1, 0, 0},
            {base.menuBar, l.menuBar, 0, 0, 1, 0},
            {base.seekGroove, l.seekGroove, 0, 1, 1, 0},
        };
        for (const auto& c : cases) {
            const QRect want(c.was.x() + c.moveX * dx, c.was.y() + c.moveY * dy, c.was.width() + c.growW * dx,
                             c.was.height() + c.growH * dy);
            EXPECT_EQ(Text(c.now), Text(want)) << "was " << Text(c.was);
        }
        // The seek knob's travel grows with the width from 370, while the volume bar's travel
        // stays at 40.
        EXPECT_EQ(l.seekBar.travel, 370 + dx);
        EXPECT_EQ(l.volumeBar.travel, 40);
        EXPECT_EQ(l.volumeBar.End(), l.volumeKnob.x());
        // The bottom-right corner of RUN keeps its distance to the window's.
        EXPECT_EQ(l.client.width() - l.run.right(), 837 - base.run.right());
        EXPECT_EQ(l.client.height() - l.run.bottom(), 520 - base.run.bottom());
    }
}

// The pairs of controls that overlap: at the default size only the tool
// bar's buttons touch the list's top row of pixels, as they always did.
std::vector<std::string> Overlaps(const MainLayout& l) {
    std::vector<std::string> out;
    const auto controls = Controls(l);
    // Every unordered pair is tested once: 21 controls make 210 pairs.
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            if (controls[i].second.intersects(controls[j].second))
                out.push_back(std::string(controls[i].first) + " and " + controls[j].first);
    return out;
}

TEST(MainLayout, ControlsStayInsideAndApart) {
    // Only the three top buttons may touch the list, at every size, so growing the window must not
    // create any new overlap.
    const std::vector<std::string> original = {"add and job list", "remove and job list", "clear and job list"};
    for (const QSize size : {QSize(837, 520), QSize(1366, 705), QSize(2560, 1400), QSize(840, 1400), QSize(2560, 525)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        const MainLayout l = MainLayoutFor(size);
        for (const auto& [name, place] : Controls(l))
            EXPECT_TRUE(QRect(QPoint(0, 0), l.client).contains(place)) << name;
        EXPECT_EQ(Overlaps(l), original);
        // The grooves hold their knobs over the whole travel.
        EXPECT_TRUE(l.seekGroove.contains(l.seekKnob.translated(l.seekBar.travel - 1, 0)));
        EXPECT_TRUE(l.volumeGroove.contains(l.volumeKnob));
        EXPECT_TRUE(l.volumeGroove.contains(l.volumeFill));
        // The seek track and the stage under the preview reach as far as the preview.
        EXPECT_EQ(l.stage.right(), l.client.width() - 1);
        // At the default size the stage ends at column 836. The preview, from 436 and 400 wide,
        // ends at 835, one column short of it.
        EXPECT_EQ(l.preview.right() + 1, l.stage.right());
    }
}

}  // namespace
}  // namespace corvane

/*
 * Checks EvaluateKeys, which sets a layer record from its time-ordered keys at a given time and
 * reports whether the layer is present then, for the text, image and shape record kinds. Before
 * the first key the layer is absent and its record left alone; between two keys the fields move
 * linearly; from the last key on it holds the last key. The tests also cover how each kind rounds,
 * which fields never move, shape point lists, and SortKeyList and LayerStart.
 */
#include "layers/key_evaluation.h"

#include <gtest/gtest.h>

#include <optional>

namespace corvane {
namespace {

// Microseconds in a second, the unit of KeyTime and of the times evaluated.
constexpr int64_t kSecond = 1000000;

// Builds a key list of separately owned copies of the given records, in the order given.
template <class Record>
KeyList<Record> Keys(std::initializer_list<Record> records) {
    KeyList<Record> keys;
    for (const Record& r : records) keys.push_back(std::make_unique<Record>(r));
    return keys;
}

// An image key with only its time and opacity set; every other field keeps the record's default.
TMyImage_LAYER ImageKey(int64_t time, int32_t opacity) {
    TMyImage_LAYER k;
    k.KeyTime = time;
    k.Opacity = opacity;
    return k;
}

// Opacity keys at 0 s (0) and 4 s (255), as all three kinds evaluate them;
// nullopt where the layer is absent.
struct OpacityCase {
    // nullopt means EvaluateKeys must return false and leave Opacity at the sentinel.
    int64_t time;
    std::optional<int> opacity;
};

class OpacityBetweenKeys : public ::testing::TestWithParam<OpacityCase> {};

TEST_P(OpacityBetweenKeys, AllKindsAgree) {
    const OpacityCase c = GetParam();
    // A value no case expects, so an untouched record can be told apart from one that was written.
    const int kSentinel = 77;

    TMyTEXT_LAYER t0, t1, text;
    t0.Opacity = 0, t1.Opacity = 255, t1.KeyTime = 4 * kSecond, text.Opacity = kSentinel;
    const bool textShown = EvaluateKeys(text, Keys({t0, t1}), c.time);

    TMyImage_LAYER image;
    image.Opacity = kSentinel;
    const bool imageShown = EvaluateKeys(image, Keys({ImageKey(0, 0), ImageKey(4 * kSecond, 255)}), c.time);

    TMySign_LAYER s0, s1, shape;
    s0.Opacity = 0, s1.Opacity = 255, s1.KeyTime = 4 * kSecond, shape.Opacity = kSentinel;
    const bool shapeShown = EvaluateKeys(shape, Keys({s0, s1}), c.time);

    EXPECT_EQ(textShown, c.opacity.has_value());
    EXPECT_EQ(imageShown, c.opacity.has_value());
    EXPECT_EQ(shapeShown, c.opacity.has_value());
    // When the layer is absent the record keeps the sentinel; otherwise it gets the interpolated
    // opacity.
    const int expected = c.opacity.value_or(kSentinel);  // absent: State untouched
    EXPECT_EQ(text.Opacity, expected);
    EXPECT_EQ(image.Opacity, expected);
    EXPECT_EQ(shape.Opacity, expected);
}

// 1 s is a quarter of the way from 0 to 255: 63.75, which is 64 as rounded. At 4 s minus 1 µs the
// value 254.99994 already rounds to 255.
INSTANTIATE_TEST_SUITE_P(Table, OpacityBetweenKeys,
                         ::testing::Values(OpacityCase{-1, std::nullopt},          // negative presentation time
                                           OpacityCase{0, 0},                      // on the first key
                                           OpacityCase{kSecond, 64},               // 63.75
                                           OpacityCase{2 * kSecond, 128},          // 127.5 rounds to even
                                           OpacityCase{4 * kSecond - 1, 255},      // 254.99994
                                           OpacityCase{4 * kSecond, 255},          // the last key
                                           OpacityCase{100 * kSecond, 255}));      // held for ever after

// An empty key list gives true even at -5 s. The image layer draws nothing at negative times
// without keys, so that refusal comes from Draw, not from here.
TEST(KeyEvaluation, WithoutKeysTheStateIsDrawnAtEveryTime) {
    TMyImage_LAYER state;
    state.Opacity = 200;
    state.PosX = 12.5;
    for (int64_t t : {int64_t(-5) * kSecond, int64_t(0), int64_t(3600) * kSecond}) {
        // Each time starts from a fresh copy, so a change made at one time cannot hide a missing
        // change at the next.
        TMyImage_LAYER s = state;
        EXPECT_TRUE(EvaluateKeys(s, KeyList<TMyImage_LAYER>{}, t));
        EXPECT_EQ(s.Opacity, 200);
        EXPECT_EQ(s.PosX, 12.5);
    }
}

TEST(KeyEvaluation, SingleKeyIsAbsentBeforeItsTimeAndHoldsFromIt) {
    TMyImage_LAYER key = ImageKey(2 * kSecond, 90);
    key.PosX = 33;
    key.ScaleW = 150;
    const auto keys = Keys({key});
    TMyImage_LAYER s;
    s.PosX = 1;
    // 10 ms before the only key the layer is absent, and PosX keeps its 1.
    EXPECT_FALSE(EvaluateKeys(s, keys, 2 * kSecond - 10000));
    EXPECT_EQ(s.PosX, 1);
    // At the key's own time and long after it, every field comes from that one key.
    for (int64_t t : {2 * kSecond, 60 * kSecond}) {
        EXPECT_TRUE(EvaluateKeys(s, keys, t));
        EXPECT_EQ(s.Opacity, 90);
        EXPECT_EQ(s.PosX, 33);
        EXPECT_EQ(s.ScaleW, 150);
    }
}

// Keys at equal times: the later one in the list governs from that time on.
TEST(KeyEvaluation, EqualKeyTimesArePassedOverWithoutDividingByZero) {
    const auto keys = Keys({ImageKey(0, 0), ImageKey(2 * kSecond, 100), ImageKey(2 * kSecond, 200),
                            ImageKey(4 * kSecond, 0)});
    struct Case {
        int64_t time;
        int opacity;
    };
    // At 1 s the value moves from 0 to 100, giving 50. At 2 s the later of the two equal keys
    // gives 200. At 3 s the value runs from that 200 to 0 at 4 s, giving 100.
    for (const Case c : {Case{kSecond, 50}, Case{2 * kSecond, 200}, Case{3 * kSecond, 100}}) {
        TMyImage_LAYER s;
        ASSERT_TRUE(EvaluateKeys(s, keys, c.time)) << c.time;
        EXPECT_EQ(s.Opacity, c.opacity) << c.time;
    }
}

// Text and image angles round the interpolated value; the shape angle and
// every opacity subtract a rounded step. At a tie the two rules part.
TEST(KeyEvaluation, AngleRoundingDiffersBetweenKindsAtATie) {
    TMyTEXT_LAYER t0, t1, text;
    t0.Angle = 1, t1.Angle = 2, t1.KeyTime = 2 * kSecond;
    ASSERT_TRUE(EvaluateKeys(text, Keys({t0, t1}), kSecond));
    EXPECT_EQ(text.Angle, 2);  // round(1.5)

    TMyImage_LAYER i0 = ImageKey(0, 255), i1 = ImageKey(2 * kSecond, 255), image;
    i0.Angle = 1, i1.Angle = 2;
    ASSERT_TRUE(EvaluateKeys(image, Keys({i0, i1}), kSecond));
    EXPECT_EQ(image.Angle, 2);

    TMySign_LAYER s0, s1, shape;
    s0.Angle = 1, s1.Angle = 2, s1.KeyTime = 2 * kSecond;
    ASSERT_TRUE(EvaluateKeys(shape, Keys({s0, s1}), kSecond));
    EXPECT_EQ(shape.Angle, 1);  // 1 - round(-0.5)
}

TEST(KeyEvaluation, TwoTurnsInASecondAndHeldAfter) {
    TMyImage_LAYER k0 = ImageKey(0, 255), k1 = ImageKey(kSecond, 255);
    k1.Angle = 720;
    const auto keys = Keys({k0, k1});
    struct Case {
        int64_t time;
        int64_t angle;
    };
    // Angles are not folded into one turn: a quarter second into 720 gives 180, and after the last
    // key 720 holds.
    for (const Case c : {Case{kSecond / 4, 180}, Case{kSecond / 2, 360}, Case{kSecond, 720}, Case{9 * kSecond, 720}}) {
        TMyImage_LAYER s;
        ASSERT_TRUE(EvaluateKeys(s, keys, c.time));
        EXPECT_EQ(s.Angle, c.angle) << c.time;
    }
}

TEST(KeyEvaluation, ImageFieldsBetweenKeysAndSettingsThatNeverMove) {
    TMyImage_LAYER k0 = ImageKey(0, 255), k1 = ImageKey(4 * kSecond, 255);
    k0.PosX = 10, k1.PosX = 20;
    k0.ScaleW = 100, k1.ScaleW = 103;  // 101.5 at 2 s rounds to 102
    k0.ScaleH = 100, k1.ScaleH = 101;  // 100.5 rounds to 100
    k0.BaseAngle = 5, k1.BaseAngle = 9;
    k0.BlendMode = 3, k1.BlendMode = 4;
    const auto keys = Keys({k0, k1});
    TMyImage_LAYER s;
    // BlendMode and BaseAngle are set apart from both keys, so any copying from a key would show.
    s.BlendMode = 8;
    s.BaseAngle = 1;
    ASSERT_TRUE(EvaluateKeys(s, keys, kSecond));
    // PosX is a double and is not rounded: a quarter of the way from 10 to 20 gives 12.5.
    EXPECT_DOUBLE_EQ(s.PosX, 12.5);
    ASSERT_TRUE(EvaluateKeys(s, keys, 2 * kSecond));
    EXPECT_EQ(s.ScaleW, 102);
    EXPECT_EQ(s.ScaleH, 100);
    EXPECT_EQ(s.BaseAngle, 1);  // copied only from the last key on
    EXPECT_EQ(s.BlendMode, 8);  // never taken from keys
    ASSERT_TRUE(EvaluateKeys(s, keys, 4 * kSecond));
    EXPECT_EQ(s.BaseAngle, 9);
    EXPECT_EQ(s.BlendMode, 8);
}

TEST(KeyEvaluation, TextOpacityStaysOneByteAndOtherSettingsStay) {
    TMyTEXT_LAYER k0, k1, s;
    k0.Opacity = 255, k1.Opacity = 0, k1.KeyTime = 2 * kSecond;
    k0.Color = 0x0000FF, k1.Color = 0x00FF00;
    s.Color = 0x123456;
    ASSERT_TRUE(EvaluateKeys(s, Keys({k0, k1}), kSecond / 2));
    // Half a second is a quarter of the span: 255 - round(63.75) = 191, which stays within one
    // byte.
    EXPECT_EQ(s.Opacity, 191);  // 255 - round(63.75)
    // Colour is not taken from the keys, so the record's own colour remains.
    EXPECT_EQ(s.Color, 0x123456);
}

// A shape key at full opacity with the given points in 16.16 fixed point.
TMySign_LAYER ShapeKey(int64_t time, std::vector<TFixedPoint> points) {
    TMySign_LAYER k;
    k.KeyTime = time;
    k.Opacity = 255;
    k.Points = std::move(points);
    return k;
}

TEST(KeyEvaluation, ShapePointsMovePairwiseInSixteenSixteen) {
    const auto keys = Keys({ShapeKey(0, {{0, 0}, {10 * kFixedOne, 0}}),
                            ShapeKey(3 * kSecond, {{30 * kFixedOne, 3 * kFixedOne}, {10 * kFixedOne, kFixedOne}})});
    TMySign_LAYER s;
    s.Points = {{0, 0}, {0, 0}};
    ASSERT_TRUE(EvaluateKeys(s, keys, kSecond));
    // A third of the way from (0, 0) to (30, 3) pixels gives exactly (10, 1).
    EXPECT_EQ(s.Points[0], (TFixedPoint{10 * kFixedOne, kFixedOne}));
    // 1/3 pixel is 21845.33 in 16.16.
    EXPECT_EQ(s.Points[1], (TFixedPoint{10 * kFixedOne, 21845}));
}

// Lists of different lengths: only the common prefix is read or written.
TEST(KeyEvaluation, ShapePointListsOfDifferentLengths) {
    const TFixedPoint untouched{7, 7};
    const auto keys = Keys({ShapeKey(0, {{0, 0}, {0, 0}, {0, 0}}), ShapeKey(2 * kSecond, {{4, 4}})});

    TMySign_LAYER between;
    between.Points = {untouched, untouched};
    // The keys have 3 and 1 points and the record has 2, so only the first point is written.
    // Halfway from 0 to 4 gives 2, and the second point keeps its value.
    ASSERT_TRUE(EvaluateKeys(between, keys, kSecond));
    EXPECT_EQ(between.Points, (std::vector<TFixedPoint>{{2, 2}, untouched}));

    TMySign_LAYER after;
    after.Points = {untouched, untouched, untouched, untouched};
    ASSERT_TRUE(EvaluateKeys(after, keys, 5 * kSecond));
    // After the last key only its single point is copied; the record's other three points stay as
    // they were.
    EXPECT_EQ(after.Points, (std::vector<TFixedPoint>{{4, 4}, untouched, untouched, untouched}));

    TMySign_LAYER empty;
    // A record with no points keeps none; the keys' points are not appended to it.
    ASSERT_TRUE(EvaluateKeys(empty, keys, kSecond));
    EXPECT_TRUE(empty.Points.empty());
}

TEST(KeyEvaluation, SortKeepsEqualTimesInListOrder) {
    KeyList<TMyImage_LAYER> keys = Keys({ImageKey(3, 1), ImageKey(1, 2), ImageKey(3, 3), ImageKey(0, 4)});
    // The sort is stable: the two keys at time 3 keep their list order, opacity 1 before 3.
    SortKeyList(keys);
    std::vector<int> order;
    for (const auto& k : keys) order.push_back(k->Opacity);
    EXPECT_EQ(order, (std::vector<int>{4, 2, 1, 3}));
    // LayerStart gives 0 both for this sorted list, whose first key is at 0, and for an empty
    // list.
    EXPECT_EQ(LayerStart(keys), 0);
    EXPECT_EQ(LayerStart(KeyList<TMyImage_LAYER>{}), 0);
}

}  // namespace
}  // namespace corvane

#include "document/portamento.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "document/stringtools.h"

namespace sorvane {
namespace {

TPortamento Read(const std::string& pbs, const std::string& pbw, const std::string& pby, const std::string& pbm) {
    TPortamento curve;
    curve.ReadLines(pbs, pbw, pby, pbm);
    return curve;
}

TEST(Portamento, ReadsAndFormatsTheFourKeys) {
    struct Case {
        std::string pbs, pbw, pby, pbm;
        std::vector<TPortaPoint> points;
        std::string outPbs, outPbw, outPby, outPbm;
    };
    const Case cases[] = {
        {"PBS=-40;0", "PBW=20,30", "PBY=5", "PBM=,s",
         {{-40, 0, '\0'}, {-20, 50, 'S'}, {10, 0, 'L'}}, "-40;0.0", "20,30", "5.0,0.0", ",s"},
        // PBS alone makes no curve
        {"PBS=-40;3", "", "", "", {}, "0;0", "10", "0", ""},
        // today's hosts write decimals in widths; shapes r and j keep their letters
        {"PBS=-212;-40", "PBW=180.5,180.5,147,148.5", "PBY=-20,,-10.7,", "PBM=s,r,j",
         {{-212, -400, '\0'}, {-31.5, -200, 'L'}, {149, 0, 'R'}, {296, -107, 'J'}, {444.5, 0, 'S'}},
         "-212;-40.0", "180,180,147,148", "-20.0,0.0,-10.7,0.0", "s,r,j,"},
        {"PBS=0;0", "PBW=036,44,34", "PBY=1,2", "PBM=",
         {{0, 0, '\0'}, {36, 10, 'S'}, {80, 20, 'S'}, {114, 0, 'S'}}, "0;0.0", "36,44,34", "1.0,2.0,0.0", ",,"},
        {"PBS=0;0", "PBW=33.333332", "PBY=x", "PBM=s,r,j,s",
         {{0, 0, '\0'}, {33.333332, 0, 'L'}}, "0;0.0", "33", "0.0", "s"},
        // the other forms the one parser takes
        {"PBS=0;0", "PBW= 20,1e1,+5", "PBY=\xef\xbc\x92,-0", "PBM=",
         {{0, 0, '\0'}, {20, 20, 'S'}, {30, 0, 'S'}, {35, 0, 'S'}}, "0;0.0", "20,10,5", "2.0,0.0,0.0", ",,"},
    };
    for (const Case& c : cases) {
        const TPortamento curve = Read(c.pbs, c.pbw, c.pby, c.pbm);
        ASSERT_EQ(curve.Count(), static_cast<int>(c.points.size())) << c.pbw;
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_DOUBLE_EQ(curve.Points[i].Time, c.points[i].Time) << c.pbw << " point " << i;
            EXPECT_DOUBLE_EQ(curve.Points[i].Pitch, c.points[i].Pitch) << c.pbw << " point " << i;
            EXPECT_EQ(curve.Points[i].Shape, c.points[i].Shape) << c.pbw << " point " << i;
        }
        EXPECT_EQ(curve.FormatPBS(), c.outPbs);
        EXPECT_EQ(curve.FormatPBW(), c.outPbw);
        EXPECT_EQ(curve.FormatPBY(), c.outPby);
        EXPECT_EQ(curve.FormatPBM(), c.outPbm);
        EXPECT_FALSE(curve.Rebuilt) << "a curve as read is not rebuilt";
    }
}

TEST(Portamento, EmptyCurveFormatsAsNeutralKeys) {
    TPortamento curve;
    EXPECT_EQ(curve.FormatPBS(), "0;0");
    EXPECT_EQ(curve.FormatPBW(), "10");
    EXPECT_EQ(curve.FormatPBY(), "0");
    EXPECT_EQ(curve.FormatPBM(), "");
}

TEST(Portamento, HoldsAtMostFiftyPoints) {
    TPortamento curve;
    for (int i = 0; i < 50; ++i) EXPECT_EQ(curve.AddPoint("S", i, 0), i);
    EXPECT_EQ(curve.AddPoint("S", 99, 5), -1);
    EXPECT_EQ(curve.Count(), 50);
    EXPECT_EQ(curve.Points.back().Time, 49);
    EXPECT_TRUE(curve.Rebuilt);
    curve.Clear();
    EXPECT_EQ(curve.AddPoint("", 0, 0), 0);

    // keys with more widths than the curve can hold drop the rest silently
    std::string pbw = "PBW=1";
    for (int i = 0; i < 60; ++i) pbw += ",1";
    EXPECT_EQ(Read("PBS=0;0", pbw, "PBY=", "PBM=").Count(), 50);
}

TEST(Portamento, PitchesFormatOnTheirTenthsWithoutNegativeZero) {
    TPortamento curve;
    curve.AddPoint("", -0.2, -0.4);  // -0.04 semitone tenths round to "0.0", never "-0.0"
    curve.AddPoint("R", 25.5, 5);
    EXPECT_EQ(curve.FormatPBS(), "0;0.0");
    EXPECT_EQ(curve.FormatPBW(), "26");
    EXPECT_EQ(curve.FormatPBY(), "0.5");
    EXPECT_EQ(curve.FormatPBM(), "r");
}

// Pitches take a shortcut past the fixed format; it must give the same bytes,
// above all next to the halves where the two could round apart.
TEST(Portamento, PitchesFormatAsTheFixedFormatDoes) {
    std::mt19937_64 rng(7);
    std::vector<double> cents = {0.5, 1.5, 2.5, -2.5, 0.05 * 10, 1e14, -1e14, 1e15, 123456789.25, -0.49999999999};
    for (int i = 0; i < 100000; ++i) {
        const double tenths = static_cast<double>(static_cast<long long>(rng() % 2000001) - 1000000);
        // a half-tenth with a last-digit wobble, and plain random values of many sizes
        cents.push_back(tenths + 0.5 + std::ldexp(static_cast<double>(static_cast<int>(rng() % 9) - 4), -40));
        cents.push_back(std::ldexp(static_cast<double>(rng() % (1ull << 53)), -static_cast<int>(rng() % 64)) *
                        (rng() % 2 ? -1 : 1));
    }
    for (const double c : cents) {
        TPortamento curve;
        curve.AddPoint("", 0, 0);
        curve.AddPoint("", 1, c);
        ASSERT_EQ(curve.FormatPBY(), FormatFixed(c / 10, 1)) << c;
    }
}

}  // namespace
}  // namespace sorvane

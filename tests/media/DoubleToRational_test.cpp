/*
 * Checks DoubleToRational against a table of values and limits with their expected numerators and
 * denominators. It also covers non-finite inputs and a huge value that must be brought within the
 * limit. The table and huge-value tests load the converter libraries first; the non-finite test
 * does not.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "media/DoubleToRational.h"
#include "media/FFmpegLoader.h"

using namespace vek;

namespace {

TEST(DoubleToRational, FindsTheFractionWithinTheLimit)
{
    struct TCase {
        double X;
        int Max;
        int Num, Den;
    };
    // Each case gives a value, the largest allowed numerator or denominator, and the expected
    // fraction. With limit 255, 30000/1001 becomes 30/1 because 1001 is over the limit.
    const TCase cases[] = {
        {25.0, 255, 25, 1},
        {0.0, 255, 0, 1},
        {30000.0 / 1001.0, 65535, 30000, 1001},
        // The value is first held as n / 2^24 (the shift count wraps at 32), and within a
        // limit this large that fraction is matched more closely than by 30000/1001.
        {30000.0 / 1001.0, 1001000, 769001, 25659},
        {30000.0 / 1001.0, 255, 30, 1},
        {29.97, 1001000, 2997, 100},
        {16.0 / 9.0, 255, 16, 9},
        {4.0 / 3.0 * 576 / 720, 255, 16, 15}, // PAL 4:3 sample aspect
        {-2.5, 255, -5, 2},
        {1.0 / 3.0, 255, 1, 3},
        {3.14159265, 100, 22, 7},
        {3.14159265, 10, 3, 1}, // 22/7 does not fit
    };
    ASSERT_TRUE(FFmpegLoader().Load(ConverterLibSet)) << FFmpegLoader().LastError();
    for (const TCase& c : cases) {
        const AVRational r = DoubleToRational(c.X, c.Max);
        EXPECT_EQ(r.num, c.Num) << c.X;
        EXPECT_EQ(r.den, c.Den) << c.X;
    }
}

TEST(DoubleToRational, NonFiniteValuesGiveZeroDenominators)
{
    // Non-finite input gives a zero denominator: NaN yields 0/0 and minus infinity yields -1/0.
    const AVRational nan = DoubleToRational(std::numeric_limits<double>::quiet_NaN(), 255);
    EXPECT_EQ(nan.num, 0);
    EXPECT_EQ(nan.den, 0);
    const AVRational inf = DoubleToRational(-std::numeric_limits<double>::infinity(), 255);
    EXPECT_EQ(inf.num, -1);
    EXPECT_EQ(inf.den, 0);
}

TEST(DoubleToRational, HugeValuesStayWithinTheLimit)
{
    ASSERT_TRUE(FFmpegLoader().Load(ConverterLibSet)) << FFmpegLoader().LastError();
    // 1e30 has no fraction under 1000 near its value, so the test only bounds the result:
    // numerator in 1..1000 and denominator at least 1.
    const AVRational r = DoubleToRational(1e30, 1000);
    EXPECT_GT(r.num, 0);
    EXPECT_LE(r.num, 1000);
    EXPECT_GE(r.den, 1);
}

} // namespace

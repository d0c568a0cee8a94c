// The owning lists and the gain rational.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "timeline/gain_rational.h"
#include "timeline/lists.h"

namespace {

// Append links each node to its neighbours, with a null prev at the head and a null next at the
// tail, and iteration runs from head to tail.
TEST(Lists, AppendLinksBothWaysAndIteratesInOrder) {
    CMList<std::string> list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    list.Append("a");
    list.Append("b");
    list.Append("c");
    ASSERT_EQ(3u, list.count);
    EXPECT_EQ(nullptr, list.head->prev);
    EXPECT_EQ(nullptr, list.tail->next);
    EXPECT_EQ(list.head->next->next, list.tail);
    EXPECT_EQ(list.tail->prev->prev, list.head);
    std::vector<std::string> seen(list.begin(), list.end());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), seen);

    list.Clear(); // releases the nodes and the strings in them (checked by the sanitizers)
    EXPECT_EQ(nullptr, list.head);
    EXPECT_EQ(nullptr, list.tail);
    EXPECT_EQ(0u, list.count);
    // After Clear the list can be used again: one append makes the new node both head and tail.
    list.Append("again");
    EXPECT_EQ(list.head, list.tail);
}

TEST(Lists, PointerListDoesNotOwnWhatItPointsTo) {
    int values[2] = {1, 2};
    {
        CTList<int*> list;
        list.Append(&values[0]);
        list.Append(&values[1]);
        int sum = 0;
        // Iteration yields the stored pointers themselves, so the sum reads 1 + 2 = 3 through
        // them.
        for (int* p : list) {
            sum += *p;
        }
        EXPECT_EQ(3, sum);
    } // destroying the list must not touch the ints (a stack array: freeing it would crash)
    EXPECT_EQ(2, values[1]);
}

// GainToRational gives numerator over 2^29 (536870912), truncating the float product and
// saturating at the int32 limits. 4.0 gives 2^31, one past kMax, so it clamps, while -4.0 gives
// exactly -2^31 = kMin without clamping, and NaN gives 0 with the flag set.
TEST(GainRational, SinglePrecisionTruncationAndSaturation) {
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    const int32_t kMin = std::numeric_limits<int32_t>::min();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float gain;
        int32_t numerator;
        bool clamped;
    } cases[] = {
        {1.0f, 536870912, false},
        {0.5f, 268435456, false},
        {0.0f, 0, false},
        {0.1f, 53687092, false}, // 0.1f * 2^29 in float is 53687092.0
        {-0.25f, -134217728, false},
        {3.9999998f, 2147483520, false}, // the largest float below 4.0
        {4.0f, kMax, true},
        {100.0f, kMax, true},
        {inf, kMax, true},
        {-4.0f, kMin, false}, // exactly representable
        {-4.5f, kMin, true},
        {std::nanf(""), 0, true},
    };
    for (const auto& c : cases) {
        // The flag starts at the opposite of the expected value, so each case proves that the
        // function writes it.
        bool clamped = !c.clamped;
        const GainRational r = omfx::GainToRational(c.gain, &clamped);
        EXPECT_EQ(c.numerator, r.numerator) << c.gain;
        EXPECT_EQ(536870912, r.denominator) << c.gain;
        EXPECT_EQ(c.clamped, clamped) << c.gain;
    }
}

} // namespace

/*
 * Checks the text helpers that turn a playback time into a minutes:seconds clock. twoDigitField
 * pads a number's text to two places. The two converters, one from milliseconds and one from
 * seconds, must give the same text for the same whole second and keep five characters below 100
 * minutes. Past that the minutes grow, and negative input shows zero.
 */
#include "timeline/clock_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(TwoDigitField, KeepsTheLastTwoCharactersAfterALeadingZero)
{
    // Each case prepends a zero and keeps the last two characters: "7" gives "07", "123" gives
    // "0123" and then "23", and the empty text gives only "0".
    const struct
    {
        const char *text;
        const char *field;
    } cases[] = {{"7", "07"}, {"0", "00"}, {"42", "42"}, {"123", "23"}, {"35791", "91"}, {"", "0"}};
    for (const auto &c : cases)
        EXPECT_EQ(twoDigitField(QString::fromLatin1(c.text)), QString::fromLatin1(c.field)) << c.text;
}

TEST(ClockText, FromMilliseconds)
{
    const struct
    {
        // Milliseconds are cut down to whole seconds, so 999 still shows 00:00; 754000 ms is 754
        // s, or 12 min 34 s, and INT_MAX ms is 2147483 s, or 35791 min 23 s.
        int positionMs;
        const char *text;
    } cases[] = {
        {0, "00:00"},         {999, "00:00"},        {1000, "00:01"},       {59999, "00:59"},    {60000, "01:00"},
        {754000, "12:34"},    {5999999, "99:59"},    {6000000, "100:00"},   {6000999, "100:00"}, {7425000, "123:45"},
        {59999999, "999:59"}, {60000000, "1000:00"}, {INT_MAX, "35791:23"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(clockTextFromMilliseconds(c.positionMs), QString::fromLatin1(c.text)) << c.positionMs;
}

TEST(ClockText, FromSeconds)
{
    const struct
    {
        int lengthSeconds;
        // INT_MAX seconds is 35791394 minutes and 7 seconds, so even the largest value keeps a
        // two-digit seconds field.
        const char *text;
    } cases[] = {{0, "00:00"},      {59, "00:59"},      {61, "01:01"},           {205, "03:25"},
                 {3600, "60:00"},   {5999, "99:59"},    {6000, "100:00"},        {7425, "123:45"},
                 {59999, "999:59"}, {60000, "1000:00"}, {INT_MAX, "35791394:07"}};
    for (const auto &c : cases)
        EXPECT_EQ(clockTextFromSeconds(c.lengthSeconds), QString::fromLatin1(c.text)) << c.lengthSeconds;
}

TEST(ClockText, BothFormsAgreeOnTheSameTime)
{
    // Integer division drops the fraction, so 61500 ms and 61 s both read 01:01.
    for (const int positionMs : {0, 999, 61500, 754321, 5999999, 7425000, INT_MAX})
        EXPECT_EQ(clockTextFromMilliseconds(positionMs), clockTextFromSeconds(positionMs / 1000)) << positionMs;
}

// Below 100 minutes every time is exactly five characters, so the canvas layout never moves; from
// 100 minutes on the minutes grow instead of wrapping to a smaller, wrong time.
TEST(ClockText, FiveCharactersBelowOneHundredMinutesAndNoWrapAbove)
{
    for (int seconds = 0; seconds < 6000; seconds += 7)
        EXPECT_EQ(clockTextFromSeconds(seconds).size(), 5) << seconds;
    for (int seconds = 6000; seconds < 60000; seconds += 997) {
        const QString text = clockTextFromSeconds(seconds);
        EXPECT_EQ(text.size(), 6) << seconds;
        // The first three characters are minutes and the last two are seconds, so 6000 reads
        // "100:00" and adds back to 6000.
        EXPECT_EQ(text.left(3).toInt() * 60 + text.right(2).toInt(), seconds) << text.toStdString();
    }
}

// The player reports −1 when it has no position; the clock then shows zero, not "-0:-1".
TEST(ClockText, NegativeTimesShowZero)
{
    for (const int value : {-1, -999, -1000, -61000, INT_MIN}) {
        EXPECT_EQ(clockTextFromMilliseconds(value), QStringLiteral("00:00")) << value;
        EXPECT_EQ(clockTextFromSeconds(value), QStringLiteral("00:00")) << value;
    }
}

} // namespace

// Edit-rate conversion and timecode.
#include "toolkit/omf_toolkit.h"
#include "toolkit/tk_model.h"

using namespace omfx::tk;

namespace {

using Int128 = __int128;

// floor(a / b) and ceil(a / b) for b > 0.
Int128 FloorDiv(Int128 a, Int128 b) {
    Int128 q = a / b;
    // Division truncates toward zero, so an inexact negative quotient is one too high.
    // FloorDiv(-7, 2) first gets -3, then gives -4.
    if (a % b != 0 && a < 0) {
        --q;
    }
    return q;
}

Int128 CeilDiv(Int128 a, Int128 b) {
    Int128 q = a / b;
    // CeilDiv(7, 2) first gets 3, then gives 4; CeilDiv(-7, 2) stays at -3.
    if (a % b != 0 && a > 0) {
        ++q;
    }
    return q;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// Example: position 1 at 24/1 into 30/1 is 1*1*30 / (24*1) = 1.25. That gives 1 with kRoundFloor
// and 2 with kRoundCeiling.
omfErr_t omfiConvertEditRate(omfRational_t srcRate, omfPosition_t srcPosition,
                             omfRational_t destRate, omfRounding_t howRound,
                             omfPosition_t* destPosition) {
    if (destPosition == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    if (!ValidRate(srcRate) || !ValidRate(destRate)) {
        return OM_ERR_BADRATE;
    }
    // Any value other than the two rounding modes is reported as OM_ERR_NULL_PARAM.
    if (howRound != kRoundCeiling && howRound != kRoundFloor) {
        return OM_ERR_NULL_PARAM;
    }
    // position / srcRate seconds, times destRate: position * srcDen * destNum / (srcNum * destDen).
    const Int128 numerator =
        static_cast<Int128>(srcPosition) * srcRate.denominator * destRate.numerator;
    // Both products are formed in 128 bits, so only the final quotient has to fit in 64 bits.
    const Int128 denominator = static_cast<Int128>(srcRate.numerator) * destRate.denominator;
    const Int128 result = howRound == kRoundCeiling ? CeilDiv(numerator, denominator)
                                                    : FloorDiv(numerator, denominator);
    if (result > INT64_MAX || result < INT64_MIN) {
        return OM_ERR_OVERFLOW;
    }
    *destPosition = static_cast<omfPosition_t>(result);
    return OM_ERR_NONE;
}

// Counts frames from 00:00:00:00. Hours have no upper bound beyond omfInt16.
omfErr_t TimecodeToOffset(omfInt16 fps, omfInt16 hours, omfInt16 minutes, omfInt16 seconds,
                          omfInt16 frames, omfDropType_t drop, omfFrameOffset_t* result) {
    if (result == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    if (fps <= 0 || hours < 0 || minutes < 0 || minutes >= 60 || seconds < 0 || seconds >= 60 ||
        frames < 0 || frames >= fps) {
        return OM_ERR_TIMECODE;
    }
    const int64_t wholeSeconds = int64_t{hours} * 3600 + int64_t{minutes} * 60 + seconds;
    int64_t count = wholeSeconds * fps + frames;
    // Drop-frame numbering exists for 30 (29.97) and 60 (59.94) frames per second: the first two
    // (four) frame numbers of every minute are skipped, except in minutes divisible by ten. At any
    // other rate nothing is dropped.
    if (drop == kTcDrop && (fps == 30 || fps == 60)) {
        const int64_t dropped = fps / 15;
        // At 30 fps, 00:01:00;00 and 00:01:00;01 are rejected, while 00:10:00;00 is accepted.
        if (minutes % 10 != 0 && seconds == 0 && frames < dropped) {
            return OM_ERR_TIMECODE; // a frame number that drop-frame counting skips
        }
        const int64_t totalMinutes = int64_t{hours} * 60 + minutes;
        // Example: 01:00:00;00 at 30 fps is 3600*30 = 108000 frames. Of its 60 whole minutes, 6
        // are multiples of ten, so 2*54 = 108 frames are dropped, leaving 107892.
        count -= dropped * (totalMinutes - totalMinutes / 10);
    }
    *result = count;
    return OM_ERR_NONE;
}

omfErr_t omfsStringToTimecode(const char* text, omfRational_t frameRate, omfTimecode_t* timecode) {
    if (text == nullptr || timecode == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    if (!ValidRate(frameRate)) {
        return OM_ERR_BADRATE;
    }
    // Whole frames per second: the rate rounded to the nearest integer (29.97 counts as 30).
    const int64_t nominal =
        (int64_t{frameRate.numerator} + frameRate.denominator / 2) / frameRate.denominator;
    // The rate is kept within 1..32767 because it is passed on as omfInt16 and stored as uint16.
    if (nominal <= 0 || nominal > 32767) {
        return OM_ERR_TIMECODE;
    }
    int fields[4] = {0, 0, 0, 0};
    bool drop = false;
    const char* p = text;
    // Reads four fields of one or two digits, separated by ':', ';' or '.'. A ';' or '.' at any of
    // the three separators marks drop-frame, so "01:00:00;00" at 30000/1001 gives drop and 107892.
    // A third digit in a field is not a separator and fails.
    for (int i = 0; i < 4; ++i) {
        int digits = 0;
        while (IsDigit(*p) && digits < 2) {
            fields[i] = fields[i] * 10 + (*p - '0');
            ++p;
            ++digits;
        }
        if (digits == 0) {
            return OM_ERR_TIMECODE;
        }
        if (i < 3) {
            if (*p == ';' || *p == '.') {
                drop = true;
            } else if (*p != ':') {
                return OM_ERR_TIMECODE;
            }
            ++p;
        }
    }
    if (*p != '\0') {
        return OM_ERR_TIMECODE;
    }
    omfFrameOffset_t offset = 0;
    const omfDropType_t dropType = drop ? kTcDrop : kTcNonDrop;
    if (omfErr_t s =
            TimecodeToOffset(static_cast<omfInt16>(nominal), static_cast<omfInt16>(fields[0]),
                             static_cast<omfInt16>(fields[1]), static_cast<omfInt16>(fields[2]),
                             static_cast<omfInt16>(fields[3]), dropType, &offset);
        s != OM_ERR_NONE) {
        return s;
    }
    // The result must fit startFrame, which is 32-bit.
    if (offset > INT32_MAX) {
        return OM_ERR_TIMECODE;
    }
    timecode->startFrame = static_cast<int32_t>(offset);
    // At rates other than 30 and 60 the drop flag is still stored, although no frames were dropped
    // in the count.
    timecode->drop = dropType;
    timecode->fps = static_cast<uint16_t>(nominal);
    return OM_ERR_NONE;
}

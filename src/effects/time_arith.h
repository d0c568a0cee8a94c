// Edit-rate and timecode arithmetic: gain multipliers as rationals, sample positions as edit units,
// whole timecode frame rates, and frame counts as timecode. The rounding rules here fix numbers
// written into the OMF file; several steps are deliberately done in single precision.
#pragma once

#include <cstdint>

#include "toolkit/omf_toolkit.h"

// Denominator of every gain rational (2^29) and the largest numerator written (gain 1.998046875).
constexpr int32_t kRationalGainDenominator = 536870912;
constexpr int32_t kRationalGainNumeratorMax = 1072693248;

// A gain multiplier as numerator / 2^29: 29.97 (within 0.01) is the special value 2997/100; at
// most four decimal places survive, the product is formed in single precision and truncated, and
// the numerator is capped at kRationalGainNumeratorMax.
omfRational_t RationalFromDouble(double value);

// Whole frames per second used for timecode at `editRate` (30, 25 or 24), 0 for an unknown rate.
// The rate is rounded up first, so 23.976 counts as 24 and 29.97 as 30.
uint16_t NominalFramesPerSecond(omfRational_t editRate);

// `position` in `source` units converted to `target` units. A remainder of more than 0.499 of a
// unit rounds up; a result under one unit becomes 1 when more than a tenth of a unit; with
// `minimumTwo` a result under two units becomes 2. Single-precision arithmetic throughout.
int64_t SamplesToEditUnits(omfRational_t target, omfRational_t source, bool minimumTwo,
                           uint32_t position);

struct TimecodeFields {
    int16_t hours;
    int16_t minutes;
    int16_t seconds;
    int16_t frames;
};

// Splits a frame count into hours, minutes, seconds and frames. Non-drop counting at `fps` (nothing
// is written when fps is 0); drop-frame counting is always 29.97 drop-frame. Hours do not wrap.
void FramesToTimecode(int32_t count, uint16_t fps, bool dropFrame, TimecodeFields* tc);

// Writes the two digits of each field into `text`, which already holds an 11-character template
// such as "00:00:00:00" or "00;00;00;00"; the separators at positions 2, 5 and 8 are kept.
void TimecodeDigits(const TimecodeFields& tc, char text[12]);

#pragma once

// The ranges the settings pages offer. A number read from the storage can be
// anything, so whoever reads one of these values clamps it to its range
// before it reaches a control, a geometry or a picture size.

#include "applicationservices.h"

#include <QtGlobal>

struct IntRange
{
    int minimum;
    int maximum;
    int clamp(int value) const { return qBound(minimum, value, maximum); }
};

struct RealRange
{
    double minimum;
    double maximum;
    double clamp(double value) const { return value >= minimum ? (value <= maximum ? value : maximum) : minimum; }
};

// Main page
constexpr IntRange autosavePeriodRange{10, 10000};
constexpr IntRange loadLastCountRange{0, 99};
constexpr IntRange recentsCountRange{0, 30};
constexpr RealRange faceRateCoefRange{0.0, largestFaceRateCoef};
constexpr double faceRateCoefStep = 0.25;
constexpr IntRange faceVersionRange{1, 3};
// DecimalPoint: 0 point or comma, 1 point only, 2 comma only.
constexpr IntRange decimalPointRange{0, 2};

// Text page
constexpr IntRange lengthWithoutWaitRange{0, 100000};
constexpr IntRange waitingTimeRange{0, 10000};
constexpr IntRange tabSizeRange{10, 500};

// Reminder page: each side of the floating button, in pixels.
constexpr IntRange spriteSideRange{64, 2000};

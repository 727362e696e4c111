#pragma once

// The picture of a running delay: the main window shows it on the delay
// command and as its window icon while the delay counts down.

class QPixmap;

// The seconds up to a minute, then the minutes begun, at most 99; 0 when none are left.
int delayIconNumber(int secondsLeft);
// The delay picture with that number drawn in its middle.
QPixmap delayIconPixmap(int secondsLeft);

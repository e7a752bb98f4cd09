#pragma once

// The tilt filter: turns raw accelerometer samples into two smoothed look
// angles (radians) measured from a calibrated neutral pose. A sample that is
// not a sensor's (smooth false: the desktop's keys and mouse set the tilt
// exactly) is taken as it comes, with neither the easing nor the jitter
// threshold, so the aim follows it at once. Game thread only.
bool AccelTransformAndFilter(float &x, float &y, float &z, float &outX, float &outY, bool smooth = true);
// Takes the last sample as the neutral pose and zeroes both angles.
bool AccelCalibrate();
bool AccelCanCalibrate();
// The neutral pose's two angles (radians), as the last calibration took them.
void AccelNeutral(float &x, float &y);
void AccelSetInvertLook(bool invert);
// Back to the state at program start (tests).
void AccelResetFilter();

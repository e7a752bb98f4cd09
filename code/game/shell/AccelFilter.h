#pragma once

// The tilt filter: turns raw accelerometer samples into two smoothed look
// angles (radians) measured from a calibrated neutral pose. Game thread only.
bool AccelTransformAndFilter(float &x, float &y, float &z, float &outX, float &outY);
// Takes the last sample as the neutral pose and zeroes both angles.
bool AccelCalibrate();
bool AccelCanCalibrate();
// The neutral pose's two angles (radians), as the last calibration took them.
void AccelNeutral(float &x, float &y);
void AccelSetInvertLook(bool invert);
// Back to the state at program start (tests).
void AccelResetFilter();

#pragma once

// Angle constants of the engine math (single precision, exact bit patterns).
constexpr float TOLVANE_PI = 0x1.921fb6p+1f;          // 3.14159274
constexpr float TOLVANE_TWO_PI = 0x1.921fb6p+2f;      // 6.28318548
constexpr float TOLVANE_M_DEG2RAD = 0x1.1df46cp-6f;   // 0.0174532942, one ulp above pi/180
constexpr float TOLVANE_M_RAD2DEG = 0x1.ca5dcp+5f;    // 57.2957764

// Shared threshold of the vector, quaternion and matrix helpers (1e-5).
extern const float kVector3Epsilon;

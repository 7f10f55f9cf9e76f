// Sine, cosine and arctangent by table, and the integer square root.
// The three tables are the fixed buffers of InitEngineMemory, filled from "MATH.DAT".
#pragma once
#include <cstdint>

#include "base/fixed.h"

constexpr int SINE_ENTRIES = 2048;
constexpr int ATAN_ENTRIES = 1024;
constexpr int MATH_FILE_SIZE = 20480;

extern Fixed* sineTable;    // 2048 entries
extern Fixed* cosineTable;  // 2048 entries
extern Fixed* atanTable;    // 1024 entries

inline Fixed FixSin(std::int32_t angle) { return sineTable[angle & 2047]; }
inline Fixed FixCos(std::int32_t angle) { return cosineTable[angle & 2047]; }
// Direction of (x, y) as a Fixed angle in [0, 0x8000000); FixAtan2(0, 0) is 0.
Fixed FixAtan2(Fixed x, Fixed y);
// Square root of a non-negative 32-bit integer, rounded up eagerly; n <= 1 unchanged.
std::int32_t ISqrt(std::int32_t n);

// Reads the tables from the archive entry "MATH.DAT".
void LoadMathTables();

// The contents of "MATH.DAT" generated from the definitions (each entry rounded to nearest).
void GenerateMathTables(Fixed sine[SINE_ENTRIES], Fixed cosine[SINE_ENTRIES], Fixed atan[ATAN_ENTRIES]);

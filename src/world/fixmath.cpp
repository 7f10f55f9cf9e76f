// Provisional; replaced by the maths implementation.
#include "world/fixmath.h"

Fixed* sineTable;
Fixed* cosineTable;
Fixed* atanTable;

Fixed FixAtan2(Fixed, Fixed) { return 0; }
std::int32_t ISqrt(std::int32_t n) { return n; }
void LoadMathTables() {}
void GenerateMathTables(Fixed*, Fixed*, Fixed*) {}

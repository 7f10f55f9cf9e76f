// Provisional; replaced by the frame-timing implementation.
#include "shell/timing.h"

Fixed fps = 12 * 65536;
Fixed secondsPerFrame = 5461;
Fixed tu = 546133;
Fixed* frameScaleTable;
Fixed measuredFrames;
Stamp framesDrawn;

void SetFrameRate(Fixed) {}
Fixed ScaleToFrame(Fixed v) { return FixMul(v, secondsPerFrame); }
void SetRateMeasurement(Fixed, Fixed) {}
void StartFrameTiming() {}
void StopFrameTiming() {}
void AdvanceFrame() {}
void TickWorld() {}
void DrawFpsBar() {}

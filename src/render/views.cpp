// Provisional; replaced by the view system.
#include "render/views.h"

void InitViewSystem(std::int32_t, std::int32_t) {}
void ConfigureView(View*) {}
void RenderAllViews() {}
void RenderView(View*) {}
void BeginViewFrame() {}
void SetProbePoint(std::int16_t, std::int16_t) {}
std::uint16_t GetProbeResult(void**, Fixed*) { return 0; }

// The program: start-up in its fixed order, the frame loop, shut-down and the
// statistics, and the fatal-error path.
#pragma once
#include <cstdint>
#include <string>

#include "world/records.h"

constexpr const char* ENGINE_VERSION = "0.63";
constexpr std::size_t ZONE_NAME_SIZE = 256;

extern char zoneName[ZONE_NAME_SIZE];

// Runs the whole program; the result is the exit status (a fatal error's code).
int RunProgram(int argc, char** argv);

// The start zone's archive name from the first argument (null: none given): upper-cased,
// ".ZON" appended when it has no dot. False when it does not fit in 255 characters.
bool MakeZoneName(const char* argument, char out[ZONE_NAME_SIZE]);

void InitEngine();
void ShutdownEngine();

constexpr std::int32_t DEFAULT_DEAD_ZONE = 8;

// What start-up takes from the command line; the defaults are those of no options.
struct StartSettings {
    std::int32_t deadZoneX = DEFAULT_DEAD_ZONE;  // mouse dead zones
    std::int32_t deadZoneY = DEFAULT_DEAD_ZONE;
    std::int32_t timerRate = 0;  // timer ticks a second, 19 to 100; 0: the standard 18.2
    std::int32_t check = 1;      // the frame-rate measurement window is 1 / 2^check s (1 to 3)
};
// Start-up from the graphics mode to the frame-rate measurement, in the program's order:
// graphics mode, keyboard, mouse, engine, view system, timer. The archive is open. For the
// program, and for whatever plays a session in-process as the program would.
void StartPlatformAndEngine(const StartSettings& settings);

// The console texts of start-up and shut-down (code page 437).
std::string BannerText(const char* version);
std::string MemoryReportText(std::uint32_t largestFreeBlock);
// "Total frames drawn", and the rate when more than a hundredth of a second passed.
std::string StatisticsText(Stamp frames, std::int64_t elapsedHundredths);

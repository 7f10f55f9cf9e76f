// The program: the command line, the start-up texts, the native frame loop (with its
// frame limit and the timedemo clock), the statistics, and the fatal-error path.
#pragma once
#include <cstdint>
#include <string>

#include "shell/engine.h"
#include "world/records.h"

constexpr const char* ENGINE_VERSION = "0.63";
constexpr std::size_t ZONE_NAME_SIZE = 256;

extern char zoneName[ZONE_NAME_SIZE];

// Runs the whole program; the result is the exit status (a fatal error's code).
int RunProgram(int argc, char** argv);

// The start zone's archive name from the first argument (null: none given): upper-cased,
// ".ZON" appended when it has no dot. False when it does not fit in 255 characters.
bool MakeZoneName(const char* argument, char out[ZONE_NAME_SIZE]);

// The console texts of start-up and shut-down (code page 437).
std::string BannerText(const char* version);
std::string MemoryReportText(std::uint32_t largestFreeBlock);
// "Total frames drawn", and the rate when more than a hundredth of a second passed.
std::string StatisticsText(Stamp frames, std::int64_t elapsedHundredths);

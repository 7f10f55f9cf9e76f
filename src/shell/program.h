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

// The same run in steps, for a host that must return between frames (a web page, which
// passes hostCanWait false): StartProgram does what comes before the frame loop, and is
// false when the run has ended already (usage, --help, a fatal error; *status then holds
// the exit status); ProgramFrame plays one pass and is false once the loop has ended, or
// the run with a fatal error (*status set); StopProgram then gives the shut-down, the
// statistics and the exit status of a run that was not ended by a fatal error.
bool StartProgram(int argc, char** argv, bool hostCanWait, int* status);
bool ProgramFrame(int* status);
int StopProgram();

// The start zone's archive name from the first argument (null: none given): upper-cased,
// ".ZON" appended when it has no dot. False when it does not fit in 255 characters.
bool MakeZoneName(const char* argument, char out[ZONE_NAME_SIZE]);

// The console texts of start-up and shut-down (code page 437).
std::string BannerText(const char* version);
std::string MemoryReportText(std::uint32_t largestFreeBlock);
// "Total frames drawn", and the rate when more than a hundredth of a second passed.
std::string StatisticsText(Stamp frames, std::int64_t elapsedHundredths);

// Whole-program runs: zav started headless in a scratch directory, with its standard
// output, standard error and exit status collected.
#pragma once
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fixtures/scratch.h"
#include "fixtures/world.h"
#include "zavtool/content_build.h"

struct ZavRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Runs `program args` in `dir` with no display and a UTF-8 locale; `prefix` goes before
// the program (for example "timeout -s INT 2").
inline ZavRun RunIn(const std::string& dir, const std::string& program, const std::string& args,
                    const std::string& prefix = "") {
    const std::string command = "cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C.UTF-8 " + prefix +
                                " '" + program + "' " + args + " >zav-out.txt 2>zav-err.txt </dev/null";
    ZavRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(dir + "/zav-out.txt");
    run.err = ReadText(dir + "/zav-err.txt");
    return run;
}

inline ZavRun RunZav(const std::string& dir, const std::string& args, const std::string& prefix = "") {
    return RunIn(dir, ZAV_EXE, args, prefix);
}

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The one-room zone whose object is the player ("OPLAY"), able to walk and turn.
inline ZoneFile WalkingZone() {
    ZoneFile zone = fixture::RoomZone();
    ZoneObject& player = zone.objects[0];
    player.handler = ZoneName::from("OPLAY");
    player.maxSpeed = ZoneMotionValues{{64, 64, 64, 180}};
    player.accel = ZoneMotionValues{{256, 256, 256, 1440}};
    zone.trailer.motion = ZoneMotionValues{{128, 128, 128, 90}};
    return zone;
}

// A data directory whose ZAV.DAT holds the maths tables, the fixture palette and sky,
// and the one-room zone with a walking player as "ZAV.ZON".
inline void WriteRoomArchive(const std::string& dir, const std::string& tour = "") {
    fixture::Archive archive;
    archive.Add("MATH.DAT", MathFileBytes());
    archive.AddZone("ZAV.ZON", WalkingZone());
    if (!tour.empty()) archive.Add("TOUR.TXT", Bytes(tour.begin(), tour.end()));
    archive.WriteTo(dir + "/ZAV.DAT");
}

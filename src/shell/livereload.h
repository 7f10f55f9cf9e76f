// Live reload (-watch DIR): while the game runs, a change to any source under DIR is
// rebuilt with the same code as `zavtool build`, and the current zone is reloaded in
// place from the rebuilt archive; the player keeps position, heading and view. A source
// with problems prints them and the zone that runs goes on. Headless the sources are
// looked at every 35 frames and a change is built at that frame, so that a run is the
// same however long a build takes; in a window a worker thread looks 25 times a second
// and builds, and the frame loop swaps the rebuilt zone in between two frames. Rebuilt
// archives go to a directory made for the run in the system's temporary directory
// (removed at the end), each under a name of its own: the archive the zone runs from is
// never written over.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What building a content tree gave: the archive written, and the lines to show.
struct ContentRebuild {
    bool built = false;
    std::vector<std::string> lines;
};
// Builds the tree `dir` into `archive`; with `base`, as an add-on over that archive. The
// engine has no builder of its own: the program that links one sets it.
using ContentBuilderHook = ContentRebuild (*)(const std::string& dir, const std::string& archive,
                                              const std::string& base);
void SetContentBuilder(ContentBuilderHook hook);
// zavtool's library offers one (RebuildContentTree, zavtool/content_build.h), which zav's
// main sets.

struct WatchSetup {
    std::string dir;                  // the content tree
    std::string archive;              // the run's base archive
    std::vector<std::string> addOns;  // the run's -file archives, in order
    bool headless = false;
};

// Remembers the sources as they are; false (with *error) when DIR is no directory or no
// builder is set.
bool StartWatch(const WatchSetup& setup, std::string* error);
// Called once a frame pass, after the frame: looks at the sources when it is time and
// reloads the current zone when they changed.
void PollWatch(std::int64_t pass);
// Stops the worker and removes the rebuilt archives with their directory.
void StopWatch();

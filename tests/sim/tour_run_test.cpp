// The demo tour run headless as a whole program: the same figures on every run, and
// every projectile it fired gone by the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "e2e/run_zav.h"

namespace {

std::string EntryText(const std::string& archive, const char* entry) {
    std::string text;
    if (ArchiveOpen(archive.c_str()) != 1) return text;
    const std::int32_t size = ArchiveEntrySize(entry);
    if (size > 0) {
        text.resize(static_cast<std::size_t>(size));
        if (ArchiveRead(entry, 0, size, text.data()) != size) text.clear();
    }
    ArchiveClose();
    return text;
}

// The debug screen opened and closed on the given frame, then Esc.
std::string DebugScreenThenEsc(std::int32_t frame) {
    std::ostringstream s;
    s << frame << " down f2\n"
      << frame + 1 << " up f2\n"
      << frame + 2 << " down f2\n"
      << frame + 3 << " up f2\n"
      << frame + 4 << " down esc\n";
    return s.str();
}

// The script up to the frame where it presses Esc, then the debug screen and Esc.
std::string WithDebugScreenAtTheEnd(const std::string& script) {
    std::istringstream in(script);
    std::string line, kept;
    std::int32_t last = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::int32_t frame;
        std::string what, key;
        if (!(words >> frame >> what)) continue;
        words >> key;
        if (what == "down" && key == "esc") break;
        kept += line + "\n";
        last = std::max(last, frame);
    }
    return kept + DebugScreenThenEsc(last + 1);
}

// The debug screen's figures, without the heap line (the host allocator's own business).
std::string DebugFigures(const std::string& out) {
    const std::size_t from = out.find("General data:");
    const std::size_t to = out.find("Count:", from == std::string::npos ? 0 : from);
    if (from == std::string::npos || to == std::string::npos) return {};
    std::istringstream in(out.substr(from, out.find('\n', to) - from));
    std::string line, figures;
    while (std::getline(in, line))
        if (line.find("Heap info") == std::string::npos) figures += line + "\n";
    return figures;
}

std::string PlayerLine(const std::string& figures) {
    const std::size_t at = figures.find("X=");
    return at == std::string::npos ? std::string() : figures.substr(at, figures.find('\n', at) - at);
}

long Figure(const std::string& figures, const std::string& label) {
    const std::size_t at = figures.find(label);
    return at == std::string::npos ? -1 : std::stol(figures.substr(at + label.size()));
}

TEST(TourRun, EndsWithTheSameFiguresEveryRunAndNoProjectileLeft) {
    const std::string data = ZAV_BINARY_DIR;
    const std::string tour = EntryText(data + "/ZAV.DAT", "TOUR.TXT");
    if (tour.empty()) GTEST_SKIP() << "no tour in " << data << "/ZAV.DAT";
    ScratchDir dir;
    WriteText(dir / "tour.txt", WithDebugScreenAtTheEnd(tour));
    WriteText(dir / "start.txt", DebugScreenThenEsc(0));
    const std::string args = "ZAV -headless -data '" + data + "' -script ";

    // The tour ends in DOOR3.ZON, where its exit leads: the figures at its start compare.
    const ZavRun start = RunZav(dir.path.string(), "DOOR3 -headless -data '" + data + "' -script start.txt");
    ASSERT_EQ(start.status, 0) << start.err;
    const ZavRun first = RunZav(dir.path.string(), args + "tour.txt");
    ASSERT_EQ(first.status, 0) << first.err;
    const ZavRun second = RunZav(dir.path.string(), args + "tour.txt");
    ASSERT_EQ(second.status, 0) << second.err;

    const std::string atStart = DebugFigures(start.out);
    const std::string atEnd = DebugFigures(first.out);
    ASSERT_FALSE(atEnd.empty()) << first.out;
    EXPECT_EQ(atEnd, DebugFigures(second.out));
    // Every shot has exploded and gone (a crystal found goes too).
    EXPECT_LE(Figure(atEnd, "Objs:"), Figure(atStart, "Objs:"));
    EXPECT_LE(Figure(atEnd, "RTE:"), Figure(atStart, "RTE:"));
    EXPECT_EQ(Figure(atStart, "Objs:") - Figure(atEnd, "Objs:"), Figure(atStart, "RTE:") - Figure(atEnd, "RTE:"));
    EXPECT_NE(PlayerLine(atEnd), PlayerLine(atStart));  // the player went somewhere
}

}  // namespace

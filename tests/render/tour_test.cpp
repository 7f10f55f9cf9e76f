// The demo tour and the DOOR3 walk, each run whole in a test build (configured with
// -DZAV_TEST_BUILD=ON): every view buffer is filled with an unused colour before it is
// rendered, and no pixel of any frame may keep it, except on the horizon row, which
// floors and ceilings leave.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "render/testing.h"
#include "render/views.h"
#include "shell/program.h"

#if defined(ZAV_TEST_BUILD)
namespace {

int RunZav(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return RunProgram(static_cast<int>(args.size()), argv.data());
}

}  // namespace
#endif

TEST(Tour, EveryPixelOfEveryFrameIsWritten) {
#if !defined(ZAV_TEST_BUILD)
    GTEST_SKIP() << "only in a test build (-DZAV_TEST_BUILD=ON)";
#else
    const std::string archive = std::string(ZAV_BINARY_DIR) + "/ZAV.DAT";
    // The tour, and the walk through DOOR3 with its monitors, bezel and rear camera screen.
    for (const auto& [zone, script] : {std::pair{"ZAV", "tour.txt"}, std::pair{"DOOR3", "door3.txt"}}) {
        SCOPED_TRACE(zone);
        const std::string walk = std::string(ZAV_SOURCE_DIR) + "/content/demos/" + script;
        if (!std::filesystem::exists(archive) || !std::filesystem::exists(walk))
            GTEST_SKIP() << "no ZAV.DAT or " << script;
        unwrittenViewPixels = 0;
        firstUnwrittenFrame = -1;
        EXPECT_EQ(RunZav({"zav", zone, "-headless", "-data", ZAV_BINARY_DIR, "-script", walk}), 0);
        EXPECT_EQ(unwrittenViewPixels, 0) << "first in frame " << firstUnwrittenFrame;
    }
#endif
}

// Archive maintenance against any file: verify, list, read, extract, and a change (add one
// entry, delete another) committed on the working copy. The input is the whole archive file.
// What must hold: nothing is written outside the extraction directory, no working copy is
// left behind, and a change of an archive that verified clean gives an archive that verifies
// clean and holds what it should.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/maintenance.h"
#include "scratch_archive.h"

namespace fs = std::filesystem;

namespace {

struct ScratchDir {
    fs::path root;
    ScratchDir() : root(ScratchPath("maintenance")) { fs::create_directories(root); }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Every file under the scratch directory except the archive and the extraction directory's.
bool OnlyExpectedFiles(const fs::path& root) {
    for (const fs::directory_entry& e : fs::directory_iterator(root)) {
        const std::string name = e.path().filename().string();
        if (name != "TEST.DAT" && name != "out") return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchDir scratch;
    const fs::path archive = scratch.root / "TEST.DAT";
    const fs::path out = scratch.root / "out";
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directory(out);
    WriteScratchFile(archive.string(), data, size);

    std::vector<std::string> problems;
    const bool readable = ArchiveVerifyFile(archive.string(), problems).ok();
    const bool clean = readable && problems.empty();

    std::vector<ArchiveEntry> directory;
    const bool listed = ArchiveListFile(archive.string(), directory).ok();
    std::vector<ArchiveMember> members;
    const bool read = ReadArchiveFile(archive.string(), members).ok();
    if (clean && (!listed || !read)) FuzzFail("a clean archive cannot be listed or read");
    if (read && listed && members.size() != directory.size()) FuzzFail("listing and reading disagree");

    if (listed && !directory.empty()) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < directory.size() && i < 4; ++i) names.push_back(ArchiveEntryName(directory[i]));
        ArchiveExtractEntries(archive.string(), names, out.string());
        if (!OnlyExpectedFiles(scratch.root)) FuzzFail("extraction wrote outside its directory");
    }

    {
        ArchiveUpdate update;
        const bool opened = ArchiveOpenForUpdate(update, archive.string()).ok();
        if (clean && !opened) FuzzFail("a clean archive cannot be opened for a change");
        if (opened) {
            const std::vector<std::uint8_t> added(data, data + (size < 300 ? size : 300));
            const bool addOk = ArchiveAddData(update, "FUZZ.NEW", added).ok();
            if (!update.directory.empty()) {
                const std::string victim = ArchiveEntryName(update.directory.front());
                if (victim != "FUZZ.NEW") ArchiveDeleteEntry(update, victim);
            }
            const std::size_t expected = update.directory.size();
            if (ArchiveCommit(update).ok() && clean) {
                std::vector<std::string> after;
                if (!ArchiveVerifyFile(archive.string(), after).ok() || !after.empty())
                    FuzzFail("a committed change of a clean archive does not verify");
                std::vector<ArchiveMember> now;
                if (!ReadArchiveFile(archive.string(), now).ok() || now.size() != expected)
                    FuzzFail("a committed change lost or gained entries");
                if (addOk) {
                    bool found = false;
                    for (const ArchiveMember& m : now) found = found || (m.name == "FUZZ.NEW" && m.data == added);
                    if (!found) FuzzFail("the added entry is not there");
                }
            }
        }
    }
    if (!OnlyExpectedFiles(scratch.root)) FuzzFail("a working copy was left behind");
    return 0;
}

// The saved game's reader against any file: the container either refuses with a reason
// or gives a save that writes back to the same bytes, and the game's reader on top of it
// either refuses with a reason or gives a snapshot, and the slots' list either refuses it
// with a reason or shows a whole picture (seeds: real saves of the demo).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/savefile.h"
#include "shell/savegame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SaveFile save;
    std::string error;
    const std::span<const std::uint8_t> bytes(data, size);
    if (!DecodeSave(bytes, &save, &error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    const std::vector<std::uint8_t> again = EncodeSave(save);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    Snapshot snapshot;
    SaveMeta meta;
    std::vector<SaveArchive> archives;
    if (!DecodeGame(bytes, &snapshot, &meta, &archives, &error) && error.empty()) std::abort();
    // The slots' list reads the same bytes for its line and picture: a refusal says why,
    // and a picture it takes is whole.
    const SlotInfo slot = SlotInfoOf(bytes, save.archives);
    if (slot.state == SlotInfo::State::Refused && slot.error.empty()) std::abort();
    if (!slot.info.thumb.empty() && (slot.info.thumb.size() != static_cast<std::size_t>(SAVE_THUMB_WIDTH * SAVE_THUMB_HEIGHT) ||
                                     slot.info.palette.size() != 768))
        std::abort();
    return 0;
}

// PNG screenshots through stb_image_write.
#include "platform/screenshot.h"

#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/host.h"
#include "platform/video.h"

std::vector<std::uint8_t> ScreenRgb() {
    const std::size_t count = static_cast<std::size_t>(Screen.width) * static_cast<std::size_t>(Screen.height);
    std::vector<std::uint8_t> rgb(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = screenPalette + 3 * Screen.pixels[i];
        for (int c = 0; c < 3; ++c) rgb[3 * i + c] = Expand6(entry[c]);
    }
    return rgb;
}

std::vector<std::uint8_t> ScreenPng() {
    std::vector<std::uint8_t> rgb = ScreenRgb();
    std::vector<std::uint8_t> png;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, Screen.width, Screen.height, 3, rgb.data(), Screen.width * 3))
        png.clear();
    return png;
}

bool WriteScreenPng(const std::string& path) {
    std::vector<std::uint8_t> rgb = ScreenRgb();
    // Encoded in memory and written with every step checked: a full device or a missing
    // directory is a failure, not a silently short file.
    std::vector<std::uint8_t> png;
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (stbi_write_png_to_func(append, &png, Screen.width, Screen.height, 3, rgb.data(), Screen.width * 3) == 0)
        return false;
    // A file is written beside its place under the process's own name and renamed over it,
    // so that runs writing one file at once each leave a whole picture; a device or a pipe
    // is written directly.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    const bool direct = std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
    const std::string work = direct ? path : path + ".tmp" + std::to_string(PlatformProcessId());
    std::FILE* f = std::fopen(work.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!direct) {
        ok = ok && std::rename(work.c_str(), path.c_str()) == 0;
        if (!ok) std::remove(work.c_str());
    }
    return ok;
}

std::string NextScreenshotName(const std::string& prefix) {
    for (int n = 1; n < 10000; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "%s-%04d.png", prefix.c_str(), n);
        if (!PlatformFileExists(name)) return name;
    }
    return prefix + "-9999.png";
}

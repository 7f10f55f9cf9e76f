// The display path's own cost, for the benchmark report: a window that does nothing but
// upload ready-made frames and present them, through the renderer's streaming texture or
// through the window surface, with nothing of the engine in between.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/module.h"

double SdlBarePresentSecondsPerFrame(int width, int height, int frames, bool surface) {
    if (width <= 0 || height <= 0 || frames <= 0) return -1;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return -1;
    double seconds = -1;
    SDL_Window* window =
        SDL_CreateWindow("ZAV bare present", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    if (window && !surface) {
        renderer = SDL_CreateRenderer(window, -1, 0);
        if (renderer)
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    // Two ready-made frames, shown in turn, so that every frame uploads new pixels.
    std::vector<std::uint32_t> picture[2];
    for (int k = 0; k < 2; ++k) {
        picture[k].resize(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i < picture[k].size(); ++i)
            picture[k][i] = 0xFF000000u | static_cast<std::uint32_t>((i * 2654435761u) >> (8 + 8 * k));
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    auto frame = [&](int k) -> bool {
        const std::uint32_t* from = picture[k & 1].data();
        if (surface) {
            SDL_Surface* target = SDL_GetWindowSurface(window);
            if (!target || SDL_LockSurface(target) != 0) return false;
            for (int y = 0; y < height && y < target->h; ++y)
                std::memcpy(static_cast<std::uint8_t*>(target->pixels) + static_cast<std::ptrdiff_t>(y) * target->pitch,
                            from + static_cast<std::ptrdiff_t>(y) * width, rowBytes);
            SDL_UnlockSurface(target);
            return SDL_UpdateWindowSurface(window) == 0;
        }
        void* texels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &texels, &pitch) != 0) return false;
        for (int y = 0; y < height; ++y)
            std::memcpy(static_cast<std::uint8_t*>(texels) + static_cast<std::ptrdiff_t>(y) * pitch,
                        from + static_cast<std::ptrdiff_t>(y) * width, rowBytes);
        SDL_UnlockTexture(texture);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        return true;
    };
    if (window && (surface || texture)) {
        bool ok = frame(0);  // the first frame sets everything up: not timed
        SDL_PumpEvents();
        const auto start = std::chrono::steady_clock::now();
        for (int k = 1; ok && k <= frames; ++k) {
            ok = frame(k);
            SDL_PumpEvents();
        }
        if (ok) seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
    }
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return seconds;
}

// The desktop backend: SDL2 windows with the software renderer, fed back as the layer's input.
#include <SDL.h>

#include "platform/desktop/desktop.h"

namespace lx::desktop {
namespace {

class SdlBackend final : public DesktopBackend {
  public:
    explicit SdlBackend(DesktopOptions options) : options_(std::move(options)) {}
    ~SdlBackend() override { Close(); }

    void Close() override {
        if (open_)
            SDL_Quit();
        open_ = false;
    }
    bool Open(std::string* error) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            if (error)
                *error = SDL_GetError();
            return false;
        }
        open_ = true;
        return true;
    }

    void WindowChanged(const TopLevelInfo&) override {}
    void WindowDestroyed(HWND) override {}
    void Invalidate(HWND) override {}
    FontMetrics GetFontMetrics(FontId) override { return {6, 13, 10}; }
    SIZE MeasureText(FontId, const char*, int length) override { return {length * 6, 13}; }
    bool ReadClipboardText(std::string&) override { return false; }
    bool WriteClipboardText(const std::string&) override { return false; }
    void SetCursorShape(CursorShape) override {}
    void Beep() override {}
    bool WaitForInput() override {
        SDL_Event event;
        return SDL_WaitEvent(&event) != 0;
    }

  private:
    DesktopOptions options_;
    bool open_ = false;
};

}  // namespace

std::unique_ptr<DesktopBackend> OpenDesktopBackend(const DesktopOptions& options,
                                                   std::string* error) {
    auto backend = std::make_unique<SdlBackend>(options);
    if (!backend->Open(error))
        return nullptr;
    return backend;
}

}  // namespace lx::desktop

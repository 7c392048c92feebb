// The floor for the start-up benchmark: the least an SDL2 program does to show a dialog-sized
// grey window with a line of text in the dialog's font, as the program's own first frame does;
// the text is the clipboard's when there is one, as the program's search field shows it (the
// program's start asks the clipboard whatever it holds, and so does this).
// Run as: bench_sdl_floor FONT_FILE; it stays until it is killed.
#include <SDL.h>
#include <SDL_ttf.h>

int main(int argc, char** argv) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (argc < 2 || SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        return 1;
    }
    TTF_Font* font = TTF_OpenFontDPI(argv[1], 8, 96, 96);
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, 320, 240, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (font == nullptr || renderer == nullptr) {
        return 1;
    }
    char* copied = SDL_GetClipboardText();
    const char* word = copied != nullptr && copied[0] != '\0' ? copied : "Hitza";
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, word, SDL_Color{0, 0, 0, 0xFF});
    SDL_free(copied);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, text);
    const SDL_Rect place{10, 10, text->w, text->h};
    // Drawn again whenever the window is shown or uncovered, as any window must be.
    SDL_Event event{};
    do {
        if (event.type == 0 || event.type == SDL_WINDOWEVENT) {
            SDL_SetRenderDrawColor(renderer, 0xC0, 0xC0, 0xC0, 0xFF);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, &place);
            SDL_RenderPresent(renderer);
        }
    } while (SDL_WaitEvent(&event) && event.type != SDL_QUIT);
    return 0;
}

/* The floor under the viewer's start-up: an SDL2 program that opens a 640 x 480 window with
 * an OpenGL renderer, shows one frame of the viewer's clear colour, and waits to be closed. */
#include <SDL.h>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_Window* window = SDL_CreateWindow("floor window", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, 640, 480, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : 0;
  if (!renderer) return 1;
  SDL_SetRenderDrawColor(renderer, 128, 0, 128, 255);
  SDL_Event event;
  do {
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
  } while (SDL_WaitEvent(&event) && event.type != SDL_QUIT &&
           !(event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE));
  SDL_Quit();
  return 0;
}

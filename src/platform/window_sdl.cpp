// The window renderer: an SDL2 window with an SDL renderer on its OpenGL driver, drawing
// into an off-screen target texture that is copied to the window when a frame is presented.
// Images become texture atlases and every run of quads that shares a texture goes to the
// GPU as one batched geometry call, so a full view of cells costs a handful of draw calls.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/desktop.h"
#include "platform/frame_pacer.h"

namespace vantor {

namespace {

// ---- keyboard ------------------------------------------------------------------------

// SDL keys and their virtual key codes, besides the letters, digits and F1 to F12.
constexpr std::pair<SDL_Keycode, int> kKeyTable[] = {
    {SDLK_BACKSPACE, 8},       {SDLK_TAB, kKeyTab},
    {SDLK_RETURN, kKeyReturn}, {SDLK_KP_ENTER, kKeyReturn},
    {SDLK_LSHIFT, 16},         {SDLK_RSHIFT, 16},
    {SDLK_LCTRL, 17},          {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},           {SDLK_RALT, 18},
    {SDLK_PAUSE, 19},          {SDLK_ESCAPE, kKeyEscape},
    {SDLK_SPACE, 32},          {SDLK_PAGEUP, 33},
    {SDLK_PAGEDOWN, 34},       {SDLK_END, 35},
    {SDLK_HOME, 36},           {SDLK_LEFT, kKeyLeft},
    {SDLK_UP, kKeyUp},         {SDLK_RIGHT, kKeyRight},
    {SDLK_DOWN, kKeyDown},     {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},         {SDLK_KP_0, 96},
    {SDLK_KP_MULTIPLY, 106},   {SDLK_KP_PLUS, 107},
    {SDLK_KP_MINUS, 109},      {SDLK_KP_PERIOD, 110},
    {SDLK_KP_DIVIDE, 111},
};

// The virtual key code of an SDL key, or -1 for keys without one.
int VirtualKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return kKeyF1 + (key - SDLK_F1);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + (key - SDLK_KP_1);
  for (const auto& [sdl, code] : kKeyTable) {
    if (sdl == key) return code;
  }
  return -1;
}

// Keys and close requests of one window, filled by TSdlContext::Pump.
struct TKeyState {
  std::array<bool, 256> down{};
  std::array<int, 256> hits{};
  bool closeRequested = false;
  // Part of the window was uncovered and must be painted again.
  bool exposed = false;

  void ReleaseAll() { down.fill(false); }
};

// SDL's video subsystem and the routing of its events to the windows.
class TSdlContext {
 public:
  ~TSdlContext() {
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool Init() {
    if (initialised_) return true;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "Cannot open a window: %s\n", SDL_GetError());
      return false;
    }
    SDL_StopTextInput();
    initialised_ = true;
    return true;
  }

  void Attach(Uint32 windowId, TKeyState* state) { windows_[windowId] = state; }
  void Detach(Uint32 windowId) { windows_.erase(windowId); }

  // Handles every pending event: keys go to the window they were typed in, close requests
  // to their window (a quit request to every window).
  void Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          TKeyState* s = Find(e.key.windowID);
          const int vk = VirtualKey(e.key.keysym.sym);
          if (!s || vk < 0 || vk > 255) break;
          const auto k = static_cast<size_t>(vk);
          if (e.type == SDL_KEYUP) {
            s->down[k] = false;
          } else if (e.key.repeat == 0) {
            // The system's own key repetition is not a press.
            s->down[k] = true;
            ++s->hits[k];
          }
          break;
        }
        case SDL_WINDOWEVENT: {
          TKeyState* s = Find(e.window.windowID);
          if (!s) break;
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) s->closeRequested = true;
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED) s->exposed = true;
          // Keys released while another window has the focus send no key-up here.
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) s->ReleaseAll();
          break;
        }
        case SDL_QUIT:
          for (auto& [id, s] : windows_) s->closeRequested = true;
          break;
        default:
          break;
      }
    }
  }

 private:
  TKeyState* Find(Uint32 windowId) {
    const auto it = windows_.find(windowId);
    if (it != windows_.end()) return it->second;
    // Events without a window (id 0) belong to the only window, if there is one.
    return windows_.size() == 1 && windowId == 0 ? windows_.begin()->second : nullptr;
  }

  bool initialised_ = false;
  std::map<Uint32, TKeyState*> windows_;
};

class TSdlKeyboard final : public TKeyboard {
 public:
  // `repaint` is called when the window was uncovered: without a compositor its pixels are
  // lost then, and the program may have nothing new to draw for a long time.
  TSdlKeyboard(std::shared_ptr<TSdlContext> context, Uint32 windowId, std::function<void()> repaint)
      : context_(std::move(context)), windowId_(windowId), repaint_(std::move(repaint)) {
    context_->Attach(windowId_, &state_);
  }
  ~TSdlKeyboard() override { context_->Detach(windowId_); }

  bool KeyDown(int key) override {
    Pump();
    return key >= 0 && key < 256 && state_.down[static_cast<size_t>(key)];
  }
  int KeyHit(int key) override {
    Pump();
    if (key < 0 || key >= 256) return 0;
    return std::exchange(state_.hits[static_cast<size_t>(key)], 0);
  }
  void FlushKeys() override {
    Pump();
    state_.ReleaseAll();
    state_.hits.fill(0);
  }
  bool CloseRequested() override {
    Pump();
    return std::exchange(state_.closeRequested, false);
  }

 private:
  void Pump() {
    context_->Pump();
    if (std::exchange(state_.exposed, false) && repaint_) repaint_();
  }

  std::shared_ptr<TSdlContext> context_;
  Uint32 windowId_;
  std::function<void()> repaint_;
  TKeyState state_;
};

// ---- texture atlases -----------------------------------------------------------------

// A large texture that holds the atlases of many small images side by side, in shelves, so
// that quads from different images (tiles, actors, glyphs) share one batch. It lives as long
// as an atlas on it or the renderer holds it.
struct TSharedPage {
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
  int shelfX = 0, shelfY = 0, shelfH = 0;  // the shelf being filled

  TSharedPage() = default;
  TSharedPage(const TSharedPage&) = delete;
  TSharedPage& operator=(const TSharedPage&) = delete;
  ~TSharedPage() {
    if (texture) SDL_DestroyTexture(texture);
  }

  // Reserves a bw x bh block; false when the page has no room left for it.
  bool Place(int bw, int bh, int& x, int& y) {
    if (bw > w || bh > h) return false;
    if (shelfX + bw > w) {
      shelfY += shelfH;
      shelfX = 0;
      shelfH = 0;
    }
    if (shelfY + bh > h) return false;
    x = shelfX;
    y = shelfY;
    shelfX += bw;
    shelfH = std::max(shelfH, bh);
    return true;
  }
};

// Finds room for a bw x bh block on a shared page: the page and the block's top-left there,
// or null when the block is to have a texture of its own.
using TSharedPlacer = std::function<std::shared_ptr<TSharedPage>(int bw, int bh, int& x, int& y)>;

// Equal cells of w x h texels on one or more textures. Every cell has a one-texel border
// that repeats its edge texels, so that sampling never reaches a neighbouring cell.
struct TAtlas {
  int cellW = 0, cellH = 0, count = 0;
  int columns = 0, cellsPerPage = 0;
  std::vector<SDL_Texture*> pages;
  std::vector<int> pageW, pageH;
  int64_t bytes = 0;
  uint64_t version = 0;
  uint64_t lastUsedFrame = 0;
  // Set when the atlas is a block of a shared page (then its only page) at this origin.
  std::shared_ptr<TSharedPage> shared;
  int originX = 0, originY = 0;

  TAtlas() = default;
  TAtlas(const TAtlas&) = delete;
  TAtlas& operator=(const TAtlas&) = delete;
  TAtlas(TAtlas&& other) noexcept { *this = std::move(other); }
  TAtlas& operator=(TAtlas&& other) noexcept {
    std::swap(cellW, other.cellW);
    std::swap(cellH, other.cellH);
    std::swap(count, other.count);
    std::swap(columns, other.columns);
    std::swap(cellsPerPage, other.cellsPerPage);
    std::swap(pages, other.pages);
    std::swap(pageW, other.pageW);
    std::swap(pageH, other.pageH);
    std::swap(bytes, other.bytes);
    std::swap(version, other.version);
    std::swap(lastUsedFrame, other.lastUsedFrame);
    std::swap(shared, other.shared);
    std::swap(originX, other.originX);
    std::swap(originY, other.originY);
    return *this;
  }
  ~TAtlas() {
    if (!shared) {
      for (SDL_Texture* t : pages) SDL_DestroyTexture(t);
    }
  }

  bool Usable() const { return !pages.empty(); }
  // The page of cell `index` and the texel position of its top-left texel there.
  SDL_Texture* Cell(int index, int& x, int& y) const {
    const int page = index / cellsPerPage;
    const int slot = index % cellsPerPage;
    x = originX + (slot % columns) * (cellW + 2) + 1;
    y = originY + (slot / columns) * (cellH + 2) + 1;
    return pages[static_cast<size_t>(page)];
  }
};

// Writes cell `index` as RGBA into `dest` (cellW x cellH texels, `pitch` bytes a row).
using TCellWriter = std::function<void(int index, uint8_t* dest, int pitch)>;

// The texels of page `page` of an atlas whose layout is set: its w x h block, cells with
// their borders. Returns the pitch.
int FillPage(const TAtlas& atlas, int page, const TCellWriter& write, int& w, int& h,
             std::vector<uint8_t>& texels) {
  const int pitchW = atlas.cellW + 2;
  const int pitchH = atlas.cellH + 2;
  const int first = page * atlas.cellsPerPage;
  const int cells = std::min(atlas.cellsPerPage, atlas.count - first);
  const int rows = (cells + atlas.columns - 1) / atlas.columns;
  w = atlas.columns * pitchW;
  h = rows * pitchH;
  const int pitch = w * 4;
  texels.assign(static_cast<size_t>(pitch) * h, 0);
  for (int c = 0; c < cells; ++c) {
    const int cx = (c % atlas.columns) * pitchW;
    const int cy = (c / atlas.columns) * pitchH;
    uint8_t* origin = texels.data() + static_cast<size_t>(cy) * pitch + cx * 4;
    write(first + c, origin + pitch + 4, pitch);
    // The border repeats the edge texels: left and right columns, then top and bottom rows.
    for (int y = 1; y <= atlas.cellH; ++y) {
      uint8_t* row = origin + static_cast<size_t>(y) * pitch;
      std::memcpy(row, row + 4, 4);
      std::memcpy(row + (atlas.cellW + 1) * 4, row + atlas.cellW * 4, 4);
    }
    std::memcpy(origin, origin + pitch, static_cast<size_t>(pitchW) * 4);
    std::memcpy(origin + static_cast<size_t>(atlas.cellH + 1) * pitch,
                origin + static_cast<size_t>(atlas.cellH) * pitch, static_cast<size_t>(pitchW) * 4);
  }
  return pitch;
}

// Lays out and uploads `count` cells, as a block of a shared page when they fit on one page
// and `place` finds room; an atlas that is not Usable() when a cell does not fit on a texture
// of the renderer's largest size or a texture cannot be made.
TAtlas BuildAtlas(SDL_Renderer* renderer, int cellW, int cellH, int count, int maxW, int maxH,
                  const TCellWriter& write, const TSharedPlacer& place = {}) {
  TAtlas atlas;
  atlas.cellW = cellW;
  atlas.cellH = cellH;
  atlas.count = count;
  const int pitchW = cellW + 2;
  const int pitchH = cellH + 2;
  if (cellW <= 0 || cellH <= 0 || count <= 0 || pitchW > maxW || pitchH > maxH) return atlas;
  // Roughly square pages.
  const auto square = static_cast<int>(
      std::ceil(std::sqrt(static_cast<double>(count) * pitchH / static_cast<double>(pitchW))));
  atlas.columns = std::clamp(square, 1, std::min(count, maxW / pitchW));
  const int rowsPerPage = maxH / pitchH;
  atlas.cellsPerPage = atlas.columns * rowsPerPage;
  const int pageCount = (count + atlas.cellsPerPage - 1) / atlas.cellsPerPage;
  std::vector<uint8_t> texels;
  for (int p = 0; p < pageCount; ++p) {
    int w = 0, h = 0;
    const int pitch = FillPage(atlas, p, write, w, h, texels);
    // Only a whole atlas goes on a shared page.
    int blockX = 0, blockY = 0;
    std::shared_ptr<TSharedPage> page =
        pageCount == 1 && place ? place(w, h, blockX, blockY) : nullptr;
    if (page) {
      const SDL_Rect block{blockX, blockY, w, h};
      SDL_UpdateTexture(page->texture, &block, texels.data(), pitch);
      atlas.pages.push_back(page->texture);
      atlas.pageW.push_back(page->w);
      atlas.pageH.push_back(page->h);
      atlas.bytes += int64_t{pitch} * h;
      atlas.shared = std::move(page);
      atlas.originX = blockX;
      atlas.originY = blockY;
      return atlas;
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!texture) {
      std::fprintf(stderr, "Cannot create a %d x %d texture: %s\n", w, h, SDL_GetError());
      for (SDL_Texture* t : atlas.pages) SDL_DestroyTexture(t);
      atlas.pages.clear();
      return atlas;
    }
    SDL_UpdateTexture(texture, nullptr, texels.data(), pitch);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    atlas.pages.push_back(texture);
    atlas.pageW.push_back(w);
    atlas.pageH.push_back(h);
    atlas.bytes += int64_t{pitch} * h;
  }
  return atlas;
}

// Writes the cells of a usable atlas again where they are: pixels change, sizes never do, so
// a changed image keeps its place (on a shared page too) and costs no new texture memory.
void ReuploadAtlas(const TAtlas& atlas, const TCellWriter& write) {
  std::vector<uint8_t> texels;
  for (size_t p = 0; p < atlas.pages.size(); ++p) {
    int w = 0, h = 0;
    const int pitch = FillPage(atlas, static_cast<int>(p), write, w, h, texels);
    const SDL_Rect block{atlas.originX, atlas.originY, w, h};
    SDL_UpdateTexture(atlas.pages[p], &block, texels.data(), pitch);
  }
}

// A frame's pixels with alpha thresholded: below 128 becomes 0, the rest 255. Blending such
// texels is exactly mask blending. A frame smaller than the image's size leaves the rest clear.
void WriteFrameCell(const TImage& image, int index, uint8_t* dest, int pitch) {
  const TPixmap& frame = image.Frame(index);
  const int w = std::min(frame.Width(), image.Width());
  const int h = std::min(frame.Height(), image.Height());
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = frame.Row(y);
    uint8_t* d = dest + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < w; ++x, s += 4, d += 4) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      d[3] = s[3] < 128 ? 0 : 255;
    }
  }
}

// The 8 texels a font row can hold; wider advances have no ink beyond them.
constexpr int kFontCellW = 8;

void WriteGlyphCell(const TFont& font, int code, uint8_t* dest, int pitch) {
  for (int y = 0; y < font.Height(); ++y) {
    uint8_t* d = dest + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < kFontCellW; ++x, d += 4) {
      const bool ink = font.Pixel(static_cast<uint8_t>(code), x, y);
      d[0] = d[1] = d[2] = 255;
      d[3] = ink ? 255 : 0;
    }
  }
}

bool GlyphHasInk(const TFont& font, int code) {
  for (int y = 0; y < font.Height(); ++y) {
    for (int x = 0; x < kFontCellW; ++x) {
      if (font.Pixel(static_cast<uint8_t>(code), x, y)) return true;
    }
  }
  return false;
}

// ---- the renderer --------------------------------------------------------------------

class TSdlRenderer final : public TDrawLayer {
 public:
  TSdlRenderer(SDL_Renderer* renderer, int width, int height, TClock& clock, int hz)
      : renderer_(renderer), width_(width), height_(height), pacer_(clock, hz) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
      if (info.max_texture_width > 0) maxTextureW_ = info.max_texture_width;
      if (info.max_texture_height > 0) maxTextureH_ = info.max_texture_height;
      targetSupported_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    }
    if (targetSupported_) {
      target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                  width_, height_);
      if (target_ && SDL_SetRenderTarget(renderer_, target_) != 0) {
        SDL_DestroyTexture(target_);
        target_ = nullptr;
      }
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    Cls();
    drawCalls_ = 0;
  }

  ~TSdlRenderer() override {
    images_.clear();
    fonts_.clear();
    sharedPages_.clear();
    if (target_) {
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_DestroyTexture(target_);
    }
  }

  int Width() const override { return width_; }
  int Height() const override { return height_; }

  void Cls() override {
    drawnSinceFlip_ = true;
    FlushBatch();
    const TColor c = ClsColor();
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    SDL_RenderClear(renderer_);
    ++drawCalls_;
  }

  void DrawImage(const TImage& image, float x, float y, int frame) override {
    if (frame < 0 || frame >= image.FrameCount()) return;
    const double sx = ScaleX();
    const double sy = ScaleY();
    if (!(sx > 0) || !(sy > 0)) return;
    const TAtlas* atlas = ImageAtlas(image);
    if (!atlas) return;
    const double left = x - image.HandleX() * sx;
    const double top = y - image.HandleY() * sy;
    int tx, ty;
    SDL_Texture* page = atlas->Cell(frame, tx, ty);
    const size_t p = static_cast<size_t>(frame / atlas->cellsPerPage);
    const TColor t = Color();
    AddQuad(page, left, top, left + image.Width() * sx, top + image.Height() * sy,
            static_cast<double>(tx) / atlas->pageW[p], static_cast<double>(ty) / atlas->pageH[p],
            static_cast<double>(tx + image.Width()) / atlas->pageW[p],
            static_cast<double>(ty + image.Height()) / atlas->pageH[p], {t.r, t.g, t.b, 255});
  }

  void DrawText(std::string_view text, float x, float y) override {
    const double sx = ScaleX();
    const double sy = ScaleY();
    if (!(sx > 0) || !(sy > 0) || text.empty()) return;
    TFontAtlas* font = FontAtlas(Font());
    if (!font) return;
    const TFont& f = Font();
    const TColor t = Color();
    const SDL_Color colour{t.r, t.g, t.b, 255};
    const double bottom = y + f.Height() * sy;
    double penX = x;
    for (const char ch : text) {
      const auto code = static_cast<uint8_t>(ch);
      const int advance = f.GlyphWidth(code);
      if (advance > 0 && font->ink[code]) {
        const int texels = std::min(advance, kFontCellW);
        int tx, ty;
        SDL_Texture* page = font->atlas.Cell(code, tx, ty);
        const size_t p = static_cast<size_t>(code / font->atlas.cellsPerPage);
        const double pw = font->atlas.pageW[p];
        const double ph = font->atlas.pageH[p];
        AddQuad(page, penX, y, penX + texels * sx, bottom, tx / pw, ty / ph, (tx + texels) / pw,
                (ty + f.Height()) / ph, colour);
      }
      penX += advance * sx;
    }
  }

  void DrawRect(float x, float y, float w, float h) override {
    const double width = w * static_cast<double>(ScaleX());
    const double height = h * static_cast<double>(ScaleY());
    if (!(width > 0) || !(height > 0)) return;
    const TColor t = Color();
    AddQuad(nullptr, x, y, x + width, y + height, 0, 0, 0, 0, {t.r, t.g, t.b, 255});
  }

  void Flip() override {
    FlushBatch();
    if (target_) {
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
      ++drawCalls_;
    }
    pacer_.WaitTick();
    SDL_RenderPresent(renderer_);
    if (target_) SDL_SetRenderTarget(renderer_, target_);
    drawCallsLastFrame_ = drawCalls_;
    drawCalls_ = 0;
    ++frame_;
    drawnSinceFlip_ = false;
    EvictUnused();
  }

  // Shows the last presented frame again, which the target texture still holds as long as
  // nothing was drawn after it. Before the first frame, or with a frame half drawn, nothing
  // is shown: the next Flip shows the window's content. Not paced, and not counted as a
  // frame or in the draw calls.
  void ShowLastFrameAgain() {
    if (!target_ || frame_ == 0 || drawnSinceFlip_) return;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    SDL_SetRenderTarget(renderer_, target_);
  }

  TPixmapPtr Grab(int x, int y, int w, int h) override {
    if (x < 0 || y < 0 || w < 0 || h < 0 || int64_t{x} + w > width_ || int64_t{y} + h > height_) {
      return nullptr;
    }
    auto pixels = CreatePixmap(w, h);
    if (!pixels || w == 0 || h == 0) return pixels;
    FlushBatch();
    const SDL_Rect rect{x, y, w, h};
    if (SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_RGBA32, pixels->Data(),
                             pixels->Pitch()) != 0) {
      return nullptr;
    }
    uint8_t* p = pixels->Data();
    for (int64_t i = 0, n = int64_t{w} * h; i < n; ++i, p += 4) p[3] = 255;
    return pixels;
  }

  int DrawCallsLastFrame() const { return drawCallsLastFrame_; }

 private:
  struct TFontAtlas {
    TAtlas atlas;
    std::array<bool, TFont::kGlyphCount> ink{};
    // What the atlas was made from: the same object may later hold another font.
    int height = 0;
    std::array<uint8_t, TFont::kGlyphCount> widths{};
  };

  // Textures not used for this many frames are released once the atlases take more memory
  // than kTextureBudget.
  static constexpr int64_t kTextureBudget = int64_t{256} * 1024 * 1024;
  // The side of a shared page, in texels (at most the renderer's largest texture).
  static constexpr int kSharedPageSize = 2048;
  // Quads are flushed at the latest when a batch holds this many.
  static constexpr size_t kMaxBatchQuads = 16384;

  const TAtlas* ImageAtlas(const TImage& image) {
    const auto writer = [&image](int index, uint8_t* dest, int pitch) {
      WriteFrameCell(image, index, dest, pitch);
    };
    auto it = images_.find(image.Id());
    if (it != images_.end() && it->second.version != image.Version()) {
      // Changed pixels: quads still waiting in the batch must be drawn with the old ones.
      FlushBatch();
      if (it->second.Usable()) ReuploadAtlas(it->second, writer);
      it->second.version = image.Version();
    }
    if (it == images_.end()) {
      TAtlas atlas = BuildAtlas(renderer_, image.Width(), image.Height(), image.FrameCount(),
                                maxTextureW_, maxTextureH_, writer, placer_);
      atlas.version = image.Version();
      textureBytes_ += atlas.bytes;
      it = images_.emplace(image.Id(), std::move(atlas)).first;
    }
    it->second.lastUsedFrame = frame_;
    return it->second.Usable() ? &it->second : nullptr;
  }

  TFontAtlas* FontAtlas(const TFont& font) {
    auto it = fonts_.find(&font);
    if (it != fonts_.end()) {
      const TFontAtlas& f = it->second;
      bool same = f.height == font.Height();
      for (int c = 0; same && c < TFont::kGlyphCount; ++c) {
        same = f.widths[static_cast<size_t>(c)] == font.GlyphWidth(static_cast<uint8_t>(c));
      }
      if (!same) {
        FlushBatch();
        fonts_.erase(it);
        it = fonts_.end();
      }
    }
    if (it == fonts_.end()) {
      TFontAtlas f;
      f.height = font.Height();
      for (int c = 0; c < TFont::kGlyphCount; ++c) {
        f.widths[static_cast<size_t>(c)] =
            static_cast<uint8_t>(font.GlyphWidth(static_cast<uint8_t>(c)));
        f.ink[static_cast<size_t>(c)] = GlyphHasInk(font, c);
      }
      f.atlas = BuildAtlas(
          renderer_, kFontCellW, font.Height(), TFont::kGlyphCount, maxTextureW_, maxTextureH_,
          [&font](int index, uint8_t* dest, int pitch) {
            WriteGlyphCell(font, index, dest, pitch);
          },
          placer_);
      it = fonts_.emplace(&font, std::move(f)).first;
    }
    return it->second.atlas.Usable() ? &it->second : nullptr;
  }

  void EvictUnused() {
    if (textureBytes_ <= kTextureBudget) return;
    for (auto it = images_.begin(); it != images_.end();) {
      if (it->second.lastUsedFrame + 1 < frame_) {
        textureBytes_ -= it->second.bytes;
        it = images_.erase(it);
      } else {
        ++it;
      }
    }
    // Pages on which no atlas is left.
    std::erase_if(sharedPages_,
                  [](const std::shared_ptr<TSharedPage>& p) { return p.use_count() == 1; });
  }

  // Room for a block on the newest shared page, or on a new one. Blocks larger than half a
  // page get textures of their own.
  std::shared_ptr<TSharedPage> PlaceShared(int bw, int bh, int& x, int& y) {
    const int pageW = std::min(kSharedPageSize, maxTextureW_);
    const int pageH = std::min(kSharedPageSize, maxTextureH_);
    if (bw > pageW / 2 || bh > pageH / 2) return nullptr;
    if (!sharedPages_.empty() && sharedPages_.back()->Place(bw, bh, x, y)) {
      return sharedPages_.back();
    }
    auto page = std::make_shared<TSharedPage>();
    page->texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                      pageW, pageH);
    if (!page->texture) return nullptr;
    SDL_SetTextureBlendMode(page->texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(page->texture, SDL_ScaleModeNearest);
    page->w = pageW;
    page->h = pageH;
    if (!page->Place(bw, bh, x, y)) return nullptr;
    sharedPages_.push_back(page);
    return page;
  }

  // Queues a quad covering [l, r) x [t, b) in window pixels with texture coordinates
  // (u0, v0) to (u1, v1); the rasteriser covers exactly the pixels whose centres lie inside.
  void AddQuad(SDL_Texture* texture, double l, double t, double r, double b, double u0, double v0,
               double u1, double v1, SDL_Color colour) {
    drawnSinceFlip_ = true;
    if (!std::isfinite(l) || !std::isfinite(t) || !std::isfinite(r) || !std::isfinite(b)) return;
    if (r <= 0 || b <= 0 || l >= width_ || t >= height_ || r <= l || b <= t) return;
    // Far outside the target the GPU's precision suffers: cut the quad down to a margin
    // around the target, with texture coordinates to match.
    const double margin = 64;
    auto cut = [](double& lo, double& hi, double& tlo, double& thi, double min, double max) {
      const double span = hi - lo;
      const double dt = thi - tlo;
      if (lo < min) {
        tlo += dt * (min - lo) / span;
        lo = min;
      }
      if (hi > max) {
        thi -= dt * (hi - max) / span;
        hi = max;
      }
    };
    cut(l, r, u0, u1, -margin, width_ + margin);
    cut(t, b, v0, v1, -margin, height_ + margin);
    if (texture != batchTexture_ || vertices_.size() >= kMaxBatchQuads * 4) FlushBatch();
    batchTexture_ = texture;
    const int base = static_cast<int>(vertices_.size());
    const auto f = [](double v) { return static_cast<float>(v); };
    vertices_.push_back({{f(l), f(t)}, colour, {f(u0), f(v0)}});
    vertices_.push_back({{f(r), f(t)}, colour, {f(u1), f(v0)}});
    vertices_.push_back({{f(r), f(b)}, colour, {f(u1), f(v1)}});
    vertices_.push_back({{f(l), f(b)}, colour, {f(u0), f(v1)}});
    for (const int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
  }

  void FlushBatch() {
    if (!vertices_.empty()) {
      SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(),
                         static_cast<int>(vertices_.size()), indices_.data(),
                         static_cast<int>(indices_.size()));
      ++drawCalls_;
    }
    vertices_.clear();
    indices_.clear();
    batchTexture_ = nullptr;
  }

  SDL_Renderer* renderer_;
  int width_, height_;
  TFramePacer pacer_;
  SDL_Texture* target_ = nullptr;
  bool targetSupported_ = false;
  int maxTextureW_ = 4096;
  int maxTextureH_ = 4096;

  // The shared pages; every atlas placed on one holds it too.
  std::vector<std::shared_ptr<TSharedPage>> sharedPages_;
  TSharedPlacer placer_ = [this](int bw, int bh, int& x, int& y) {
    return PlaceShared(bw, bh, x, y);
  };
  std::unordered_map<uint64_t, TAtlas> images_;
  std::unordered_map<const TFont*, TFontAtlas> fonts_;
  int64_t textureBytes_ = 0;
  uint64_t frame_ = 0;

  SDL_Texture* batchTexture_ = nullptr;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  int drawCalls_ = 0;
  int drawCallsLastFrame_ = 0;
  bool drawnSinceFlip_ = false;
};

// ---- windows -------------------------------------------------------------------------

class TSdlWindow final : public TWindow {
 public:
  TSdlWindow(std::shared_ptr<TSdlContext> context, SDL_Window* window, SDL_Renderer* renderer,
             int width, int height, TClock& clock, int hz)
      : context_(std::move(context)),
        window_(window),
        renderer_(renderer),
        layer_(std::make_unique<TSdlRenderer>(renderer, width, height, clock, hz)),
        keyboard_(std::make_unique<TSdlKeyboard>(
            context_, SDL_GetWindowID(window),
            [layer = layer_.get()] { layer->ShowLastFrameAgain(); })) {}

  ~TSdlWindow() override {
    keyboard_.reset();
    layer_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
  }

  TDrawLayer& Layer() override { return *layer_; }
  TKeyboard& Keyboard() override { return *keyboard_; }
  int DrawCallsLastFrame() const override { return layer_->DrawCallsLastFrame(); }

 private:
  std::shared_ptr<TSdlContext> context_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  std::unique_ptr<TSdlRenderer> layer_;
  std::unique_ptr<TSdlKeyboard> keyboard_;
};

// The OpenGL renderer, or when the system has none, the first driver that works.
SDL_Renderer* CreateRenderer(SDL_Window* window) {
  const Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
  if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags)) return r;
  std::fprintf(stderr, "No OpenGL renderer (%s); trying the others\n", SDL_GetError());
  for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
    if (SDL_Renderer* r = SDL_CreateRenderer(window, i, 0)) return r;
  }
  return nullptr;
}

class TSdlWindowSystem final : public TWindowSystem {
 public:
  explicit TSdlWindowSystem(TClock& clock)
      : clock_(clock), context_(std::make_shared<TSdlContext>()) {}

  std::unique_ptr<TWindow> OpenWindow(const std::string& caption, int width, int height,
                                      int hz) override {
    if (width <= 0 || height <= 0 || !context_->Init()) return nullptr;
    // An OpenGL window from the start, so that the renderer need not make the window again;
    // a plain one where OpenGL is missing.
    SDL_Window* window = nullptr;
    const Uint32 attempts[] = {SDL_WINDOW_SHOWN | SDL_WINDOW_OPENGL, SDL_WINDOW_SHOWN};
    for (const Uint32 flags : attempts) {
      window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, flags);
      if (window) break;
    }
    if (!window) {
      std::fprintf(stderr, "Cannot open a window: %s\n", SDL_GetError());
      return nullptr;
    }
    SDL_Renderer* renderer = CreateRenderer(window);
    if (!renderer) {
      std::fprintf(stderr, "Cannot draw in the window: %s\n", SDL_GetError());
      SDL_DestroyWindow(window);
      return nullptr;
    }
    SDL_RaiseWindow(window);
    return std::make_unique<TSdlWindow>(context_, window, renderer, width, height, clock_, hz);
  }

 private:
  TClock& clock_;
  std::shared_ptr<TSdlContext> context_;
};

}  // namespace

std::unique_ptr<TWindowSystem> CreateSdlWindowSystem(TClock& clock) {
  return std::make_unique<TSdlWindowSystem>(clock);
}

}  // namespace vantor

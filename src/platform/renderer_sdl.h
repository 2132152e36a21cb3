// The window renderer: an SDL renderer on its OpenGL driver, drawing into an off-screen
// target texture that is copied to the window when a frame is presented. Images become
// texture atlases and every run of quads that shares a texture goes to the GPU as one batched
// geometry call, so a full view of cells costs a handful of draw calls.
// Only the desktop part of the platform includes this.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/atlas_packer.h"
#include "platform/draw_layer.h"
#include "platform/frame_pacer.h"
#include "platform/window.h"

namespace vantor {

// A large texture that holds the atlases of many small images side by side, in shelves, so
// that quads from different images (tiles, actors, glyphs) share one batch. It starts as
// large as its first block needs and doubles, its texels copied, while its blocks need more,
// up to the renderer's page size. It lives as long as an atlas on it or the renderer holds it.
struct TSharedPage {
  SDL_Texture* texture = nullptr;
  TSkylinePacker shelves;
  // What lets go of the framebuffer the page's texture was copied through, once the texture
  // is gone; empty when there is none.
  std::function<void()> releaseFramebuffer;

  explicit TSharedPage(int w, int h) : shelves(w, h) {}
  TSharedPage(const TSharedPage&) = delete;
  TSharedPage& operator=(const TSharedPage&) = delete;
  ~TSharedPage() {
    if (texture) SDL_DestroyTexture(texture);
    if (releaseFramebuffer) releaseFramebuffer();
  }
};

// Finds room for a bw x bh block on a shared page: the page and the block's top-left there,
// or null when the block is to have a texture of its own.
using TSharedPlacer = std::function<std::shared_ptr<TSharedPage>(int bw, int bh, int& x, int& y)>;

// The cells of one image on one or more textures (TAtlasLayout).
struct TAtlas {
  TAtlasLayout layout;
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
  TAtlas& operator=(TAtlas&& other) noexcept;
  ~TAtlas();

  bool Usable() const { return !pages.empty(); }
  // The page of cell `index` and the texel position of its top-left texel there.
  SDL_Texture* Cell(int index, int& x, int& y) const {
    layout.CellTexel(index, x, y);
    x += originX;
    y += originY;
    return shared ? shared->texture : pages[static_cast<size_t>(layout.CellPage(index))];
  }
  // The size of page `page` in texels (a shared page's as it is now).
  int PageW(size_t page) const { return shared ? shared->shelves.Width() : pageW[page]; }
  int PageH(size_t page) const { return shared ? shared->shelves.Height() : pageH[page]; }
};

class TSdlRenderer final : public TDrawLayer {
 public:
  TSdlRenderer(SDL_Renderer* renderer, int width, int height, TClock& clock, int hz);
  ~TSdlRenderer() override;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Cls() override;
  void DrawImage(const TImage& image, float x, float y, int frame) override;
  void DrawText(std::string_view text, float x, float y) override;
  void DrawRect(float x, float y, float w, float h) override;
  void Flip() override;
  TPixmapPtr Grab(int x, int y, int w, int h) override;
  // Makes the atlases of the images and fonts that have none yet, and when there is no shared
  // page yet, makes the first one at once as large as their blocks need.
  void Prepare(const std::vector<const TImage*>& images,
               const std::vector<const TFont*>& fonts) override;

  // Shows the last presented frame again, which the target texture still holds as long as
  // nothing was drawn after it. Before the first frame, or with a frame half drawn, nothing
  // is shown: the next Flip shows the window's content. Not paced, and not counted as a
  // frame or in the draw calls.
  void ShowLastFrameAgain();

  // A new size of the target: the off-screen texture is made again, cleared, and the last
  // frame is gone.
  void Resize(int width, int height);

  int DrawCallsLastFrame() const { return drawCallsLastFrame_; }
  void SetPresentObserver(std::function<void(const TPresent&)> observer) {
    observer_ = std::move(observer);
  }

 private:
  struct TFontAtlas {
    explicit TFontAtlas(const TFont& made) : font(made) {}
    // What the atlas was made from: the same object may later hold another font.
    TFont font;
    TAtlas atlas;
    std::array<bool, TFont::kGlyphCount> ink{};
  };

  // The side of a shared page, in texels (at most the renderer's largest texture), and of the
  // smallest one a page starts at.
  static constexpr int kSharedPageSize = 2048;
  static constexpr int kFirstSharedPageSize = 256;
  // Quads are flushed at the latest when a batch holds this many.
  static constexpr size_t kMaxBatchQuads = 65536;

  const TAtlas* ImageAtlas(const TImage& image);
  TFontAtlas* FontAtlas(const TFont& font);
  // Once a frame is shown: lets go of the atlases it did not draw from beyond
  // kSpareAtlasBytes and of the shared pages left sparse (AtlasesToRelease), so that the
  // textures held are what the view needs however many zooms and images came before.
  void ReleaseUnused();
  // Room for a block on the newest shared page, or on a new one. Blocks larger than half a
  // page get textures of their own.
  std::shared_ptr<TSharedPage> PlaceShared(int bw, int bh, int& x, int& y);
  // Doubles the page's sides (up to the page size) with its texels copied over, when the
  // renderer can draw into textures; false when it cannot grow.
  bool GrowShared(TSharedPage& page);
  // Takes the texture out of the OpenGL framebuffer SDL drew into it through, so that the
  // framebuffer does not keep the texture's memory once it is destroyed; not the target's.
  void ReleaseFramebuffer(unsigned framebuffer);
  // Queues a quad covering [l, r) x [t, b) in window pixels with texture coordinates
  // (u0, v0) to (u1, v1); the rasteriser covers exactly the pixels whose centres lie inside.
  void AddQuad(SDL_Texture* texture, double l, double t, double r, double b, double u0, double v0,
               double u1, double v1, SDL_Color colour);
  void FlushBatch();
  // The off-screen target of the window's size, when the renderer can draw into textures.
  void MakeTarget();
  // Destroys the target and lets go of its texels. SDL's OpenGL renderers keep a framebuffer
  // for each target size they have drawn into, and one holds the texture last attached to
  // it even after the texture is destroyed: without a detach every size the window ever had
  // (an 8000 x 8000 one takes 256 MB) stays in memory.
  void ReleaseTarget();

  SDL_Renderer* renderer_;
  int width_, height_;
  TClock& clock_;
  TFramePacer pacer_;
  std::function<void(const TPresent&)> observer_;
  double frameStartMs_ = 0;
  SDL_Texture* target_ = nullptr;
  bool targetSupported_ = false;
  // The OpenGL framebuffer SDL draws into target_ through, and the entry points that detach
  // it; none on renderers that are not OpenGL ones.
  struct TFramebufferCalls;
  std::unique_ptr<TFramebufferCalls> framebuffers_;
  unsigned targetFramebuffer_ = 0;
  int maxTextureW_ = 4096;
  int maxTextureH_ = 4096;

  // The shared pages; every atlas placed on one holds it too.
  std::vector<std::shared_ptr<TSharedPage>> sharedPages_;
  TSharedPlacer placer_ = [this](int bw, int bh, int& x, int& y) {
    return PlaceShared(bw, bh, x, y);
  };
  std::unordered_map<uint64_t, TAtlas> images_;
  std::unordered_map<const TFont*, TFontAtlas> fonts_;
  uint64_t frame_ = 0;

  SDL_Texture* batchTexture_ = nullptr;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  int drawCalls_ = 0;
  int drawCallsLastFrame_ = 0;
  bool drawnSinceFlip_ = false;
};

}  // namespace vantor

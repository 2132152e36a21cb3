#include "platform/renderer_sdl.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vantor {

// ---- texture atlases -----------------------------------------------------------------

TAtlas& TAtlas::operator=(TAtlas&& other) noexcept {
  std::swap(layout, other.layout);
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

TAtlas::~TAtlas() {
  if (!shared) {
    for (SDL_Texture* t : pages) SDL_DestroyTexture(t);
  }
}

namespace {

// An RGBA texture for atlases, blended and sampled nearest, one that can be drawn into when
// `target` (to be copied into a larger one); null when it cannot be made.
SDL_Texture* NewAtlasTexture(SDL_Renderer* renderer, int w, int h, bool target = false) {
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32,
                        target ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC, w, h);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  return texture;
}

// Lays out and uploads `count` cells, as a block of a shared page when they fit on one page
// and `place` finds room; an atlas that is not Usable() when a cell does not fit on a texture
// of the renderer's largest size or a texture cannot be made.
TAtlas BuildAtlas(SDL_Renderer* renderer, int cellW, int cellH, int count, int maxW, int maxH,
                  const TCellWriter& write, const TSharedPlacer& place = {}) {
  TAtlas atlas;
  atlas.layout = LayoutAtlas(cellW, cellH, count, maxW, maxH);
  const int pageCount = atlas.layout.pageCount;
  std::vector<uint8_t> texels;
  for (int p = 0; p < pageCount; ++p) {
    int w = 0, h = 0;
    const int pitch = FillAtlasPage(atlas.layout, p, write, w, h, texels);
    // Only a whole atlas goes on a shared page.
    int blockX = 0, blockY = 0;
    std::shared_ptr<TSharedPage> page =
        pageCount == 1 && place ? place(w, h, blockX, blockY) : nullptr;
    if (page) {
      const SDL_Rect block{blockX, blockY, w, h};
      SDL_UpdateTexture(page->texture, &block, texels.data(), pitch);
      atlas.pages.push_back(page->texture);
      atlas.pageW.push_back(0);  // the page's size as it is when drawn from (PageW)
      atlas.pageH.push_back(0);
      atlas.bytes += int64_t{pitch} * h;
      atlas.shared = std::move(page);
      atlas.originX = blockX;
      atlas.originY = blockY;
      return atlas;
    }
    SDL_Texture* texture = NewAtlasTexture(renderer, w, h);
    if (!texture) {
      std::fprintf(stderr, "Cannot create a %d x %d texture: %s\n", w, h, SDL_GetError());
      for (SDL_Texture* t : atlas.pages) SDL_DestroyTexture(t);
      atlas.pages.clear();
      return atlas;
    }
    SDL_UpdateTexture(texture, nullptr, texels.data(), pitch);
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
    const int pitch = FillAtlasPage(atlas.layout, static_cast<int>(p), write, w, h, texels);
    const SDL_Rect block{atlas.originX, atlas.originY, w, h};
    SDL_UpdateTexture(atlas.shared ? atlas.shared->texture : atlas.pages[p], &block, texels.data(),
                      pitch);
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

// The texels by which the texture coordinates of a quad drawn at `scale` are moved on. At
// scale 1/k with k even, the centre of a window pixel i maps to texel coordinate
// (i + 0.5 - L) k, a whole number whenever the left edge L is a multiple of 1/k (which the
// draw pass's positions always are at those zooms): exactly the boundary between the texel
// the pixel rules give and the one before it, where the rasteriser's interpolation may fall
// either way. Half a texel further on it lands in the middle of the right one.
double TexelBias(double scale) {
  if (!(scale < 1.0)) return 0.0;
  const double k = 1.0 / scale;
  const double whole = std::round(k);
  return whole == k && static_cast<int64_t>(whole) % 2 == 0 ? 0.5 : 0.0;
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

}  // namespace

// ---- the renderer --------------------------------------------------------------------

struct TSdlRenderer::TFramebufferCalls {
  using TGetIntegerv = void(APIENTRY*)(GLenum, GLint*);
  TGetIntegerv getIntegerv = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;

  // The calls of the current OpenGL context; null when one is missing.
  static std::unique_ptr<TFramebufferCalls> Load() {
    if (!SDL_GL_GetCurrentContext()) return nullptr;
    auto calls = std::make_unique<TFramebufferCalls>();
    calls->getIntegerv = reinterpret_cast<TGetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
    calls->bindFramebuffer =
        reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBindFramebuffer"));
    calls->framebufferRenderbuffer = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(
        SDL_GL_GetProcAddress("glFramebufferRenderbuffer"));
    if (!calls->getIntegerv || !calls->bindFramebuffer || !calls->framebufferRenderbuffer) {
      return nullptr;
    }
    return calls;
  }
};

TSdlRenderer::TSdlRenderer(SDL_Renderer* renderer, int width, int height, TClock& clock, int hz)
    : renderer_(renderer), width_(width), height_(height), clock_(clock), pacer_(clock, hz) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    if (info.max_texture_width > 0) maxTextureW_ = info.max_texture_width;
    if (info.max_texture_height > 0) maxTextureH_ = info.max_texture_height;
    targetSupported_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    const std::string_view name = info.name ? info.name : "";
    if (targetSupported_ && (name == "opengl" || name == "opengles2")) {
      framebuffers_ = TFramebufferCalls::Load();
    }
  }
  MakeTarget();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  Cls();
  drawCalls_ = 0;
}

void TSdlRenderer::MakeTarget() {
  if (!targetSupported_) return;
  target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width_,
                              height_);
  if (target_ && SDL_SetRenderTarget(renderer_, target_) != 0) {
    SDL_DestroyTexture(target_);
    target_ = nullptr;
  }
  targetFramebuffer_ = 0;
  if (target_ && framebuffers_) {
    GLint bound = 0;
    framebuffers_->getIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    targetFramebuffer_ = static_cast<unsigned>(bound);
  }
}

void TSdlRenderer::ReleaseTarget() {
  if (!target_) return;
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_DestroyTexture(target_);
  target_ = nullptr;
  // SDL has drawn everything it had queued and the window is its target again, so the
  // framebuffer can be bound for a moment without disturbing it.
  if (framebuffers_ && targetFramebuffer_ != 0 && SDL_GL_GetCurrentContext()) {
    framebuffers_->bindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
    framebuffers_->framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                           0);
    framebuffers_->bindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  targetFramebuffer_ = 0;
}

void TSdlRenderer::Resize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == width_ && height == height_) return;
  FlushBatch();
  ReleaseTarget();
  width_ = width;
  height_ = height;
  MakeTarget();
  Cls();
}

TSdlRenderer::~TSdlRenderer() {
  images_.clear();
  fonts_.clear();
  sharedPages_.clear();
  ReleaseTarget();
}

void TSdlRenderer::Cls() {
  if (!drawnSinceFlip_) frameStartMs_ = clock_.NowMs();
  drawnSinceFlip_ = true;
  FlushBatch();
  const TColor c = ClsColor();
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
  SDL_RenderClear(renderer_);
  ++drawCalls_;
}

void TSdlRenderer::DrawImage(const TImage& image, float x, float y, int frame) {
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
  const size_t p = static_cast<size_t>(atlas->layout.CellPage(frame));
  const TColor t = Color();
  const double u = tx + TexelBias(sx);
  const double v = ty + TexelBias(sy);
  const double pw = atlas->PageW(p);
  const double ph = atlas->PageH(p);
  AddQuad(page, left, top, left + image.Width() * sx, top + image.Height() * sy, u / pw, v / ph,
          (u + image.Width()) / pw, (v + image.Height()) / ph, {t.r, t.g, t.b, 255});
}

void TSdlRenderer::DrawText(std::string_view text, float x, float y) {
  const double sx = ScaleX();
  const double sy = ScaleY();
  if (!(sx > 0) || !(sy > 0) || text.empty()) return;
  TFontAtlas* font = FontAtlas(Font());
  if (!font) return;
  const TFont& f = Font();
  const TColor t = Color();
  const SDL_Color colour{t.r, t.g, t.b, 255};
  const double bottom = y + f.Height() * sy;
  const double biasU = TexelBias(sx);
  const double biasV = TexelBias(sy);
  double penX = x;
  for (const char ch : text) {
    const auto code = static_cast<uint8_t>(ch);
    const int advance = f.GlyphWidth(code);
    if (advance > 0 && font->ink[code]) {
      const int texels = std::min(advance, kFontCellW);
      int tx, ty;
      SDL_Texture* page = font->atlas.Cell(code, tx, ty);
      const size_t p = static_cast<size_t>(font->atlas.layout.CellPage(code));
      const double pw = font->atlas.PageW(p);
      const double ph = font->atlas.PageH(p);
      const double u = tx + biasU;
      const double v = ty + biasV;
      AddQuad(page, penX, y, penX + texels * sx, bottom, u / pw, v / ph, (u + texels) / pw,
              (v + f.Height()) / ph, colour);
    }
    penX += advance * sx;
  }
}

void TSdlRenderer::DrawRect(float x, float y, float w, float h) {
  const double width = w * static_cast<double>(ScaleX());
  const double height = h * static_cast<double>(ScaleY());
  if (!(width > 0) || !(height > 0)) return;
  const TColor t = Color();
  AddQuad(nullptr, x, y, x + width, y + height, 0, 0, 0, 0, {t.r, t.g, t.b, 255});
}

void TSdlRenderer::Flip() {
  FlushBatch();
  if (target_) {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
    ++drawCalls_;
  }
  TPresent shown;
  if (observer_) shown.waitMs = clock_.NowMs();
  pacer_.WaitTick();
  if (observer_) shown.tickMs = clock_.NowMs();
  SDL_RenderPresent(renderer_);
  if (target_) SDL_SetRenderTarget(renderer_, target_);
  if (observer_) {
    shown.tick = pacer_.LastTick();
    shown.startMs = frameStartMs_;
    shown.shownMs = clock_.NowMs();
    observer_(shown);
  }
  drawCallsLastFrame_ = drawCalls_;
  drawCalls_ = 0;
  ++frame_;
  drawnSinceFlip_ = false;
  ReleaseUnused();
}

void TSdlRenderer::ShowLastFrameAgain() {
  if (!target_ || frame_ == 0 || drawnSinceFlip_) return;
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  SDL_SetRenderTarget(renderer_, target_);
}

TPixmapPtr TSdlRenderer::Grab(int x, int y, int w, int h) {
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

const TAtlas* TSdlRenderer::ImageAtlas(const TImage& image) {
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
    it = images_.emplace(image.Id(), std::move(atlas)).first;
  }
  it->second.lastUsedFrame = frame_;
  return it->second.Usable() ? &it->second : nullptr;
}

TSdlRenderer::TFontAtlas* TSdlRenderer::FontAtlas(const TFont& font) {
  auto it = fonts_.find(&font);
  if (it != fonts_.end() && it->second.font != font) {
    FlushBatch();
    fonts_.erase(it);
    it = fonts_.end();
  }
  if (it == fonts_.end()) {
    TFontAtlas f(font);
    for (int c = 0; c < TFont::kGlyphCount; ++c) {
      f.ink[static_cast<size_t>(c)] = GlyphHasInk(font, c);
    }
    f.atlas = BuildAtlas(
        renderer_, kFontCellW, font.Height(), TFont::kGlyphCount, maxTextureW_, maxTextureH_,
        [&font](int index, uint8_t* dest, int pitch) { WriteGlyphCell(font, index, dest, pitch); },
        placer_);
    it = fonts_.emplace(&font, std::move(f)).first;
  }
  it->second.atlas.lastUsedFrame = frame_;
  return it->second.atlas.Usable() ? &it->second : nullptr;
}

void TSdlRenderer::Prepare(const std::vector<const TImage*>& images,
                           const std::vector<const TFont*>& fonts) {
  std::vector<const TImage*> newImages;
  for (const TImage* image : images) {
    if (image && images_.find(image->Id()) == images_.end()) newImages.push_back(image);
  }
  std::vector<const TFont*> newFonts;
  for (const TFont* font : fonts) {
    if (font && fonts_.find(font) == fonts_.end()) newFonts.push_back(font);
  }
  // The first shared page is made as large as all the blocks need: a page that grows while a
  // frame is drawn costs a texture of each size on the way and a copy through each.
  const int pageW = std::min(kSharedPageSize, maxTextureW_);
  const int pageH = std::min(kSharedPageSize, maxTextureH_);
  if (sharedPages_.empty() && targetSupported_) {
    std::vector<TBlockSize> blocks;
    const auto add = [&](int cellW, int cellH, int count) {
      const TAtlasLayout layout = LayoutAtlas(cellW, cellH, count, maxTextureW_, maxTextureH_);
      if (layout.pageCount != 1) return;
      TBlockSize block;
      layout.PageSize(0, block.w, block.h);
      // What PlaceShared puts on a shared page, in the order the atlases are made below.
      if (block.w <= pageW / 2 && block.h <= pageH / 2) blocks.push_back(block);
    };
    for (const TImage* image : newImages) {
      add(image->Width(), image->Height(), image->FrameCount());
    }
    for (const TFont* font : newFonts) add(kFontCellW, font->Height(), TFont::kGlyphCount);
    if (!blocks.empty()) {
      int w = 0, h = 0;
      SharedPageSizeFor(blocks, kFirstSharedPageSize, pageW, pageH, w, h);
      auto page = std::make_shared<TSharedPage>(w, h);
      page->texture = NewAtlasTexture(renderer_, w, h, true);
      if (page->texture) sharedPages_.push_back(std::move(page));
    }
  }
  for (const TImage* image : newImages) ImageAtlas(*image);
  for (const TFont* font : newFonts) FontAtlas(*font);
}

void TSdlRenderer::ReleaseUnused() {
  if (frame_ == 0) return;
  // Every atlas, images' and fonts', with the page it is on.
  std::vector<TAtlas*> atlases;
  std::vector<TAtlasUse> uses;
  const auto pageOf = [this](const TAtlas& atlas) {
    if (!atlas.shared) return -1;
    for (size_t p = 0; p < sharedPages_.size(); ++p) {
      if (sharedPages_[p] == atlas.shared) return static_cast<int>(p);
    }
    return -1;
  };
  const auto add = [&](TAtlas& atlas) {
    atlases.push_back(&atlas);
    uses.push_back({atlas.bytes, atlas.lastUsedFrame, pageOf(atlas)});
  };
  for (auto& [id, atlas] : images_) add(atlas);
  for (auto& [font, made] : fonts_) add(made.atlas);
  std::vector<int64_t> pageBytes;
  for (const std::shared_ptr<TSharedPage>& page : sharedPages_) {
    pageBytes.push_back(int64_t{page->shelves.Width()} * page->shelves.Height() * 4);
  }
  const std::vector<size_t> release =
      AtlasesToRelease(uses, frame_ - 1, pageBytes, kSpareAtlasBytes);
  if (!release.empty()) {
    std::unordered_set<const TAtlas*> gone;
    for (const size_t i : release) gone.insert(atlases[i]);
    std::erase_if(images_, [&](const auto& entry) { return gone.count(&entry.second) != 0; });
    std::erase_if(fonts_, [&](const auto& entry) { return gone.count(&entry.second.atlas) != 0; });
  }
  // Pages on which no atlas is left.
  std::erase_if(sharedPages_,
                [](const std::shared_ptr<TSharedPage>& p) { return p.use_count() == 1; });
}

std::shared_ptr<TSharedPage> TSdlRenderer::PlaceShared(int bw, int bh, int& x, int& y) {
  const int pageW = std::min(kSharedPageSize, maxTextureW_);
  const int pageH = std::min(kSharedPageSize, maxTextureH_);
  if (bw > pageW / 2 || bh > pageH / 2) return nullptr;
  if (!sharedPages_.empty()) {
    TSharedPage& newest = *sharedPages_.back();
    if (newest.shelves.Place(bw, bh, x, y)) return sharedPages_.back();
    while (GrowShared(newest)) {
      if (newest.shelves.Place(bw, bh, x, y)) return sharedPages_.back();
    }
  }
  // A new page as small as the block allows when it can grow, else of the whole size.
  int w = pageW, h = pageH;
  if (targetSupported_) {
    w = std::min(pageW, kFirstSharedPageSize);
    h = std::min(pageH, kFirstSharedPageSize);
    while (w < bw) w = std::min(pageW, 2 * w);
    while (h < bh) h = std::min(pageH, 2 * h);
  }
  auto page = std::make_shared<TSharedPage>(w, h);
  page->texture = NewAtlasTexture(renderer_, w, h, targetSupported_);
  if (!page->texture) return nullptr;
  if (!page->shelves.Place(bw, bh, x, y)) return nullptr;
  sharedPages_.push_back(page);
  return page;
}

bool TSdlRenderer::GrowShared(TSharedPage& page) {
  const int w = page.shelves.Width();
  const int h = page.shelves.Height();
  // One side at a time, the shorter (across when they are equal): the page takes at most
  // twice the texels its blocks need.
  const int mostW = std::min(kSharedPageSize, maxTextureW_);
  const int mostH = std::min(kSharedPageSize, maxTextureH_);
  int grownW = 0, grownH = 0;
  GrownPageSize(w, h, mostW, mostH, grownW, grownH);
  if (!targetSupported_ || (grownW == w && grownH == h)) return false;
  SDL_Texture* grown = NewAtlasTexture(renderer_, grownW, grownH, true);
  if (!grown) return false;
  // Quads queued from the old texture are drawn first; then its texels are copied as they
  // are, alpha too, and the frame goes on into the target.
  FlushBatch();
  if (SDL_SetRenderTarget(renderer_, grown) != 0) {
    SDL_DestroyTexture(grown);
    SDL_SetRenderTarget(renderer_, target_);
    return false;
  }
  GLint framebuffer = 0;
  if (framebuffers_) framebuffers_->getIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  SDL_SetTextureBlendMode(page.texture, SDL_BLENDMODE_NONE);
  const SDL_Rect all{0, 0, w, h};
  SDL_RenderCopy(renderer_, page.texture, &all, &all);
  SDL_SetRenderTarget(renderer_, target_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_DestroyTexture(page.texture);
  if (page.releaseFramebuffer) page.releaseFramebuffer();
  page.texture = grown;
  page.shelves.Grow(grownW, grownH);
  const auto drawnThrough = static_cast<unsigned>(framebuffer);
  page.releaseFramebuffer = [this, drawnThrough] { ReleaseFramebuffer(drawnThrough); };
  return true;
}

void TSdlRenderer::ReleaseFramebuffer(unsigned framebuffer) {
  // A framebuffer of the target's size is the target's own: SDL attaches the target again.
  if (!framebuffers_ || framebuffer == 0 || framebuffer == targetFramebuffer_ ||
      !SDL_GL_GetCurrentContext()) {
    return;
  }
  // Everything SDL queued is drawn before a framebuffer is bound behind its back.
  SDL_RenderFlush(renderer_);
  GLint bound = 0;
  framebuffers_->getIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  framebuffers_->bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  framebuffers_->framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
  framebuffers_->bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

void TSdlRenderer::AddQuad(SDL_Texture* texture, double l, double t, double r, double b, double u0,
                           double v0, double u1, double v1, SDL_Color colour) {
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

void TSdlRenderer::FlushBatch() {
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

}  // namespace vantor

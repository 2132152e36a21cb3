/* The floor under `vantor-tool render` of one view: a C program that reads a 640 x 480 frame
 * of palette indices into memory (FRAME: the indices, a row after another, then the palette
 * as red, green, blue bytes) and writes it as a palette PNG with libpng's own settings. */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>

enum { kWidth = 640, kHeight = 480 };

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  static unsigned char frame[kWidth * kHeight + 3 * 256];
  FILE* in = fopen(argv[1], "rb");
  if (!in) return 1;
  const size_t got = fread(frame, 1, sizeof frame, in);
  fclose(in);
  if (got < kWidth * kHeight + 3 || (got - kWidth * kHeight) % 3 != 0) return 1;
  const int colours = (int)((got - kWidth * kHeight) / 3);
  FILE* out = fopen(argv[2], "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png ? png_create_info_struct(png) : NULL;
  if (!out || !info || setjmp(png_jmpbuf(png))) return 1;
  png_init_io(png, out);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, (png_colorp)(frame + kWidth * kHeight), colours);
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y) png_write_row(png, frame + (size_t)y * kWidth);
  png_write_end(png, NULL);
  png_destroy_write_struct(&png, &info);
  return fclose(out) == 0 ? 0 : 1;
}

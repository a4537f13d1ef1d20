/* The floor a headless run is measured against: what any program that does the same must do.
 * Without arguments: one statvfs of the current folder, as `murvex --display=none` asks its drive.
 * With a file name: that, then a 640 x 350 picture of 16 colours written there as a 4-bit palette
 * PNG by libpng (no filter, zlib's level 3), as `--snapshot=FILE` writes its image. */
#include <png.h>
#include <stdio.h>
#include <string.h>
#include <sys/statvfs.h>

enum { kWidth = 640, kHeight = 350 };

static unsigned char rows[kHeight][kWidth / 2];

/* A few flat areas, as a chart has. */
static void Draw(void) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; x += 2) {
      const int color = (y > 20 && y < 220 && x > 20 && x < 150) ? 3 : (x > 350 && y > 40 && y < 260) ? 5 : 15;
      rows[y][x / 2] = (unsigned char)(color << 4 | color);
    }
  }
}

static int WritePng(const char* path) {
  FILE* file = fopen(path, "wb");
  if (file == NULL) return 1;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  if (png == NULL || info == NULL || setjmp(png_jmpbuf(png))) {
    fclose(file);
    return 1;
  }
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i].red = (png_byte)(i * 16);
    palette[i].green = (png_byte)(255 - i * 16);
    palette[i].blue = (png_byte)(i * 8);
  }
  png_bytep pointers[kHeight];
  for (int y = 0; y < kHeight; ++y) pointers[y] = rows[y];
  png_init_io(png, file);
  png_set_IHDR(png, info, kWidth, kHeight, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 16);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  png_write_image(png, pointers);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return fclose(file) == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  struct statvfs status;
  if (statvfs(".", &status) != 0) return 1;
  if (argc < 2) return 0;
  Draw();
  return WritePng(argv[1]);
}

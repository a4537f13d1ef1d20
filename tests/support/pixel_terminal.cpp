/*
 * Turns the byte stream of a view into a picture. Feed cuts the bytes into escape sequences:
 * cursor positions are remembered, kitty commands go to Kitty and device control strings to Sixel.
 * Both place their image from the cursor as it stands then, so a position has to arrive before the
 * image it is meant for. Sixel paints straight into text_, while kitty images stay apart by id so
 * that they can be edited or deleted later. Shown lays them over a copy of text_.
 */
#include "support/pixel_terminal.h"

#include <sixel.h>

#include <algorithm>
#include <charconv>
#include <vector>

#include "support/png_reading.h"

namespace murvex::testing {

namespace {

// Splits a list such as "a=T,i=5" into a map. A part without '=' is skipped, a key given twice
// keeps its last value, and empty text gives an empty map.
std::map<std::string, std::string> Keys(std::string_view text) {
  std::map<std::string, std::string> keys;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view pair = text.substr(0, comma);
    const size_t equals = pair.find('=');
    if (equals != std::string_view::npos) {
      keys[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return keys;
}

// A missing key gives `otherwise`, and so does a value that is no number or overflows an int,
// since from_chars then leaves `value` as it was. Digits before other text still count: "12ab"
// gives 12.
int Number(const std::map<std::string, std::string>& keys, const char* name, int otherwise = 0) {
  auto found = keys.find(name);
  if (found == keys.end()) return otherwise;
  int value = otherwise;
  std::from_chars(found->second.data(), found->second.data() + found->second.size(), value);
  return value;
}

// Appends to `bytes`, which may hold a partial result when this returns false. Four characters
// make 24 bits, cut into three bytes: "TWE=" has the values 19, 22, 4 and one padding, which is
// 0x4D6100, so "Ma" is added.
bool FromBase64(std::string_view text, std::string& bytes) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (text.size() % 4 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 4) {
    int group = 0;
    int padding = 0;
    for (size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      if (c == '=') {
        ++padding;
        group <<= 6;
        continue;
      }
      const int v = value(c);
      // Within a group nothing but '=' may follow a '='.
      if (v < 0 || padding > 0) return false;
      group = (group << 6) | v;
    }
    bytes += static_cast<char>((group >> 16) & 255);
    // One '=' drops the last byte of the group, two drop the last two.
    if (padding < 2) bytes += static_cast<char>((group >> 8) & 255);
    if (padding < 1) bytes += static_cast<char>(group & 255);
  }
  return true;
}

// Clips to `onto`, whose size never changes; `left` and `top` may be negative, which cuts off the
// image's left or upper part.
void Paste(RgbImage& onto, const RgbImage& image, int left, int top) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const int tx = left + x;
      const int ty = top + y;
      if (tx < 0 || ty < 0 || tx >= onto.width || ty >= onto.height) continue;
      onto.pixels[static_cast<size_t>(ty) * onto.width + tx] = image.At(x, y);
    }
  }
}

}  // namespace

PixelTerminal::PixelTerminal(int columns, int rows, PixelSize cell, Rgb background) : cell_(cell) {
  text_.width = columns * cell.width;
  text_.height = rows * cell.height;
  text_.pixels.assign(static_cast<size_t>(text_.width) * text_.height, background);
}

// No partial sequence is carried over to the next call, so a sequence has to arrive whole in one.
// Images read before a failure stay in place.
bool PixelTerminal::Feed(std::string_view bytes, std::string& error) {
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes[at] != '\x1b' || at + 1 >= bytes.size()) {
      ++at;  // text: none of it is drawn by the views tested here
      continue;
    }
    const char kind = bytes[at + 1];
    if (kind == '[') {
      // A control sequence runs to its first byte from 0x40 to 0x7e. Those ending in anything but
      // H are skipped whole, so their parameters are not taken for something else.
      size_t end = at + 2;
      while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
      if (end >= bytes.size()) break;
      const std::string_view body = bytes.substr(at + 2, end - at - 2);
      if (bytes[end] == 'H') {
        // An absent or empty number leaves its 1, as terminals count from 1: a bare H goes to the
        // upper left corner, and "5;10" to row 5, column 10.
        int row = 1, column = 1;
        const size_t semicolon = body.find(';');
        std::from_chars(
            body.data(),
            body.data() + (semicolon == std::string_view::npos ? body.size() : semicolon), row);
        if (semicolon != std::string_view::npos) {
          std::from_chars(body.data() + semicolon + 1, body.data() + body.size(), column);
        }
        cursor_row_ = row;
        cursor_column_ = column;
      }
      at = end + 1;
      continue;
    }
    if (kind == '_' || kind == 'P') {
      const size_t end = bytes.find("\x1b\\", at + 2);
      if (end == std::string_view::npos) {
        error = "a string without its terminator";
        return false;
      }
      const std::string_view body = bytes.substr(at + 2, end - at - 2);
      if (kind == '_' && body.starts_with('G') && !Kitty(body.substr(1), error)) return false;
      // The decoder gets the whole string with its introducer and terminator, where Kitty gets the
      // bare command.
      if (kind == 'P' && !Sixel(bytes.substr(at, end + 2 - at), error)) return false;
      at = end + 2;
      continue;
    }
    at += 2;
  }
  return true;
}

bool PixelTerminal::Kitty(std::string_view command, std::string& error) {
  const size_t semicolon = command.find(';');
  const std::string_view keys_text = command.substr(0, semicolon);
  const std::string_view payload =
      semicolon == std::string_view::npos ? std::string_view() : command.substr(semicolon + 1);
  // The kitty protocol allows at most 4096 bytes of encoded data in a chunk.
  if (payload.size() > 4096) {
    error = "a chunk of " + std::to_string(payload.size()) + " bytes";
    return false;
  }
  auto keys = Keys(keys_text);
  // Keys left pending mean that an image is under way, so this command is taken as its next chunk
  // whatever its own keys say.
  if (!pending_keys_.empty()) {
    // A chunk after the first carries only m (and q); but real kitty takes a chunk of a frame
    // edit without the edit's own keys for a new image in its place: each one carries them all.
    auto first = Keys(pending_keys_);
    if (first.count("a") && first["a"] == "f") {
      // m tells whether more chunks follow and so differs between chunks of one image; it is left
      // out of the comparison.
      first.erase("m");
      auto these = keys;
      these.erase("m");
      if (these != first) {
        error = "a chunk of a frame edit without the edit's keys";
        return false;
      }
    }
    pending_data_ += payload;
    if (Number(keys, "m") == 1) return true;
    // The first chunk's keys describe the whole image. Clearing the pending ones lets the next
    // command start anew.
    keys = Keys(pending_keys_);
    pending_keys_.clear();
  } else if (Number(keys, "m") == 1) {
    pending_keys_ = std::string(keys_text);
    pending_data_ = std::string(payload);
    return true;
  } else {
    pending_data_ = std::string(payload);
  }
  // Without a key a the action is "t", which no branch below accepts.
  const std::string action = keys.count("a") ? keys["a"] : "t";
  const int id = Number(keys, "i");
  if (action == "d") {
    kitty_.erase(id);
    return true;
  }
  std::string png;
  if (!FromBase64(pending_data_, png)) {
    error = "bad base64";
    return false;
  }
  if (Number(keys, "f") != 100) {
    error = "not a PNG";
    return false;
  }
  RgbImage image;
  if (!DecodePng(png, image, error)) {
    error = "PNG: " + error;
    return false;
  }
  if (action == "T") {
    // Replaces an image already held under this id. The cursor counts cells from 1 and X and Y add
    // pixels within the cell: column 3 with cells 8 wide and X=2 gives x = 2 * 8 + 2 = 18.
    kitty_[id] = KittyImage{
        .pixels = image,
        .x = (cursor_column_ - 1) * cell_.width + Number(keys, "X"),
        .y = (cursor_row_ - 1) * cell_.height + Number(keys, "Y"),
        .z = Number(keys, "z"),
    };
    return true;
  }
  if (action == "f") {
    auto found = kitty_.find(id);
    if (found == kitty_.end() || Number(keys, "r") != 1) {
      error = "a frame edit of no shown image";
      return false;
    }
    // Here x and y count from the corner of the held image, not of the terminal, and its place and
    // z stay as they were.
    Paste(found->second.pixels, image, Number(keys, "x"), Number(keys, "y"));
    return true;
  }
  error = "kitty action " + action;
  return false;
}

bool PixelTerminal::Sixel(std::string_view image, std::string& error) {
  std::string data(image);
  sixel_allocator_t* allocator = nullptr;
  if (SIXEL_FAILED(sixel_allocator_new(&allocator, nullptr, nullptr, nullptr, nullptr))) {
    error = "libsixel: no allocator";
    return false;
  }
  unsigned char* pixels = nullptr;
  unsigned char* palette = nullptr;
  int width = 0, height = 0, colors = 0;
  const SIXELSTATUS status =
      sixel_decode_raw(reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()),
                       &pixels, &width, &height, &palette, &colors, allocator);
  RgbImage decoded;
  if (!SIXEL_FAILED(status)) {
    decoded.width = width;
    decoded.height = height;
    decoded.pixels.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < decoded.pixels.size(); ++i) {
      // The decoder gives one palette index per pixel, and a palette entry is three bytes: index 2
      // starts at byte 6.
      const unsigned char* entry = palette + 3 * pixels[i];
      decoded.pixels[i] = Rgb{entry[0], entry[1], entry[2]};
    }
  }
  // The colours are already copied into `decoded`, so the buffers go before the status is looked
  // at, on success and failure alike. They belong to the allocator, which is therefore released
  // last.
  sixel_allocator_free(allocator, pixels);
  sixel_allocator_free(allocator, palette);
  sixel_allocator_unref(allocator);
  if (SIXEL_FAILED(status)) {
    error = "libsixel could not read a sixel image";
    return false;
  }
  Paste(text_, decoded, (cursor_column_ - 1) * cell_.width, (cursor_row_ - 1) * cell_.height);
  return true;
}

RgbImage PixelTerminal::Shown() const {
  RgbImage shown = text_;
  std::vector<const KittyImage*> images;
  for (const auto& [id, image] : kitty_) images.push_back(&image);
  // Higher z is pasted later and so covers lower. The map yields ids in ascending order and the
  // sort is stable, so with equal z image 7 covers image 4.
  std::stable_sort(images.begin(), images.end(),
                   [](const KittyImage* a, const KittyImage* b) { return a->z < b->z; });
  for (const KittyImage* image : images) Paste(shown, image->pixels, image->x, image->y);
  return shown;
}

}  // namespace murvex::testing

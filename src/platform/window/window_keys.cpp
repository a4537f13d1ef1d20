/*
 * Turns SDL key presses and typed text into the bytes a PC program reads from its keyboard, with
 * its own scan code table and UTF-8 decoder. An extended key becomes a zero byte and a scan code
 * picked by the modifiers held; a few other keys become one control character; the rest give an
 * empty string, because their text comes through the second function. That one turns characters
 * into code page 437 bytes and drops those that have none.
 */
#include "platform/window/window_keys.h"

#include <array>
#include <optional>

#include "platform/cp437.h"

namespace murvex {

namespace {

// The scan codes of the PC's enhanced keyboard, alone and with each modifier (Shift changes no
// cursor key's code).
struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};
struct ExtendedKey {
  SDL_Keycode key;
  SDL_Keycode keypad;  // the keypad key that means the same without Num Lock; 0: none
  ScanCodes codes;
};
// clang-format off
constexpr ExtendedKey kExtendedKeys[] = {
    {SDLK_UP,       SDLK_KP_8,      {72, 72, 141, 152}},
    {SDLK_DOWN,     SDLK_KP_2,      {80, 80, 145, 160}},
    {SDLK_LEFT,     SDLK_KP_4,      {75, 75, 115, 155}},
    {SDLK_RIGHT,    SDLK_KP_6,      {77, 77, 116, 157}},
    {SDLK_HOME,     SDLK_KP_7,      {71, 71, 119, 151}},
    {SDLK_END,      SDLK_KP_1,      {79, 79, 117, 159}},
    {SDLK_PAGEUP,   SDLK_KP_9,      {73, 73, 132, 153}},
    {SDLK_PAGEDOWN, SDLK_KP_3,      {81, 81, 118, 161}},
    {SDLK_INSERT,   SDLK_KP_0,      {82, 82, 146, 162}},
    {SDLK_DELETE,   SDLK_KP_PERIOD, {83, 83, 147, 163}},
    {SDLK_F1,       0,              {59, 84, 94, 104}},
    {SDLK_F2,       0,              {60, 85, 95, 105}},
    {SDLK_F3,       0,              {61, 86, 96, 106}},
    {SDLK_F4,       0,              {62, 87, 97, 107}},
    {SDLK_F5,       0,              {63, 88, 98, 108}},
    {SDLK_F6,       0,              {64, 89, 99, 109}},
    {SDLK_F7,       0,              {65, 90, 100, 110}},
    {SDLK_F8,       0,              {66, 91, 101, 111}},
    {SDLK_F9,       0,              {67, 92, 102, 112}},
    {SDLK_F10,      0,              {68, 93, 103, 113}},
    {SDLK_F11,      0,              {133, 135, 137, 139}},
    {SDLK_F12,      0,              {134, 136, 138, 140}},
};
// clang-format on
constexpr uint8_t kShiftTabScanCode = 15;

// The zero byte announces that a scan code follows: Up alone gives 0 and 72, Ctrl with Left gives
// 0 and 115.
std::string Extended(uint8_t scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

// Alt wins over Ctrl, Ctrl over Shift, as on the PC's keyboard.
uint8_t ScanCodeOf(const ScanCodes& codes, Uint16 modifiers) {
  if (modifiers & KMOD_ALT) return codes.alt;
  if (modifiers & KMOD_CTRL) return codes.ctrl;
  if (modifiers & KMOD_SHIFT) return codes.shift;
  return codes.plain;
}

// Decodes one UTF-8 character at `text`, moving past it; nothing for a malformed one.
std::optional<char32_t> NextCodePoint(const unsigned char*& text) {
  // The caller has checked that this is not the terminating zero. The lead byte is used up even
  // when malformed, so the caller's loop moves on.
  const unsigned char lead = *text++;
  // How many bytes must follow the lead; -1 for one that can start no character, such as a stray
  // 0x80.
  int length = lead < 0x80           ? 0
               : (lead >> 5) == 0x6  ? 1
               : (lead >> 4) == 0xE  ? 2
               : (lead >> 3) == 0x1E ? 3
                                     : -1;
  if (length < 0) return std::nullopt;
  // The mask keeps the lead's payload bits. For the bytes C3 A9, C3 leaves 3, and (3 << 6) | 0x29
  // gives 0xE9.
  char32_t code = length == 0 ? lead : lead & (0x3F >> length);
  for (int i = 0; i < length; ++i) {
    // The terminating zero fails this test too, so a character cut short is not read past the end.
    // The failing byte stays unread and is tried next as a lead.
    if ((*text & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (*text++ & 0x3F);
  }
  return code;
}

std::optional<uint8_t> PcCodeOf(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<uint8_t>(code_point);
  // Code 0 is left out, since a zero byte would read as the start of an extended key.
  for (int code = 1; code < 256; ++code) {
    if (code == 0x20) continue;
    if (Cp437ToUnicode(static_cast<uint8_t>(code)) == code_point) return static_cast<uint8_t>(code);
  }
  return std::nullopt;
}

}  // namespace

std::string PcCharactersOfKey(SDL_Keycode key, Uint16 modifiers) {
  const bool num_lock = (modifiers & KMOD_NUM) != 0;
  for (const ExtendedKey& extended : kExtendedKeys) {
    // The zero test matters for an SDL key code of 0, which would otherwise match F1.
    if (key == extended.key || (!num_lock && extended.keypad != 0 && key == extended.keypad)) {
      return Extended(ScanCodeOf(extended.codes, modifiers));
    }
  }
  switch (key) {
    case SDLK_ESCAPE:
      return "\x1b";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "\r";
    case SDLK_BACKSPACE:
      return "\b";
    case SDLK_TAB:
      return (modifiers & KMOD_SHIFT) ? Extended(kShiftTabScanCode) : "\t";
    default:
      break;
  }
  // Ctrl with a letter types no text; the PC gives its control character.
  if ((modifiers & KMOD_CTRL) && !(modifiers & KMOD_ALT) && key >= SDLK_a && key <= SDLK_z) {
    return std::string(1, static_cast<char>(key - SDLK_a + 1));
  }
  return {};
}

std::string PcCharactersOfText(const char* utf8) {
  std::string out;
  const auto* text = reinterpret_cast<const unsigned char*>(utf8);
  while (*text != 0) {
    const std::optional<char32_t> code_point = NextCodePoint(text);
    if (!code_point) continue;
    if (const std::optional<uint8_t> code = PcCodeOf(*code_point)) {
      out += static_cast<char>(*code);
    }
  }
  return out;
}

}  // namespace murvex

#include "platform/views/window/window_keys.h"

#include <array>
#include <optional>

#include "platform/console/cp437.h"
#include "platform/keyboard/pc_keyboard.h"

namespace murvex {

namespace {

// The window's keys that are extended keys on the PC.
struct ExtendedKey {
  SDL_Keycode key;
  SDL_Keycode keypad;  // the keypad key that means the same without Num Lock; 0: none
  PcKey pc_key;
};
// clang-format off
constexpr ExtendedKey kExtendedKeys[] = {
    {SDLK_UP,       SDLK_KP_8,      PcKey::Up},
    {SDLK_DOWN,     SDLK_KP_2,      PcKey::Down},
    {SDLK_LEFT,     SDLK_KP_4,      PcKey::Left},
    {SDLK_RIGHT,    SDLK_KP_6,      PcKey::Right},
    {SDLK_HOME,     SDLK_KP_7,      PcKey::Home},
    {SDLK_END,      SDLK_KP_1,      PcKey::End},
    {SDLK_PAGEUP,   SDLK_KP_9,      PcKey::PageUp},
    {SDLK_PAGEDOWN, SDLK_KP_3,      PcKey::PageDown},
    {SDLK_INSERT,   SDLK_KP_0,      PcKey::Insert},
    {SDLK_DELETE,   SDLK_KP_PERIOD, PcKey::Delete},
    {SDLK_F1,       0,              PcKey::F1},
    {SDLK_F2,       0,              PcKey::F2},
    {SDLK_F3,       0,              PcKey::F3},
    {SDLK_F4,       0,              PcKey::F4},
    {SDLK_F5,       0,              PcKey::F5},
    {SDLK_F6,       0,              PcKey::F6},
    {SDLK_F7,       0,              PcKey::F7},
    {SDLK_F8,       0,              PcKey::F8},
    {SDLK_F9,       0,              PcKey::F9},
    {SDLK_F10,      0,              PcKey::F10},
    {SDLK_F11,      0,              PcKey::F11},
    {SDLK_F12,      0,              PcKey::F12},
};
// clang-format on

std::string Extended(PcKey key, Uint16 modifiers) {
  return PcExtendedCharacters(PcScanCode(key, PcModifiers{.shift = (modifiers & KMOD_SHIFT) != 0,
                                                          .ctrl = (modifiers & KMOD_CTRL) != 0,
                                                          .alt = (modifiers & KMOD_ALT) != 0}));
}

// Decodes one UTF-8 character at `text`, moving past it; nothing for a malformed one.
std::optional<char32_t> NextCodePoint(const unsigned char*& text) {
  const unsigned char lead = *text++;
  int length = lead < 0x80           ? 0
               : (lead >> 5) == 0x6  ? 1
               : (lead >> 4) == 0xE  ? 2
               : (lead >> 3) == 0x1E ? 3
                                     : -1;
  if (length < 0) return std::nullopt;
  char32_t code = length == 0 ? lead : lead & (0x3F >> length);
  for (int i = 0; i < length; ++i) {
    if ((*text & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (*text++ & 0x3F);
  }
  return code;
}

std::optional<uint8_t> PcCodeOf(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<uint8_t>(code_point);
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
    if (key == extended.key || (!num_lock && extended.keypad != 0 && key == extended.keypad)) {
      return Extended(extended.pc_key, modifiers);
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
      return (modifiers & KMOD_SHIFT) ? Extended(PcKey::ShiftTab, modifiers) : "\t";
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

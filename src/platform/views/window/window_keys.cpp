#include "platform/views/window/window_keys.h"

#include <array>
#include <string_view>

#include "platform/characters/cp437.h"
#include "platform/characters/pc_keyboard.h"
#include "platform/characters/utf8.h"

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

}  // namespace

std::string PcCharactersOfKey(SDL_Keycode key, Uint16 modifiers) {
  const bool num_lock = (modifiers & KMOD_NUM) != 0;
  for (const ExtendedKey& extended : kExtendedKeys) {
    // With Num Lock off, keypad 8 gives the same as the Up arrow; with it on, the row is passed
    // over and the digit comes as text. The zero test keeps SDLK_UNKNOWN, which is 0, from
    // matching the F1 row.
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
    // SDL's letter codes are the lower-case ones in a row, so Ctrl+A gives 1 and Ctrl+Z gives 26.
    return std::string(1, static_cast<char>(key - SDLK_a + 1));
  }
  return {};
}

std::string PcCharactersOfText(const char* utf8) {
  std::string out;
  std::string_view text(utf8);
  while (!text.empty()) {
    const Utf8Step step = DecodeUtf8(text);
    // SDL hands over whole characters; anything else still stands for one key.
    out += step.kind == Utf8Kind::Character ? PcCharacterOf(step.code_point) : kPcStandIn;
    text.remove_prefix(step.kind == Utf8Kind::Incomplete ? text.size() : step.length);
  }
  return out;
}

}  // namespace murvex

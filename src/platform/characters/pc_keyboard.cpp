#include "platform/characters/pc_keyboard.h"

#include <array>

namespace murvex {

namespace {

struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};

// In the order of PcKey.
// clang-format off
constexpr std::array<ScanCodes, 23> kScanCodes = {{
    {72, 72, 141, 152},    // Up
    {80, 80, 145, 160},    // Down
    {75, 75, 115, 155},    // Left
    {77, 77, 116, 157},    // Right
    {71, 71, 119, 151},    // Home
    {79, 79, 117, 159},    // End
    {73, 73, 132, 153},    // PgUp
    {81, 81, 118, 161},    // PgDn
    {82, 82, 146, 162},    // Insert
    {83, 83, 147, 163},    // Delete
    {59, 84, 94, 104},     // F1
    {60, 85, 95, 105},     // F2
    {61, 86, 96, 106},     // F3
    {62, 87, 97, 107},     // F4
    {63, 88, 98, 108},     // F5
    {64, 89, 99, 109},     // F6
    {65, 90, 100, 110},    // F7
    {66, 91, 101, 111},    // F8
    {67, 92, 102, 112},    // F9
    {68, 93, 103, 113},    // F10
    {133, 135, 137, 139},  // F11
    {134, 136, 138, 140},  // F12
    {15, 15, 15, 15},      // Shift+Tab
}};
// clang-format on

}  // namespace

uint8_t PcScanCode(PcKey key, PcModifiers modifiers) {
  const ScanCodes& codes = kScanCodes[static_cast<size_t>(key)];
  if (modifiers.alt) return codes.alt;
  if (modifiers.ctrl) return codes.ctrl;
  if (modifiers.shift) return codes.shift;
  return codes.plain;
}

std::string PcExtendedCharacters(uint8_t scan_code) {
  return std::string{'\0', static_cast<char>(scan_code)};
}

}  // namespace murvex

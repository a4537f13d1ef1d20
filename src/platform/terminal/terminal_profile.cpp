#include "platform/terminal/terminal_profile.h"

#include <algorithm>

namespace murvex {

namespace {

bool HasSixelAttribute(const std::vector<int>& attributes) {
  return attributes.size() > 1 &&
         std::find(attributes.begin() + 1, attributes.end(), 4) != attributes.end();
}

// The characters of the row that named itself, for a font that holds the quadrants: the finer
// mosaics where it draws them itself. The Linux console's font stays as it is.
CellCharacters CharactersOf(const TerminalRow* row, CellCharacters characters) {
  if (row == nullptr || characters != CellCharacters::Quadrants) return characters;
  return row->mosaics;
}

}  // namespace

TerminalColors ColorsOf(const TerminalEnvironment& environment) {
  if (environment.no_color) return TerminalColors::None;
  const std::string& term = environment.term;
  if (environment.colorterm == "truecolor" || environment.colorterm == "24bit" ||
      term.ends_with("-direct")) {
    return TerminalColors::TrueColor;
  }
  if (term.find("256col") != std::string::npos) return TerminalColors::Palette256;
  return TerminalColors::Palette16;
}

TerminalProfile ProfileFromEnvironment(const TerminalEnvironment& environment) {
  TerminalProfile profile;
  // What TERM says holds for what the output takes (TERM=dumb, the console, a multiplexer's
  // TERM), whoever runs it; a variable of the terminal's own names the terminal better than a
  // TERM that many terminals set.
  const TerminalRow* term_row = RowForTerm(environment.term);
  profile.row = RowForVariables(environment.terminal_variables);
  if (profile.row == nullptr) profile.row = term_row;
  profile.colors = ColorsOf(environment);
  if (term_row != nullptr) {
    profile.places_characters = term_row->places_characters;
    profile.text_only = term_row->text_only;
    profile.bright_backgrounds = term_row->bright_backgrounds;
    // By TERM only the font is known (the console's); what a terminal draws itself it says by
    // its name.
    if (term_row->mosaics == CellCharacters::Cp437) profile.characters = CellCharacters::Cp437;
  }
  const bool term_names_one = term_row != nullptr && term_row->takes_unknown_strings_as_title;
  profile.multiplexer_named =
      !environment.tmux.empty() || environment.screen_session || term_names_one;
  if (!environment.tmux.empty()) {
    profile.multiplexer = MultiplexerKind::Tmux;
  } else if (environment.screen_session) {
    profile.multiplexer = MultiplexerKind::Screen;
  } else if (term_names_one) {
    profile.multiplexer = term_row->multiplexer;
  }
  return profile;
}

TerminalProfile NamedProfile(TerminalProfile profile, const std::optional<std::string>& version) {
  if (!version) return profile;
  profile.version = version;
  if (const TerminalRow* row = RowForVersion(*version)) {
    profile.characters = CharactersOf(row, profile.characters);
  }
  return profile;
}

TerminalProfile CompleteProfile(TerminalProfile profile, const ProbeAnswer& answer) {
  profile.answered = answer.answered;
  profile.version = answer.replies.version;
  const TerminalRow* named = profile.version ? RowForVersion(*profile.version) : nullptr;
  if (named != nullptr) profile.row = named;
  // The multiplexer is there where the probe found it so (its name, or its variable where the
  // terminal gave none). One that gives no name of its own and passes nothing on (GNU screen)
  // stays where the environment names it and no terminal named itself; else the terminal is in
  // front.
  if (!answer.inside_multiplexer) {
    if (profile.version || profile.multiplexer != MultiplexerKind::Screen)
      profile.multiplexer = MultiplexerKind::None;
  } else if (named != nullptr && named->multiplexer != MultiplexerKind::None) {
    profile.multiplexer = named->multiplexer;
  } else {
    profile.multiplexer = MultiplexerKind::Tmux;
  }
  profile.passthrough = answer.inside_multiplexer && answer.passthrough;
  if (answer.inside_multiplexer) profile.pane = answer.pane;
  // Inside a multiplexer the characters go through it, which draws the outer terminal's screen
  // itself: the mosaics are those the multiplexer's own name tells (none).
  profile.characters = CharactersOf(named, profile.characters);

  const TerminalReplies& replies = profile.passthrough ? answer.outer : answer.replies;
  profile.picture_row = replies.version ? RowForVersion(*replies.version) : nullptr;
  // A multiplexer inside a multiplexer: the outer one answers for itself, and passes on nothing it
  // does not know.
  profile.nested = profile.passthrough && profile.picture_row != nullptr &&
                   profile.picture_row->multiplexer != MultiplexerKind::None;
  if (replies.direct_color.value_or(false) && profile.colors != TerminalColors::None) {
    profile.colors = TerminalColors::TrueColor;
  }
  profile.cell_reply = replies.cell_size;
  profile.text_area_reply = replies.text_area;
  profile.kitty_graphics = replies.kitty_graphics;
  profile.kitty_frame_edits =
      profile.picture_row != nullptr && profile.picture_row->kitty_frame_edits;
  // A terminal that refuses to tell its largest image shows what fits its window (0 x 0: no
  // limit but the window's).
  profile.sixel_limit = replies.sixel_geometry_refused
                            ? PixelSize{}
                            : replies.sixel_geometry.value_or(kAssumedSixelLimit);
  const bool sixel_fits =
      replies.sixel_geometry_refused || (profile.sixel_limit.width >= kSmallestPicture.width &&
                                         profile.sixel_limit.height >= kSmallestPicture.height);
  profile.sixel = !replies.primary_attributes.empty() &&
                  HasSixelAttribute(replies.primary_attributes.back()) && sixel_fits;
  return profile;
}

bool PlausibleCell(const PixelSize& cell) {
  return cell.width >= 4 && cell.width <= 128 && cell.height >= 6 && cell.height <= 256;
}

std::optional<CellSize> CellSizeOf(int columns, int rows, PixelSize window_pixels,
                                   const std::optional<PixelSize>& cell_reply,
                                   const std::optional<PixelSize>& text_area_reply) {
  if (columns <= 0 || rows <= 0) return std::nullopt;
  const PixelSize from_window{window_pixels.width / columns, window_pixels.height / rows};
  if (PlausibleCell(from_window)) return CellSize{from_window, CellSizeSource::WindowSizeCall};
  if (cell_reply && PlausibleCell(*cell_reply))
    return CellSize{*cell_reply, CellSizeSource::CellReply};
  if (text_area_reply) {
    const PixelSize from_area{text_area_reply->width / columns, text_area_reply->height / rows};
    if (PlausibleCell(from_area)) return CellSize{from_area, CellSizeSource::TextAreaReply};
  }
  return std::nullopt;
}

}  // namespace murvex

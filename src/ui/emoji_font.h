#pragma once
// Emoji in colour in the tree, the edits and the boxes.
//
// Qt draws a character with the first font of a family list that has a glyph
// for it. The desktop's usual sans font may hold outline glyphs of its own for
// some emoji (DejaVu Sans has the whole emoticons block), so those emoji came
// out black and white while others came in colour from the emoji font. The
// program's font therefore begins with a font that holds the texts but no
// emoji (the desktop's own font for Chinese text, where the usual font has
// emoji glyphs), then the desktop's emoji font, then the families it had.

#include <QFont>
#include <QStringList>

// The family list for `font` that takes emoji from the desktop's emoji font
// before any other font; the font's own families when there is no separate
// emoji font or no font that holds the texts without emoji. UI thread (reads
// the font database).
QStringList FamiliesPreferringColourEmoji(const QFont& font);

// Gives the application's font (and so every window and box that does not set
// a family of its own) FamiliesPreferringColourEmoji. Call once, after the
// QApplication is made and before any window opens.
void UseColourEmojiFont();

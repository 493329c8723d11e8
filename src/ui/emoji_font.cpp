#include "ui/emoji_font.h"

#include <QApplication>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

namespace {

// A face: the emoji of the first row of the emoticons block.
constexpr char32_t kEmoticon = 0x1F600;

bool FamilyHas(const QString& family, char32_t character) {
  return QRawFont::fromFont(QFont(family)).supportsCharacter(character);
}

// The family the desktop draws `text` in when asked for `font`: the font's
// own, or the fallback the font configuration chooses for the text's script.
QString FamilyDrawing(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  return runs.isEmpty() ? QString() : runs.front().rawFont().familyName();
}

// A family that holds the texts of the windows (Latin letters and digits)
// and no emoji.
bool HoldsTextsWithoutEmoji(const QString& family) {
  if (family.isEmpty() || FamilyHas(family, kEmoticon)) {
    return false;
  }
  for (const char32_t character : {U'A', U'z', U'0', U'9', U'%'}) {
    if (!FamilyHas(family, character)) {
      return false;
    }
  }
  return true;
}

}  // namespace

QStringList FamiliesPreferringColourEmoji(const QFont& font) {
  // "emoji" is the font configuration's name for the desktop's emoji font.
  const QString emoji = QFontInfo(QFont(QStringLiteral("emoji"))).family();
  const QString first = QFontInfo(font).family();
  if (emoji == first || !FamilyHas(emoji, kEmoticon)) {
    return font.families();
  }
  QString textFamily = first;
  if (!HoldsTextsWithoutEmoji(textFamily)) {
    textFamily = FamilyDrawing(QStringLiteral("中文"), font);
    if (!HoldsTextsWithoutEmoji(textFamily)) {
      return font.families();
    }
  }
  QStringList families{textFamily, emoji};
  for (const QString& family : font.families()) {
    if (!families.contains(family)) {
      families.append(family);
    }
  }
  return families;
}

void UseColourEmojiFont() {
  QFont font = QApplication::font();
  font.setFamilies(FamiliesPreferringColourEmoji(font));
  QApplication::setFont(font);
}

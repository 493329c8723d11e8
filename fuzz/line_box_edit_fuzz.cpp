// An edit of a one-line box (the copy boxes) as the program takes it: the box
// shows a name's CR LF as LF, so the edit is read against the text the program
// held. For any held text, leaving the box as it showed gives back its units,
// and inserting text without a line break anywhere keeps every line break of
// the held text as it was (a lone LF, a lone CR, CR LF) and shows as the box
// does.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/unicode_notation.h"
#include "platform/code_page_codec.h"
#include "support/fuzz_support.h"
#include "ui/qt_text.h"

namespace {

// The line breaks of a text in order: 'W' for CR LF, 'R' for a lone CR, 'N'
// for a lone LF.
std::string LineBreaks(const std::u16string& units) {
  std::string breaks;
  for (size_t i = 0; i < units.size(); ++i) {
    if (units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n') {
      breaks += 'W';
      ++i;
    } else if (units[i] == u'\r') {
      breaks += 'R';
    } else if (units[i] == u'\n') {
      breaks += 'N';
    }
  }
  return breaks;
}

std::string Bytes(const QString& text) {
  return Utf16ToLeBytes(text.toStdU16String());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrepareFuzzEnvironment();
  // The held text (typed text), the inserted text (UTF-16 little-endian) and
  // where it goes (the first byte, modulo the shown length plus one).
  const std::vector<std::string> parts = SplitFuzzInput(data, size, 3);
  const std::string& held = parts[0];
  const std::u16string heldUnits = TypedTextUnits(held);
  if (heldUnits.find(u'\0') != std::u16string::npos) {
    return 0;  // texts end at a NUL (code page 936 text is a C string)
  }
  const QString shown = WidgetTextFromTypedText(held);

  FuzzCheckEqual("a box left as it showed gives back the held units", Utf16ToLeBytes(heldUnits),
                 Utf16ToLeBytes(TypedTextUnits(TypedTextFromEditedWidgetText(held, shown))));

  QString inserted = QString::fromStdU16String(LeBytesToUtf16(parts[1]));
  inserted.remove(QLatin1Char('\r'));
  inserted.remove(QLatin1Char('\n'));
  inserted.remove(QChar(u'\0'));
  const qsizetype at = parts[2].empty()
                           ? shown.size()
                           : static_cast<unsigned char>(parts[2][0]) % (shown.size() + 1);
  QString edited = shown;
  edited.insert(at, inserted);
  const std::u16string result = TypedTextUnits(TypedTextFromEditedWidgetText(held, edited));
  FuzzCheckEqual("an insertion keeps every line break", LineBreaks(heldUnits), LineBreaks(result));
  FuzzCheckEqual("the text after an insertion shows as the box does", Bytes(edited),
                 Bytes(WidgetTextFromTypedText(TypedTextNotation(result))));
  return 0;
}

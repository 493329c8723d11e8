#include "ui/qt_text.h"

#include <algorithm>
#include <vector>

#include "foundation/unicode_notation.h"
#include "platform/code_page_codec.h"
#include "platform/qt/qt_window_handle.h"

QString QtText(const char16_t* text) {
  return QStringFromU16(text);
}

namespace {

// A widget's text with the program's CR LF line breaks, as code units.
std::u16string ProgramUnits(const QString& text) {
  QString program = text;
  program.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  program.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return program.toStdU16String();
}

// Each CR LF, lone LF and lone CR as CR LF.
std::u16string ProgramLineBreaks(std::u16string_view units) {
  std::u16string program;
  for (size_t i = 0; i < units.size(); ++i) {
    if (units[i] != u'\r' && units[i] != u'\n') {
      program.push_back(units[i]);
      continue;
    }
    program += u"\r\n";
    if (units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n') {
      ++i;
    }
  }
  return program;
}

QString WidgetTextFromUnits(const std::u16string& units) {
  QString result = QStringFromU16(units);
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return result;
}

}  // namespace

QString WidgetTextFromCp936(std::string_view text) {
  return WidgetTextFromUnits(DecodeToUtf16(text, kCodePageLocal));
}

std::string Cp936FromWidgetText(const QString& text) {
  return EncodeFromUtf16(ProgramUnits(text), kCodePageLocal);
}

std::string TypedTextFromWidgetText(const QString& text) {
  return TypedTextNotation(ProgramUnits(text));
}

QString WidgetTextFromTypedText(std::string_view text) {
  return WidgetTextFromUnits(TypedTextUnits(text));
}

std::string TypedTextFromEditedWidgetText(std::string_view before, const QString& edited) {
  const std::u16string units = TypedTextUnits(before);
  // What the box showed for `before` (each CR LF as one LF, as
  // WidgetTextFromUnits shows it), and where each of its units starts in
  // `units`, the end of `units` last.
  std::u16string shown;
  std::vector<size_t> starts;
  for (size_t i = 0; i < units.size(); ++i) {
    starts.push_back(i);
    if (units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n') {
      ++i;
    }
    shown.push_back(units[i]);
  }
  starts.push_back(units.size());
  const std::u16string now = edited.toStdU16String();
  const size_t longest = std::min(shown.size(), now.size());
  size_t head = 0;
  while (head < longest && shown[head] == now[head]) {
    ++head;
  }
  size_t tail = 0;
  while (tail < longest - head && shown[shown.size() - 1 - tail] == now[now.size() - 1 - tail]) {
    ++tail;
  }
  std::u16string result = units.substr(0, starts[head]);
  result += ProgramLineBreaks(std::u16string_view(now).substr(head, now.size() - head - tail));
  result += units.substr(starts[shown.size() - tail]);
  return TypedTextNotation(result);
}

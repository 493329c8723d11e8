/*
 * Shows Qt file and font dialogs on the user-interface thread for a caller on any thread. Each
 * public method hands a lambda to RunOnUiThreadAndWait bound to m_context: on the user-interface
 * thread it runs at once, and from a worker the worker blocks until the dialog closes. Results
 * come back through locals captured by reference. Requests arrive as code page 936 or UTF-16 text
 * and are turned into Qt types, and answers are turned back.
 */
#include "platform/qt/qt_file_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <algorithm>

#include "platform/qt/qt_window_handle.h"
#include "platform/qt/ui_thread.h"

namespace {

// Gives an empty vector when the dialog is cancelled. Paths are returned as UTF-8, not code page
// 936, so no character is lost.
std::vector<std::string> RunFileDialog(const FileDialogRequest& request) {
  QFileDialog dialog(QApplication::activeWindow(), QStringFromCp936(request.title),
                     QString::fromStdString(request.initialFolder));
  QStringList filters = QtNameFilters(request.filters);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
  }
  if (!request.defaultExtension.empty()) {
    dialog.setDefaultSuffix(QStringFromCp936(request.defaultExtension));
  }
  switch (request.kind) {
    case FileDialogKind::kOpen:
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
      break;
    case FileDialogKind::kSave:
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      // Overwrite confirmation is switched off exactly when the request sets overwritePrompt to
      // false.
      dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
      break;
    case FileDialogKind::kOpenMany:
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::ExistingFiles);
      break;
  }
  if (!request.initialFile.empty()) {
    dialog.selectFile(QStringFromCp936(request.initialFile));
  }
  std::vector<std::string> chosen;
  if (dialog.exec() == QDialog::Accepted) {
    for (const QString& path : dialog.selectedFiles()) {
      chosen.push_back(path.toStdString());  // UTF-8, every character kept
    }
  }
  return chosen;
}

// The low byte is red, the next is green and the third is blue; the top byte is ignored. For
// example, 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
QColor ColourOf(std::uint32_t colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

}  // namespace

// Each filter becomes "description (patterns)" with semicolons turned into spaces, so the patterns
// "*.txt;*.log" read "(*.txt *.log)".
QStringList QtNameFilters(const std::vector<FileDialogFilter>& filters) {
  QStringList names;
  for (const FileDialogFilter& filter : filters) {
    QString patterns = QStringFromCp936(filter.patterns);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    names << QStringFromCp936(filter.description) + QStringLiteral(" (") + patterns +
                 QStringLiteral(")");
  }
  return names;
}

std::vector<std::string> QtFileDialogs::ShowFileDialog(const FileDialogRequest& request) {
  std::vector<std::string> chosen;
  // If the posted call is dropped unrun, chosen stays empty, which reads the same as a cancel.
  RunOnUiThreadAndWait(&m_context, [&] { chosen = RunFileDialog(request); });
  return chosen;
}

bool QtFileDialogs::ShowFontDialog(const FontDialogRequest& request, FontDialogAnswer& answer) {
  bool ok = false;
  RunOnUiThreadAndWait(&m_context, [&] {
    QFont initial(QStringFromCp936(request.faceName));
    if (request.pointSize > 0) {
      initial.setPointSize(request.pointSize);
    }
    initial.setBold(request.bold);
    initial.setItalic(request.italic);
    initial.setStrikeOut(request.strikeout);
    initial.setUnderline(request.underline);
    QFontDialog dialog(initial, QApplication::activeWindow());
    // The colour is offered as the sample text's colour only.
    QPalette palette = dialog.palette();
    palette.setColor(QPalette::Text, ColourOf(request.colour));
    dialog.setPalette(palette);
    // On cancel, answer is left untouched and the method returns false.
    if (dialog.exec() != QDialog::Accepted) {
      return;
    }
    QFont font = dialog.selectedFont();
    // For example, 10.5 points gives 105 tenths; with limits 8 and 72 it is kept within 80 to 720.
    // std::clamp needs minimumPointSize to be no more than maximumPointSize.
    int tenths = static_cast<int>(font.pointSizeF() * 10.0);
    tenths = std::clamp(tenths, request.minimumPointSize * 10, request.maximumPointSize * 10);
    answer.faceName = Cp936FromQString(font.family());
    answer.pointSizeTenths = tenths;
    answer.weight = font.bold() ? 700 : 400;
    answer.italic = font.italic();
    answer.strikeout = font.strikeOut();
    answer.underline = font.underline();
    answer.escapement = 0;
    ok = true;
  });
  return ok;
}

bool QtFileDialogs::ShowWideOpenDialog(WideOpenFileName& dialog) {
  bool ok = false;
  RunOnUiThreadAndWait(&m_context, [&] {
    QString path = QFileDialog::getOpenFileName(
        QApplication::activeWindow(), QStringFromU16(dialog.title),
        QStringFromU16(dialog.initialFolder), QtNameFilters(dialog.filters).join(";;"));
    if (path.isEmpty()) {
      return;
    }
    std::u16string chosen = U16FromQString(path);
    // The path is taken only with strictly fewer units than maxFileChars. Otherwise dialog.file
    // keeps its old value and the result is false.
    if (chosen.size() < dialog.maxFileChars) {
      dialog.file = chosen;
      ok = true;
    }
  });
  return ok;
}

// Pasting into the edit boxes: text goes in where the cursor is, and a
// clipboard with nothing on it (no program owns it, or it offers no text)
// leaves the box as it was instead of bringing the program down.

#include "ui/paste_safe_text_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <functional>
#include <memory>

#include "platform/control_store.h"
#include "support/scoped_environment.h"
#include "support/scratch_folder.h"
#include "ui/keyword_rules_window.h"
#include "ui/main_window.h"
#include "ui/prompt_dialog.h"
#include "ui_test_support.h"

namespace {

// Ctrl+V as the keyboard sends it.
void PressPaste(QWidget* edit) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
  QApplication::sendEvent(edit, &press);
}

// Puts an offer without a single format on the clipboard, as the X clipboard
// gives when no program owns it.
void OfferNothing() {
  QGuiApplication::clipboard()->setMimeData(new QMimeData);
}

QString TextOf(const QWidget* edit) {
  if (const auto* line = qobject_cast<const QLineEdit*>(edit)) {
    return line->text();
  }
  return qobject_cast<const QPlainTextEdit*>(edit)->toPlainText();
}

struct OfferRow {
  const char* name;
  std::function<void(QClipboard&)> offer;
  const char16_t* expected;
};

TEST(PasteSafeTextEdit, TakesTextAndLeavesTheBoxAsItWasWithoutIt) {
  const OfferRow rows[] = {
      {"cleared clipboard", [](QClipboard& c) { c.clear(); }, u"BDUSS=1"},
      {"offer without any format", [](QClipboard&) { OfferNothing(); }, u"BDUSS=1"},
      {"image only",
       [](QClipboard& c) {
         auto* data = new QMimeData;
         data->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
         c.setMimeData(data);
       },
       u"BDUSS=1"},
      {"text with Hangul and emoji", [](QClipboard& c) { c.setText(Q(u";STOKEN=안녕😀%'")); },
       u"BDUSS=1;STOKEN=안녕😀%'"},
      {"two lines", [](QClipboard& c) { c.setText(Q(u"\n한국")); }, u"BDUSS=1\n한국"},
  };
  for (const OfferRow& row : rows) {
    SCOPED_TRACE(row.name);
    PasteSafeTextEdit edit(QStringLiteral("BDUSS=1"), nullptr);
    edit.moveCursor(QTextCursor::End);
    row.offer(*QGuiApplication::clipboard());
    PressPaste(&edit);
    EXPECT_EQ(edit.toPlainText(), Q(row.expected));
  }
}

// Every edit box of the windows, typed into or read only, takes a paste from
// an empty clipboard without change.
TEST(PasteSafeTextEdit, EveryEditBoxOfTheWindowsSurvivesAnEmptyClipboard) {
  ScratchFolder folder;
  ScopedEnvironment home{"QUILLMERE_HOME", folder.Utf8()};
  ControlStore store;
  std::vector<std::unique_ptr<QWidget>> windows;
  windows.push_back(std::make_unique<MainWindow>(store));
  windows.push_back(std::make_unique<KeywordRulesWindow>());
  for (const bool multiLine : {false, true}) {
    g_promptDialogOptions = PromptDialogOptions{.multiLine = multiLine};
    windows.push_back(std::make_unique<PromptDialog>());
  }
  int boxes = 0;
  for (const auto& window : windows) {
    for (QWidget* edit : window->findChildren<QWidget*>()) {
      if (!qobject_cast<QLineEdit*>(edit) && !qobject_cast<QPlainTextEdit*>(edit)) {
        continue;
      }
      SCOPED_TRACE(edit->objectName().toStdString());
      ++boxes;
      const QString before = TextOf(edit);
      OfferNothing();
      PressPaste(edit);
      EXPECT_EQ(TextOf(edit), before);
    }
  }
  EXPECT_GT(boxes, 0);
}

}  // namespace

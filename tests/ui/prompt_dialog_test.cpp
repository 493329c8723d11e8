/*
 * Tests PromptDialog's layout and answers. Each test writes the options into the global
 * g_promptDialogOptions before constructing PromptDialog, and the constructor lays the dialog out
 * from them. ShowPromptDialog takes the options, runs the dialog and waits for it to close. It
 * writes the typed text to g_promptText and the boxes' results back into g_promptDialogOptions.
 * Tests that need to act on the open dialog queue a zero-delay timer before the call, so the timer
 * fires inside the dialog's own wait.
 */
#include "ui/prompt_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <string>

#include "ui/qt_text.h"

namespace {

// ComputePromptMessageHeight returns the label's pixel height. A message with no "\r\n" gets 0,
// and so does the empty one. The last row is 104 characters, which counts as exactly two shown
// lines, so its height is 32 (2 × 16) and not 48.
TEST(PromptMessageHeight, CountsShownLines) {
  const std::string line60(60, 'a');
  struct Case {
    std::string message;
    int height;
  } cases[] = {
      {"\r\nshort one\r\n\r\nshort two\r\n\r\n", 64},
      {"\r\n" + line60 + "\r\n\r\nshort two\r\n\r\n", 96},
      {"one line without a break", 0},
      {"", 0},
      {"\r\n手动在下方输入字符 'del' (不含'号)，以确定删除目录。\r\n\r\n"
       "此操作会删除目录下的所有文件，请谨慎选择！\r\n\r\n",
       64},
      {std::string(104, 'b') + "\r\n", 32},  // exactly two lines' worth, no rounding up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // SCOPED_TRACE above prints the failing message, since the rows share one assertion.
    EXPECT_EQ(ComputePromptMessageHeight(c.message), c.height);
  }
}

// A message of only spaces counts as blank, so the label is hidden and the edit box moves up to
// the dialog's top margin at y 14.
TEST(PromptDialog, DefaultsAndABlankMessage) {
  g_promptDialogOptions = PromptDialogOptions{.message = "   "};
  PromptDialog dialog;
  EXPECT_FALSE(dialog.MessageLabel()->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.EditBox()->geometry(), QRect(14, 14, 328, 28));
  EXPECT_FALSE(dialog.Check1()->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.Check2()->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.windowTitle(), QtText(u"请输入文本内容"));
  // buttons: edit top 14 + 28 + 18; dialog: button top + 30 + 44
  EXPECT_EQ(dialog.OkButton()->y(), 60);
  // With no label and no check boxes, these are the smallest heights. Each optional part pushes
  // the buttons and the dialog further down.
  EXPECT_EQ(dialog.height(), 134);
  // Halfway down the screen, the odd pixel cut off, and across it.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The centre is found with integer division. For example, a 1080-pixel-high screen gives (1080 −
  // 134) / 2 = 473, and the half pixel is dropped.
  EXPECT_EQ(dialog.y(), screen.y() + (screen.height() - 134) / 2);
  EXPECT_EQ(dialog.x(), screen.x() + (screen.width() - 362) / 2);
  // The same position is checked again after show(), so showing the dialog keeps the position the
  // constructor set.
  dialog.show();
  EXPECT_EQ(dialog.pos(), QPoint(screen.x() + (screen.width() - 362) / 2,
                                 screen.y() + (screen.height() - 134) / 2));
}

// stackCheckBoxes selects the layout: 1 puts the boxes one under the other at full width, 0 puts
// them on one row at half width.
TEST(PromptDialog, CheckBoxesStackedAndSideBySide) {
  PromptDialogOptions options{.title = "T",
                              .message = "\r\nline\r\n",
                              .stackCheckBoxes = 1,
                              .check1Visible = 1,
                              .check1Caption = "one",
                              .check2Visible = 1,
                              .check2Ticked = 1,
                              .check2Caption = "two"};
  g_promptDialogOptions = options;
  {
    PromptDialog dialog;
    // label 14 + 16 + 10 = edit top 40; edit bottom 68
    EXPECT_EQ(dialog.MessageLabel()->height(), 16);
    EXPECT_EQ(dialog.EditBox()->y(), 40);
    // The first box sits 10 pixels below the edit box's bottom (68 + 10 = 78). The second is one
    // 22-pixel row lower, at 100.
    EXPECT_EQ(dialog.Check1()->geometry(), QRect(14, 78, 328, 16));
    EXPECT_EQ(dialog.Check2()->geometry(), QRect(14, 100, 328, 16));
    EXPECT_TRUE(dialog.Check2()->isChecked());
    // This gives 130: each stacked box adds a 22-pixel row before the 18-pixel gap above the
    // buttons.
    EXPECT_EQ(dialog.OkButton()->y(), 68 + 22 + 22 + 18);
    EXPECT_EQ(dialog.windowTitle(), "T");
  }
  options.stackCheckBoxes = 0;
  g_promptDialogOptions = options;
  {
    PromptDialog dialog;
    // Side by side, both boxes share y 78 and are 150 wide. The second starts at 14 + 150 + 18 =
    // 182, and only one 22-pixel row is added above the buttons.
    EXPECT_EQ(dialog.Check1()->geometry(), QRect(14, 78, 150, 16));
    EXPECT_EQ(dialog.Check2()->geometry(), QRect(182, 78, 150, 16));
    EXPECT_EQ(dialog.OkButton()->y(), 68 + 22 + 18);
  }
}

TEST(PromptDialog, CloseByTheFrameIsCancelAndOkOnAnEmptyBoxGivesEmptyText) {
  // A marker value. It shows that cancelling leaves g_promptText unchanged instead of clearing it.
  g_promptText = "stale";
  // The timer fires inside the dialog's wait. It closes the dialog through close(), as the window
  // frame's close button would.
  QTimer::singleShot(0, [] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* dialog = dynamic_cast<PromptDialog*>(top); dialog && dialog->isVisible()) {
        dialog->close();
      }
    }
  });
  EXPECT_FALSE(ShowPromptDialog({.title = "t", .message = "m"}));
  EXPECT_EQ(g_promptText, "stale");

  QTimer::singleShot(0, [] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* dialog = dynamic_cast<PromptDialog*>(top); dialog && dialog->isVisible()) {
        dialog->OkButton()->click();
      }
    }
  });
  // An OK on an empty box still writes g_promptText, here as "". check1Result follows the tick set
  // by check1Ticked.
  EXPECT_TRUE(ShowPromptDialog({.check1Visible = 1, .check1Ticked = 1}));
  EXPECT_EQ(g_promptText, "");
  EXPECT_TRUE(g_promptDialogOptions.check1Result);
}

TEST(PromptDialog, TheEditBoxHasTheFocusWhenShown) {
  for (const bool multiLine : {false, true}) {
    g_promptDialogOptions = PromptDialogOptions{.multiLine = multiLine, .check1Visible = 1};
    PromptDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.focusWidget(), dialog.EditBox());
  }
}

// maxLength is enforced in both the one-line and the multi-line edit box: it cuts the default text
// and blocks typing past the limit.
TEST(PromptDialog, BothFormsOfTheEditBoxKeepTheMaximumLength) {
  const auto text = [](const PromptDialog& dialog) {
    if (const auto* lines = qobject_cast<const QPlainTextEdit*>(dialog.EditBox())) {
      return lines->toPlainText().toStdString();
    }
    return qobject_cast<const QLineEdit*>(dialog.EditBox())->text().toStdString();
  };
  const auto type = [](QWidget* edit, const QString& keys) {
    for (const QChar key : keys) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
      QApplication::sendEvent(edit, &press);
    }
  };
  for (const bool multiLine : {false, true}) {
    SCOPED_TRACE(multiLine ? "several lines" : "one line");
    g_promptDialogOptions =
        PromptDialogOptions{.defaultText = "abcdef", .multiLine = multiLine, .maxLength = 4};
    PromptDialog dialog;
    EXPECT_EQ(text(dialog), "abcd");  // a longer default text is cut
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(dialog.EditBox(), &focus);  // the caret after the text
    type(dialog.EditBox(), QStringLiteral("xy"));
    // The box is already full at four characters, so both typed keys are refused.
    EXPECT_EQ(text(dialog), "abcd");
    if (auto* lines = qobject_cast<QPlainTextEdit*>(dialog.EditBox())) {
      lines->setPlainText(QString());
    } else {
      qobject_cast<QLineEdit*>(dialog.EditBox())->clear();
    }
    // The box was cleared first, so typing starts from empty. Only the first four of the five keys
    // are taken.
    type(dialog.EditBox(), QStringLiteral("12345"));
    EXPECT_EQ(text(dialog), "1234");
    dialog.OkButton()->click();
    EXPECT_EQ(g_promptText, "1234");
  }
}

TEST(PromptDialog, TheAnswerKeepsEveryTypedCharacter) {
  g_promptDialogOptions = PromptDialogOptions{};
  PromptDialog dialog;
  qobject_cast<QLineEdit*>(dialog.EditBox())
      ->setText(QString::fromStdU16String(u"it's \U0001F600 \uD55C \\u0041 中?.txt"));
  dialog.OkButton()->click();
  EXPECT_EQ(g_promptText, "it's \\uD83D\\uDE00 \\uD55C \\u005Cu0041 中?.txt");
}

TEST(PromptDialog, FocusPutsTheCaretAfterTheDefaultText) {
  g_promptDialogOptions = PromptDialogOptions{.defaultText = "abc"};
  PromptDialog dialog;
  auto* edit = qobject_cast<QLineEdit*>(dialog.EditBox());
  ASSERT_NE(edit, nullptr);
  // A selection made before focus arrives must not survive. On focus the caret moves to the end of
  // "abc", at position 3, with nothing selected.
  edit->setSelection(0, 2);
  QFocusEvent focus(QEvent::FocusIn);
  QApplication::sendEvent(edit, &focus);
  EXPECT_EQ(edit->cursorPosition(), 3);
  EXPECT_FALSE(edit->hasSelectedText());
}

}  // namespace

// Qt's own texts in standard dialogs, button rows and text fields' context
// menus speak the program's language once the translations are installed.

#include "platform/qt/qt_translations.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QString CancelText() {
  QDialogButtonBox buttons(QDialogButtonBox::Cancel);
  return buttons.button(QDialogButtonBox::Cancel)->text();
}

// The text of the context menu's action that copies (the one shown with the
// copy shortcut), without the shortcut.
QString LineEditCopyText() {
  QLineEdit edit(QStringLiteral("x"));
  const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  const QString shortcut = QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText);
  for (const QAction* action : menu->actions()) {
    if (action->text().section(QLatin1Char('\t'), 1) == shortcut) {
      return action->text().section(QLatin1Char('\t'), 0, 0);
    }
  }
  return {};
}

// Qt's own file dialog, as on a desktop without a dialog service of its own.
QString SaveDialogText(const std::function<QString(QFileDialog&)>& part) {
  QFileDialog dialog(nullptr, QStringLiteral("t"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  return part(dialog);
}

TEST(QtTranslationsTest, QtsOwnTextsAreChineseOnceInstalled) {
  // Without the translations Qt speaks English: the checks below can fail.
  ASSERT_EQ(CancelText(), QStringLiteral("Cancel"));
  ASSERT_TRUE(InstallQtTranslations());

  struct Row {
    const char* name;
    std::function<QString()> shown;
    QString expected;
  };
  const Row rows[] = {
      {"a button row's Cancel", CancelText, QStringLiteral("取消")},
      {"a text field's context menu", LineEditCopyText, QStringLiteral("复制(&C)")},
      {"the file dialog's folder label",
       [] {
         return SaveDialogText([](QFileDialog& dialog) {
           const auto* label = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
           return label != nullptr ? label->text() : QString();
         });
       },
       QStringLiteral("查找范围：")},
      {"the save dialog's button",
       [] {
         return SaveDialogText([](QFileDialog& dialog) {
           const auto* buttons = dialog.findChild<QDialogButtonBox*>();
           return buttons != nullptr ? buttons->button(QDialogButtonBox::Save)->text() : QString();
         });
       },
       QStringLiteral("保存(&S)")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.shown().toStdString(), row.expected.toStdString());
  }
}

}  // namespace

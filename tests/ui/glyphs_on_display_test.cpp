// Remote names from phones and from other scripts are drawn, not shown as
// empty boxes: in the remote tree on a real X server (ui_test_main.cpp starts
// Xvfb for this test; fonts come through the system's font configuration as
// on a desktop) and in the fonts of the edits and the message boxes, the
// emoji in colour.

#include "ui/remote_tree_view.h"

#include <QApplication>
#include <QGlyphRun>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextLayout>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ui/design_font.h"
#include "ui/emoji_font.h"
#include "ui_test_support.h"
#include "web/folder_tree_model.h"

namespace {

// What users name their folders; each must draw.
const QString kNames = QStringLiteral("🎉 📦 🎈 😀 한 中");
// The emoji among them, which draw in colour. 😀 has an outline glyph in
// DejaVu Sans, the others do not.
const QStringList kEmoji = {QStringLiteral("🎉"), QStringLiteral("📦"), QStringLiteral("🎈"),
                            QStringLiteral("😀")};
// A private-use character of the last plane: no installed font holds it, so it
// draws as the empty box a missing glyph leaves.
const QString kNoFontHasIt = QString::fromUcs4(U"\U0010FFFD");

// Whether `image` holds a coloured pixel where it differs from `ground` (an
// image of the same size without the text; none: every pixel counts): black
// text on a white ground holds only greys, an emoji drawn from a colour font
// does not.
bool HasColour(const QImage& image, const QImage& ground = {}) {
  constexpr int kGreyTolerance = 40;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (!ground.isNull() && ground.valid(x, y) && ground.pixelColor(x, y) == pixel) {
        continue;
      }
      const int spread = std::max({pixel.red(), pixel.green(), pixel.blue()}) -
                         std::min({pixel.red(), pixel.green(), pixel.blue()});
      if (spread > kGreyTolerance) {
        return true;
      }
    }
  }
  return false;
}

// `text` drawn in black with `font` on white.
QImage Drawn(const QString& text, const QFont& font) {
  QImage image(96, 48, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(image.rect(), Qt::AlignCenter, text);
  return image;
}

std::string Utf16(const QString& text) {
  return std::string(reinterpret_cast<const char*>(text.utf16()),
                     static_cast<std::size_t>(text.size()) * 2);
}

// The characters of `text` that neither `font` nor any fallback Qt picks for
// it has a glyph for (glyph 0: the empty box).
QString WithoutGlyph(const QString& text, const QFont& font) {
  QString missing;
  for (const char32_t character : text.toUcs4()) {
    const QString one = QString::fromUcs4(&character, 1);
    QTextLayout layout(one, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
      if (run.glyphIndexes().contains(0)) {
        missing += one;
        break;
      }
    }
  }
  return missing;
}

class GlyphsOnDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // As the program sets its font at start-up.
    UseColourEmojiFont();
    UseDesignFont(m_widget);
    m_widget.setHeaderHidden(true);
    m_widget.setSelectionMode(QAbstractItemView::NoSelection);
    m_widget.setFocusPolicy(Qt::NoFocus);
    m_widget.resize(400, 400);
  }
  FolderTreeModel m_model;
  QTreeWidget m_widget;
  RemoteTreeView m_view{&m_widget, m_model};
};

// A screenshot of the tree: each name's row differs from the row of a
// character no font has (the empty box) and from an empty row (nothing drawn,
// as a colour font Qt cannot scale would leave it).
TEST_F(GlyphsOnDisplayTest, EveryNameDrawsInTheTree) {
  const QStringList names = kNames.split(QLatin1Char(' '));
  const int root = m_model.Add(-1, Utf16(QStringLiteral("demo的网盘")), kRootImage, kRootItemData);
  for (const QString& name : names + QStringList{kNoFontHasIt, QString()}) {
    m_model.Add(root, Utf16(name), kFolderImage, kFolderItemData);
  }
  m_view.Redraw();
  m_widget.expandAll();
  m_widget.show();
  ASSERT_TRUE(ProcessEventsUntil([this] { return m_widget.windowHandle()->isExposed(); }));

  // The screen shows the tree once it holds what the tree draws by itself.
  const auto onScreen = [this] {
    return m_widget.screen()
        ->grabWindow(m_widget.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  };
  QImage shot;
  ASSERT_TRUE(ProcessEventsUntil([&] {
    shot = onScreen();
    return shot == m_widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
  })) << "the screen never showed the tree";
  const auto rowOf = [&](const QString& name) {
    QTreeWidgetItem* item = TreeItemNamed(m_widget, name);
    if (item == nullptr) {
      ADD_FAILURE() << "no row " << name.toStdString();
      return QImage();
    }
    const QRect area = m_widget.visualItemRect(item);
    return shot.copy(QRect(m_widget.viewport()->mapTo(&m_widget, area.topLeft()), area.size()));
  };
  const QImage emptyBox = rowOf(kNoFontHasIt);
  const QImage blank = rowOf(QString());
  ASSERT_TRUE(emptyBox != blank) << "the screenshot does not show the tree's rows";
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QImage row = rowOf(name);
    EXPECT_TRUE(row != emptyBox) << "drawn as an empty box";
    EXPECT_TRUE(row != blank) << "nothing drawn";
    EXPECT_EQ(WithoutGlyph(name, m_widget.font()), QString());
    // The folder image beside the name is in colour: only the name counts.
    EXPECT_EQ(HasColour(row, blank), kEmoji.contains(name)) << "colour";
  }
}

// The edits and the boxes draw in fonts of their own; Qt finds a glyph for
// every name in each of them.
TEST_F(GlyphsOnDisplayTest, EveryNameHasAGlyphInTheEditsAndBoxes) {
  QWidget window;
  UseDesignFont(window);
  auto* line = new QLineEdit(&window);
  auto* lines = new QPlainTextEdit(&window);
  QMessageBox box;
  struct Row {
    const char* name;
    QFont font;
  };
  const Row rows[] = {
      {"a one-line edit", line->font()},
      {"a multi-line edit", lines->font()},
      {"a message box", box.font()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The check can fail: a character no font has is reported.
    EXPECT_EQ(WithoutGlyph(kNoFontHasIt, row.font), kNoFontHasIt);
    EXPECT_EQ(WithoutGlyph(kNames, row.font), QString());
    // The check can fail: black text is grey only.
    EXPECT_FALSE(HasColour(Drawn(QStringLiteral("中 한 A"), row.font)));
    for (const QString& emoji : kEmoji) {
      EXPECT_TRUE(HasColour(Drawn(emoji, row.font))) << emoji.toStdString() << " not in colour";
    }
  }
}

}  // namespace

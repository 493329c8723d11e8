/*
 * Builds the keyword rules dialog in code at fixed design positions and binds its named controls
 * to a ControlStore through ControlBinding, so the functions of keyword_rules.h can work on the
 * controls by name. OpenKeywordRulesWindow keeps at most one dialog through a static QPointer. It
 * creates the dialog, calls OnCreated (DPI rescale, background load of the rules, drop-target
 * registration), places it over its owner and shows it. Files dropped on the words box or its
 * labels are queued in m_droppedFiles and imported one after another on the user-interface thread.
 */
#include "ui/keyword_rules_window.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <thread>

#include "data/program_wide_objects.h"
#include "foundation/file_drop_target.h"
#include "foundation/screen_scaling.h"
#include "foundation/unicode_notation.h"
#include "platform/code_page_codec.h"
#include "platform/control_store.h"
#include "platform/qt/qt_window_handle.h"
#include "ui/clickable_label.h"
#include "ui/control_binding.h"
#include "ui/keyword_rules.h"
#include "ui/maker_pages.h"
#include "ui/paste_safe_text_edit.h"
#include "ui/qt_text.h"
#include "ui/window_placement.h"

namespace {

// The DPI at which the positions below were designed; RescaleWindowForDpi scales the window from
// it.
constexpr int kDesignDpi = 96;

// The object name set here is the name by which findChild and the store find the control.
template <typename Widget>
Widget* Place(Widget* widget, const char16_t* name, QRect place) {
  widget->setObjectName(QtText(name));
  widget->setGeometry(place);
  return widget;
}

ClickableLabel* Label(QWidget* parent, const char16_t* name, const char16_t* caption, QRect place) {
  auto* label = new ClickableLabel(parent);
  label->setText(QtText(caption));
  return Place(label, name, place);
}

QPlainTextEdit* Edit(QWidget* parent, const char16_t* name, QRect place) {
  auto* edit = Place(new PasteSafeTextEdit(parent), name, place);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return edit;
}

// A QPointer becomes null once its window is destroyed, so after a close (the window deletes
// itself on close) the next open builds a new window.
QPointer<KeywordRulesWindow>& OpenWindow() {
  static QPointer<KeywordRulesWindow> window;
  return window;
}

}  // namespace

KeywordRulesWindow::KeywordRulesWindow(QWidget* parent)
    : QDialog(parent), m_store(std::make_shared<ControlStore>()) {
  setWindowTitle(QtText(u"替换关键词设置"));
  resize(443, 606);
  auto* normal = Place(new QRadioButton(QtText(u"统一将下方的关键词替换为指定词"), this),
                       u"单选框_普通替换", {24, 18, 224, 16});
  // Starts in normal mode. The load started in OnCreated later sets both radios from the file.
  normal->setChecked(true);
  ClickableLabel* help1 = Label(this, u"透明标签4", u"帮助说明", {265, 18, 71, 16});
  Label(this, u"透明标签1", u"↓要被替换的关键词（一行一个，任务开始前设置有效）：",
        {23, 45, 312, 24});
  Edit(this, u"编辑框1", {9, 72, 423, 120});
  Label(this, u"透明标签2", u"↓用于统一替换的词，如不填，则是删除上方列表中的词。如果填入多行，",
        {16, 195, 404, 24});
  Label(this, u"透明标签7", u"则是从下方被替换词中随机取一个进行替换。可以拖放txt文件到下方加入。",
        {17, 216, 416, 24});
  // The button is hidden, but its click still runs Import with an empty path, which opens the file
  // dialog.
  auto* choose = Place(new QPushButton(QtText(u"选择文件"), this), u"按钮2", {374, 150, 64, 24});
  choose->hide();
  Edit(this, u"编辑框2", {8, 243, 424, 77});
  Place(new QRadioButton(QtText(u"将 ----> 前面的词，替换为 ---->后面的词"), this),
        u"单选框_指定替换", {24, 335, 264, 16});
  ClickableLabel* help2 = Label(this, u"透明标签5", u"帮助说明", {302, 335, 61, 16});
  Label(this, u"透明标签3", u"↓要被替换的关键词（一行一个，任务开始前设置有效）：",
        {23, 358, 312, 24});
  ClickableLabel* addRule = Label(this, u"透明标签6", u"加入规则", {364, 364, 56, 16});
  QPlainTextEdit* rules = Edit(this, u"编辑框3", {9, 390, 423, 139});
  rules->setLineWrapMode(QPlainTextEdit::NoWrap);
  rules->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* save = Place(new QPushButton(QtText(u"保存设置"), this), u"按钮1", {128, 533, 144, 32});
  // Both help links open the same page.
  for (ClickableLabel* link : {help1, help2}) {
    link->setCursor(Qt::PointingHandCursor);
    connect(link, &ClickableLabel::leftButtonDown, this, [] { OpenKeywordHelpPage(); });
  }
  // The binding keeps raw references into the store; the destructor deletes it, which the existing
  // comment there explains.
  m_binding = new ControlBinding(this, *m_store);
  connect(save, &QPushButton::clicked, this, [this] { SaveKeywordRules(*m_store); });
  connect(choose, &QPushButton::clicked, this, [this] { Import({}); });
  connect(addRule, &ClickableLabel::leftButtonDown, this, [this] { InsertRuleTemplate(*m_store); });
}

KeywordRulesWindow::~KeywordRulesWindow() {
  // The drop targets serve this window only; no control keeps a way into it.
  g_keywordEditDropTarget.Unregister();
  g_keywordLabelDropTarget.Unregister();
  // The binding leaves the store's listeners before the store can go.
  delete m_binding;
}

void KeywordRulesWindow::OnCreated() {
  // Guards the rescale so that a second OnCreated call does not scale an already scaled window
  // again.
  if (!m_rescaled) {
    m_rescaled = true;
    RescaleWindowForDpi(WindowHandleOf(this), kDesignDpi);
  }
  // The detached thread holds its own shared_ptr to the store, so the store outlives the window if
  // the window closes while the load is still running.
  std::thread([store = m_store] { LoadKeywordRules(*store); }).detach();
  // Paths arrive whole (UTF-16) and are held as a chosen path is, so no
  // character of a file's name is lost.
  const auto routine = [window = QPointer<KeywordRulesWindow>(this)](const std::string& utf16) {
    // A drop that arrives after the window is gone finds a null QPointer and is ignored.
    if (window != nullptr) {
      window->OnKeywordFileDropped(TypedTextNotation(LeBytesToUtf16(utf16)));
    }
  };
  const auto handleOf = [this](const char16_t* name) {
    return WindowHandleOf(findChild<QWidget*>(QtText(name)));
  };
  // The words box has its own target; the two captions above it share the label target, so a drop
  // on any of the three imports the file.
  g_keywordEditDropTarget.Register(handleOf(u"编辑框2"), routine, true);
  g_keywordLabelDropTarget.Register(handleOf(u"透明标签7"), routine, true);
  g_keywordLabelDropTarget.Register(handleOf(u"透明标签2"), routine, true);
}

void KeywordRulesWindow::OnKeywordFileDropped(const std::string& path) {
  m_droppedFiles.push_back(path);
  // An import is scheduled only when the queue goes from empty to one entry while no import runs.
  // If three files are dropped while idle, the first schedules one call and the other two only
  // join the queue, and that single call imports all three.
  if (!m_importingDrops && m_droppedFiles.size() == 1) {
    // Queued, so the import and its message box run after the drop callback has returned rather
    // than inside it.
    QMetaObject::invokeMethod(
        this, [this] { ImportDroppedFiles(); }, Qt::QueuedConnection);
  }
}

void KeywordRulesWindow::ImportDroppedFiles() {
  // Files dropped while a count box is up join the queue.
  m_importingDrops = true;
  while (!m_droppedFiles.empty()) {
    // Copied before pop_front, since popping ends the life of the reference front() returns.
    const std::string path = m_droppedFiles.front();
    m_droppedFiles.pop_front();
    Import(path);
  }
  // Cleared after the queue is drained, so the next drop schedules a new import call.
  m_importingDrops = false;
}

void KeywordRulesWindow::Import(const std::string& path) {
  ImportKeywordsFromTextFile(*m_store, path);
  // Moves the cursor to the end so the lines just appended are visible.
  if (auto* words = findChild<QPlainTextEdit*>(QtText(u"编辑框2"))) {
    words->moveCursor(QTextCursor::End);
    words->ensureCursorVisible();
  }
}

KeywordRulesWindow* OpenKeywordRulesWindow(QWidget* owner) {
  QPointer<KeywordRulesWindow>& open = OpenWindow();
  // A window already open is brought to the front, and no second one is made.
  if (open != nullptr) {
    open->raise();
    open->activateWindow();
    return open;
  }
  auto* window = new KeywordRulesWindow(owner);
  window->setAttribute(Qt::WA_DeleteOnClose);
  // Called before show, so the rescale and the drop registration are done before the window
  // appears.
  window->OnCreated();
  PlaceOverOwner(*window);
  window->show();
  open = window;
  return window;
}

#include "platform/qt/qt_desktop.h"

#include "platform/clock.h"
#include "platform/code_page_codec.h"
#include "platform/qt/desktop_opener.h"
#include "platform/qt/qt_window_handle.h"
#include "platform/qt/ui_thread.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <condition_variable>
#include <vector>

struct QtDesktop::PendingCall {
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  int result = 0;

  void Complete(int value) {
    std::lock_guard lock(mutex);
    if (done)
      return;
    result = value;
    done = true;
    answered.notify_all();
  }
};

namespace {

// How often a box with a time-out looks at a test clock (real milliseconds).
constexpr int kTestClockPollMs = 5;
// The object name of every message box (tests find the boxes by it).
const QString kBoxObjectName = QStringLiteral("quillmere_message_box");
// How often a local event loop asks its stop condition.
constexpr int kStopPollMs = 10;

QString ToQString(std::string_view localText) {
  return QStringFromU16(DecodeToUtf16(localText, kCodePageLocal));
}

struct ButtonSpec {
  QMessageBox::StandardButton standard;
  const char16_t* label;
  int result;
};

// The buttons of each box type (its low four bits) and the answer that closing
// the box without a button gives.
std::vector<ButtonSpec> ButtonsFor(int type, int& escapeResult) {
  const ButtonSpec ok{QMessageBox::Ok, u"确定", kBoxResultOk};
  const ButtonSpec cancel{QMessageBox::Cancel, u"取消", 2};
  const ButtonSpec yes{QMessageBox::Yes, u"是(&Y)", kBoxResultYes};
  const ButtonSpec no{QMessageBox::No, u"否(&N)", kBoxResultNo};
  const ButtonSpec abort{QMessageBox::Abort, u"中止(&A)", 3};
  const ButtonSpec retry{QMessageBox::Retry, u"重试(&R)", 4};
  const ButtonSpec ignore{QMessageBox::Ignore, u"忽略(&I)", 5};
  escapeResult = ClosedBoxAnswer(type);
  switch (type & 0xF) {
    case 1:
      return {ok, cancel};
    case 2:
      return {abort, retry, ignore};
    case 3:
      return {yes, no, cancel};
    case 4:
      return {yes, no};
    case 5:
      return {retry, cancel};
    default:
      return {ok};
  }
}

QMessageBox::Icon IconFor(int type) {
  switch (type & 0xF0) {
    case kBoxIconError:
      return QMessageBox::Critical;
    case kBoxIconQuestion:
      return QMessageBox::Question;
    case kBoxIconWarning:
      return QMessageBox::Warning;
    case kBoxIconInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// A window manager shows a title that does not fit between the frame's
// buttons as "…", and many centre it, which takes the width of the frame's
// icon and three buttons on both sides. Qt sizes a box by its text and buttons
// and leaves a title little room: the box is widened (through its button row,
// which spans it, so that Qt's own sizing keeps the width) to the title in the
// title bar's bold font plus eight slots of about the title bar's height.
void FitTitle(QMessageBox* box, const QString& title) {
  constexpr int kFrameSlots = 8;
  constexpr int kSlotPadding = 4;
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  const QFontMetrics metrics(font);
  const int wide =
      metrics.horizontalAdvance(title) + kFrameSlots * (metrics.height() + kSlotPadding);
  auto* buttons = box->findChild<QDialogButtonBox*>();
  if (buttons == nullptr || box->layout() == nullptr)
    return;
  const QMargins margins = box->layout()->contentsMargins();
  buttons->setMinimumWidth(wide - margins.left() - margins.right());
}

// A box whose line is wider than the box lets Qt wrap it, and Qt may break a
// Chinese text between any two characters: a count such as "未知状态：7" came
// out as "未知状" and "态：7". A line of three or more fields (texts
// separated by two or more blanks: the counts of a job) that is wider than
// `width` is broken between its fields instead, as many fields on each line
// as fit; any other line, or a single field wider than `width`, is left to Qt.
QString BreakBetweenFields(const QString& text, const QFontMetrics& metrics, int width) {
  static const QRegularExpression separator(QStringLiteral(" {2,}"));
  QStringList lines = text.split(QLatin1Char('\n'));
  constexpr int kFieldsOfACountLine = 3;
  for (QString& line : lines) {
    int fields = 1;
    for (QRegularExpressionMatchIterator gap = separator.globalMatch(line); gap.hasNext();
         gap.next())
      ++fields;
    if (fields < kFieldsOfACountLine || metrics.horizontalAdvance(line) <= width)
      continue;
    QString broken;
    QString current;
    qsizetype from = 0;
    QRegularExpressionMatchIterator gaps = separator.globalMatch(line);
    while (from < line.size()) {
      const QRegularExpressionMatch gap = gaps.hasNext() ? gaps.next() : QRegularExpressionMatch();
      const qsizetype end = gap.hasMatch() ? gap.capturedStart() : line.size();
      const QString field = line.mid(from, end - from);
      const QString joined = current + field;
      if (!current.trimmed().isEmpty() && metrics.horizontalAdvance(joined) > width) {
        // The separator at the break gives way to the line break.
        while (current.endsWith(QLatin1Char(' ')))
          current.chop(1);
        broken += current + QLatin1Char('\n');
        current = field;
      } else {
        current = joined;
      }
      if (!gap.hasMatch())
        break;
      current += gap.captured();
      from = gap.capturedEnd();
    }
    line = broken + current;
  }
  return lines.join(QLatin1Char('\n'));
}

// The width a box's text may take before QMessageBox wraps it: it wraps at
// half the screen (at most 500 pixels) for the whole box, of which the icon
// and the margins take their part.
int BoxTextWidth(const QMessageBox* box, const QWidget* front) {
  constexpr int kQtWrapLimit = 500;
  constexpr int kIconGapAndSlack = 40;
  const QScreen* screen = front != nullptr ? front->screen() : QGuiApplication::primaryScreen();
  const int screenWidth = screen != nullptr ? screen->availableGeometry().width() : 1024;
  int width =
      std::min(screenWidth / 2, kQtWrapLimit) - box->iconPixmap().width() - kIconGapAndSlack;
  if (box->layout() != nullptr) {
    const QMargins margins = box->layout()->contentsMargins();
    width -= margins.left() + margins.right();
  }
  return width;
}

// Qt blocks input to every window that is neither the newest modal window nor
// in front of it (transient for it, directly or through other windows). A box
// that a modal window opened after it blocks steps in front of that window:
// it becomes transient for it, modal for it alone, and is raised, so it stays
// answerable by mouse and keyboard. When that modal window closes while an older one stays open,
// the box is blocked again and steps in front of the older one. A modal window
// that itself stands in front of the box is left so (no circle of windows each
// in front of the other); the program opens none.
class KeepAnswerable final : public QObject {
 public:
  explicit KeepAnswerable(QMessageBox* box) : QObject(box), m_box(box) {
    box->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The event comes while Qt works through the blocked state of every window:
    // step in front once that is done.
    if (watched == m_box && event->type() == QEvent::WindowBlocked)
      QMetaObject::invokeMethod(
          this, [this] { StepInFrontOfModal(); }, Qt::QueuedConnection);
    return false;
  }

 private:
  void StepInFrontOfModal() {
    QWindow* const handle = m_box->windowHandle();
    QWindow* const modal = QGuiApplication::modalWindow();
    if (!m_box->isVisible() || handle == nullptr || modal == nullptr || modal == handle ||
        handle->isAncestorOf(modal, QWindow::IncludeTransients))
      return;
    handle->setTransientParent(modal);
    // Modal for that window alone, as a box opened in front of it is (see
    // OpenBox); the window manager reads that when the box is mapped.
    m_box->hide();
    m_box->setWindowModality(Qt::WindowModal);
    m_box->show();
    m_box->raise();
    m_box->activateWindow();
  }

  QMessageBox* m_box;
};

// Shows a box in front of `front` (none: in front of nothing in particular)
// and calls done(result) exactly once: when it closes, or with the escape
// result when the box goes away unanswered. The box is modal for `front`
// alone when `holdFront` is set (a question of that window's own handlers:
// the window takes no input until it is answered) or when `front` is itself
// a modal window; otherwise it is not modal. The box belongs to no window: it
// is only transient for `front`, which puts it above that window and, when
// `front` is modal, leaves it unblocked; a window closing meanwhile does not
// take the box along, and a modal window opened later does not block it
// (KeepAnswerable). Once `withdrawn` (when set) holds, asked every
// kStopPollMs, the box closes as its frame closes it. UI thread.
void OpenBox(QWidget* front, bool holdFront, const QString& caption, const QString& text, int type,
             std::int64_t timeoutMs, const StopCondition& withdrawn,
             std::function<void(int)> whenClosed) {
  auto* box = new QMessageBox();
  box->setObjectName(kBoxObjectName);
  box->setWindowModality(Qt::NonModal);
  box->setWindowTitle(caption);
  // Service replies and file names may begin with "<": never rich text.
  box->setTextFormat(Qt::PlainText);
  box->setText(text);
  // A box may hold what the user has to take elsewhere (an address to open
  // by hand, a path, the service's reply): its text can be selected and
  // copied, by mouse and by keyboard. The label takes the focus only when
  // clicked, so the keys still answer the box.
  box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box->setIcon(IconFor(type));
  if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
    box->setText(BreakBetweenFields(text, label->fontMetrics(), BoxTextWidth(box, front)));
  int escapeResult = kBoxResultOk;
  const std::vector<ButtonSpec> choices = ButtonsFor(type, escapeResult);
  auto results = std::make_shared<std::map<QAbstractButton*, int>>();
  for (const ButtonSpec& choice : choices) {
    QPushButton* button = box->addButton(choice.standard);
    button->setText(QString::fromUtf16(choice.label));
    (*results)[button] = choice.result;
    if (choice.result == escapeResult)
      box->setEscapeButton(button);
  }
  FitTitle(box, caption);
  const std::size_t defaultIndex = static_cast<std::size_t>((type >> 8) & 0xF);
  if (defaultIndex < choices.size())
    box->setDefaultButton(qobject_cast<QPushButton*>(box->button(choices[defaultIndex].standard)));

  auto answered = std::make_shared<bool>(false);
  auto done = [answered, whenClosed](int result) {
    if (*answered)
      return;
    *answered = true;
    whenClosed(result);
  };
  QObject::connect(box, &QObject::destroyed, [done, escapeResult] { done(escapeResult); });
  auto timedOut = std::make_shared<bool>(false);
  QObject::connect(box, &QDialog::finished, box, [box, results, timedOut, escapeResult, done] {
    auto it = results->find(box->clickedButton());
    done(*timedOut ? kBoxResultTimedOut : it != results->end() ? it->second : escapeResult);
    box->deleteLater();
  });

  if (timeoutMs > 0) {
    const auto expire = [box, timedOut] {
      *timedOut = true;
      box->done(0);
    };
    Clock& clock = GetClock();
    if (clock.IsReal() || timeoutMs > INT32_MAX) {
      QTimer::singleShot(static_cast<int>(std::min<std::int64_t>(timeoutMs, INT32_MAX)), box,
                         expire);
    } else {
      // A test clock moves only when the test moves it: look at it often.
      const std::int64_t due = clock.SteadyMs() + timeoutMs;
      auto* poll = new QTimer(box);
      QObject::connect(poll, &QTimer::timeout, box, [due, expire, poll] {
        if (GetClock().SteadyMs() >= due) {
          poll->stop();
          expire();
        }
      });
      poll->start(kTestClockPollMs);
    }
  }
  if (withdrawn) {
    auto* poll = new QTimer(box);
    QObject::connect(poll, &QTimer::timeout, box, [box, poll, withdrawn] {
      if (withdrawn()) {
        poll->stop();
        box->done(0);  // no button clicked: the answer of the frame
      }
    });
    poll->start(kStopPollMs);
  }
  if (front != nullptr && front->windowHandle() != nullptr) {
    box->createWinId();
    box->windowHandle()->setTransientParent(front->windowHandle());
    // A window manager keeps a modal window above the windows that are only
    // transient for its own parent, and so would put a box that is merely
    // transient for it behind it as soon as the user touches it (a click on
    // the update window hid its question there, and it timed out unseen).
    // A box in front of a modal window is modal for that window alone: the
    // window manager keeps it in front, and it blocks nothing else.
    if (holdFront || front->isModal())
      box->setWindowModality(Qt::WindowModal);
  }
  new KeepAnswerable(box);
  box->show();
  box->raise();
  box->activateWindow();
}

// Opens a box in front of `front`, modal for it, and waits for its answer in
// a local event loop: the other windows (and boxes) keep working, while
// `front`, whose handler asks, takes no input, so none of its handlers runs
// again inside the wait. UI thread.
int AnswerBoxHere(QWidget* front, const QString& caption, const QString& text, int type,
                  std::int64_t timeoutMs, const StopCondition& withdrawn) {
  if (withdrawn && withdrawn())
    return ClosedBoxAnswer(type);
  int result = kBoxResultNone;
  bool closed = false;
  QEventLoop loop;
  OpenBox(front, true, caption, text, type, timeoutMs, withdrawn, [&](int value) {
    result = value;
    closed = true;
    loop.quit();
  });
  if (!closed)
    loop.exec();
  return result;
}

bool IsBox(const QWidget* window) {
  return qobject_cast<const QMessageBox*>(window) != nullptr &&
         window->objectName() == kBoxObjectName;
}

// The window that `window` stands in front of: its owner, or the window it is
// transient for; null when there is none.
QWidget* WindowBehind(const QWidget* window) {
  if (window->parentWidget() != nullptr)
    return window->parentWidget()->window();
  const QWindow* handle = window->windowHandle();
  const QWindow* behind = handle != nullptr ? handle->transientParent() : nullptr;
  if (behind == nullptr)
    return nullptr;
  for (QWidget* candidate : QApplication::topLevelWidgets())
    if (candidate->windowHandle() == behind)
      return candidate;
  return nullptr;
}

}  // namespace

void BringOpenBoxesToFront() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (IsBox(widget) && widget->isVisible()) {
      widget->raise();
      widget->activateWindow();
    }
  }
}

bool IsHeldByModalWindow(const QWidget* widget) {
  const QWindow* own = widget->window()->windowHandle();
  if (own == nullptr)
    return false;
  // As Qt decides it: a modal window holds every window but those in front
  // of it; one modal for its window alone holds only the window it stands in
  // front of (directly or through other windows) and the windows in front of
  // that one.
  for (const QWindow* modal : QGuiApplication::topLevelWindows()) {
    if (modal == own || !modal->isVisible() || modal->modality() == Qt::NonModal ||
        modal->isAncestorOf(own, QWindow::IncludeTransients))
      continue;
    if (modal->modality() == Qt::ApplicationModal)
      return true;
    for (const QWindow* behind = own; behind != nullptr;
         behind = behind->parent(QWindow::IncludeTransients)) {
      if (behind->isAncestorOf(modal, QWindow::IncludeTransients))
        return true;
    }
  }
  return false;
}

QtDesktop::QtDesktop() = default;

QWidget* QtDesktop::BoxFront() const {
  // A modal window blocks every window that does not stand in front of it.
  if (QWidget* modal = QApplication::activeModalWidget())
    return modal;
  // Right after a box is answered it is hidden but may still be the active
  // window until the window system says otherwise; boxes stand beside each
  // other in front of the same window rather than in front of each other.
  QWidget* window = QApplication::activeWindow();
  while (window != nullptr && (!window->isVisible() || IsBox(window)))
    window = WindowBehind(window);
  if (window == nullptr && m_mainWindow != nullptr && m_mainWindow->isVisible())
    window = m_mainWindow;
  return window;
}

void QtDesktop::SetMainWindow(QWidget* window) {
  m_mainWindow = window;
}

QtDesktop::~QtDesktop() {
  std::set<std::shared_ptr<PendingCall>> pending;
  {
    std::lock_guard lock(m_mutex);
    m_closing = true;
    pending.swap(m_pending);
  }
  for (const auto& call : pending)
    call->Complete(kBoxResultNone);
}

bool QtDesktop::IsUiThread() const {
  return QCoreApplication::instance() != nullptr &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

int QtDesktop::CallOnUiThread(std::function<int()> call) {
  if (IsUiThread())
    return call();
  return AwaitUiThread([call](std::shared_ptr<PendingCall> pending) { pending->Complete(call()); });
}

int QtDesktop::AwaitUiThread(std::function<void(std::shared_ptr<PendingCall>)> start) {
  auto pending = std::make_shared<PendingCall>();
  {
    std::lock_guard lock(m_mutex);
    if (m_closing)
      return kBoxResultNone;
    m_pending.insert(pending);
  }
  RunOnUiThread(&m_context, [pending, start] { start(pending); });
  // Deliberately blocking crossing: only the calling worker waits for the
  // user-interface thread, which never waits for a worker.
  {
    std::unique_lock lock(pending->mutex);
    pending->answered.wait(lock, [&] { return pending->done; });
  }
  std::lock_guard lock(m_mutex);
  m_pending.erase(pending);
  return pending->result;
}

int QtDesktop::ShowMessageBox(std::string_view caption, std::string_view text, int type,
                              std::int64_t timeoutMs) {
  return ShowBox(ToQString(caption), ToQString(text), type, timeoutMs);
}

int QtDesktop::ShowMessageBoxUtf16(std::string_view caption, std::string_view utf16Bytes, int type,
                                   std::int64_t timeoutMs) {
  return ShowBox(ToQString(caption), QStringFromU16(DesktopUtf16Units(utf16Bytes)), type,
                 timeoutMs);
}

int QtDesktop::ShowWithdrawableMessageBox(std::string_view caption, std::string_view text,
                                          bool utf16, int type, std::int64_t timeoutMs,
                                          const StopCondition& withdrawn) {
  const QString shown = utf16 ? QStringFromU16(DesktopUtf16Units(text)) : ToQString(text);
  return ShowBox(ToQString(caption), shown, type, timeoutMs, withdrawn);
}

int QtDesktop::AnswerHere(QWidget* front, const QString& caption, const QString& text, int type,
                          std::int64_t timeoutMs, const StopCondition& withdrawn) {
  ++m_boxesAnsweredHere;
  const int answer = AnswerBoxHere(front, caption, text, type, timeoutMs, withdrawn);
  if (--m_boxesAnsweredHere == 0) {
    // The workers' boxes that waited open now, in the order they were asked.
    std::vector<std::function<void()>> waiting;
    waiting.swap(m_waitingBoxes);
    for (const auto& open : waiting)
      open();
  }
  return answer;
}

int QtDesktop::ShowBox(const QString& caption, const QString& text, int type,
                       std::int64_t timeoutMs, const StopCondition& withdrawn) {
  if (IsUiThread())
    return AnswerHere(BoxFront(), caption, text, type, timeoutMs, withdrawn);
  return AwaitUiThread(
      [this, caption, text, type, timeoutMs, withdrawn](std::shared_ptr<PendingCall> pending) {
        auto open = [this, caption, text, type, timeoutMs, withdrawn, pending] {
          if (withdrawn && withdrawn()) {
            pending->Complete(ClosedBoxAnswer(type));
            return;
          }
          OpenBox(BoxFront(), false, caption, text, type, timeoutMs, withdrawn,
                  [pending](int value) { pending->Complete(value); });
        };
        // A box a handler of the user-interface thread waits for asks the user
        // something right now: a job's box would cover it, so it waits for its
        // answer.
        if (m_boxesAnsweredHere > 0)
          m_waitingBoxes.push_back(open);
        else
          open();
      });
}

int QtDesktop::ShowOwnedMessageBox(WindowHandle owner, std::string_view caption,
                                   std::string_view text, int type, std::int64_t timeoutMs) {
  QWidget* window = WidgetOf(owner);
  if (window == nullptr || !IsUiThread()) {
    return ShowMessageBox(caption, text, type, timeoutMs);
  }
  return AnswerHere(window->window(), ToQString(caption), ToQString(text), type, timeoutMs, {});
}

void QtDesktop::SetStatusPanel(int panel, std::string_view text) {
  PostStatus(panel, text, false);
}

void QtDesktop::SetStatusPanelUtf16(int panel, std::string_view utf16Bytes) {
  PostStatus(panel, utf16Bytes, true);
}

void QtDesktop::PostStatus(int panel, std::string_view bytes, bool utf16) {
  const bool here = IsUiThread();
  bool post = false;
  {
    // The text's storage is kept from write to write: a job writing the line
    // per item neither converts nor allocates, and posts only when no show
    // is waiting already.
    std::lock_guard lock(m_mutex);
    PanelText& latest = m_panelTexts[panel];
    latest.bytes.assign(bytes);
    latest.utf16 = utf16;
    if (!here && !latest.showPending) {
      latest.showPending = true;
      post = true;
    }
  }
  if (here)
    ShowPanelText(panel);
  else if (post)
    RunOnUiThread(&m_context, [this, panel] { ShowPostedPanelText(panel, false); });
}

void QtDesktop::ShowPostedPanelText(int panel, bool timed) {
  if (!timed) {
    auto shown = m_panelShownAtMs.find(panel);
    const std::int64_t since = shown == m_panelShownAtMs.end()
                                   ? kStatusShowIntervalMs
                                   : GetSystemClock().SteadyMs() - shown->second;
    if (since >= 0 && since < kStatusShowIntervalMs) {
      QTimer::singleShot(static_cast<int>(kStatusShowIntervalMs - since), Qt::PreciseTimer,
                         &m_context, [this, panel] { ShowPostedPanelText(panel, true); });
      return;
    }
  }
  {
    std::lock_guard lock(m_mutex);
    m_panelTexts[panel].showPending = false;
  }
  ShowPanelText(panel);
}

void QtDesktop::ShowPanelText(int panel) {
  auto label = m_panelLabels.find(panel);
  if (label == m_panelLabels.end() || label->second.isNull())
    return;
  m_panelShownAtMs[panel] = GetSystemClock().SteadyMs();
  label->second->setText(StatusPanelText(panel));
}

void QtDesktop::BindStatusPanel(int panel, QLabel* label) {
  if (label != nullptr)
    label->setTextFormat(Qt::PlainText);
  m_panelLabels[panel] = label;
  ShowPanelText(panel);
}

QString QtDesktop::StatusPanelText(int panel) const {
  std::lock_guard lock(m_mutex);
  auto it = m_panelTexts.find(panel);
  if (it == m_panelTexts.end())
    return QString();
  return it->second.utf16 ? QStringFromU16(DesktopUtf16Units(it->second.bytes))
                          : ToQString(it->second.bytes);
}

int QtDesktop::OpenTarget(std::string_view target) {
  const QUrl url = QUrl::fromUserInput(ToQString(target));
  if (!url.isValid() || url.isEmpty())
    return 2;
  return CallOnUiThread([url] { return OpenUrlOnDesktop(url) ? 42 : 2; });
}

void QtDesktop::PumpEvents() {
  if (IsUiThread())
    QCoreApplication::processEvents();
}

bool QtDesktop::PumpEventsFor(std::int64_t ms, const StopCondition& stop) {
  if (!IsUiThread())
    return GetClock().SleepFor(ms, stop);
  QCoreApplication::processEvents();
  if (stop && stop())
    return false;
  if (ms <= 0)
    return true;
  Clock& clock = GetClock();
  if (!clock.IsReal())
    return clock.SleepFor(ms, stop);
  QEventLoop loop;
  bool stopped = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  deadline.start(static_cast<int>(std::min<std::int64_t>(ms, INT32_MAX)));
  QTimer poll;
  if (stop) {
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (stop()) {
        stopped = true;
        loop.quit();
      }
    });
    poll.start(kStopPollMs);
  }
  loop.exec();
  return !stopped;
}

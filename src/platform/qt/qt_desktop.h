#pragma once
// The Desktop of the running program, over Qt Widgets. Make it on the
// user-interface thread after the QApplication, install it with InstallDesktop
// (or ScopedDesktop), and keep it until the event loop has ended.
//
// Message boxes: a QMessageBox (object name "quillmere_message_box") on the
// user-interface thread, raised and activated in front of the open modal
// window, else the active window, else the main window (SetMainWindow).
// A box asked on the user-interface thread belongs to that window and is
// modal for it alone: the window (and the windows that stand in front of it)
// takes no input until the box is answered, so none of its handlers runs again
// while one of them asks; the call runs a local event loop until the box
// closes, in which the other windows and boxes stay responsive. A box asked
// from a worker is posted to the user-interface thread and only the worker
// waits; it is not modal (the windows stay usable while a job asks, and
// several such boxes can be open), except in front of a modal window, where it
// is modal for that window alone, so that the window manager keeps it in front
// of that window, which waits for it. While a box asked on the user-interface
// thread is open (a question the user is answering now, such as the close
// question), the boxes workers ask wait and open once it is answered, so that
// no job's box covers it. A box is only transient for that
// window, never owned by it: a window that closes meanwhile leaves it open. A
// modal window blocks input to the windows that do not stand in front of it; a
// box blocked by a modal window (or box) opened after it steps in front of
// that window, so every box stays answerable by mouse and keyboard. A box is
// at least as wide as its title needs in the window manager's title bar (the
// title plus the frame's icon and buttons on both sides), so that the title is
// not cut to "…". A time-out closes the box with 32000; it is measured on the
// installed Clock. Closing a box by its window frame or Escape gives No for
// Yes/No boxes and the only button otherwise.
//
// Status panels: the main window binds a label per panel (BindStatusPanel);
// writes from any thread are posted, and a panel bound later shows the latest
// text. A worker's write only stores its text: a label shows the latest text
// at most every kStatusShowIntervalMs (a person reads the line a few times a
// second; a job writes it per item), a text written while the previous one
// waits to be shown replaces it, and the last text written is always the one
// that stays. A write on the user-interface thread shows at once. Opening a target:
// OpenUrlOnDesktop (platform/qt/desktop_opener.h).

#include "platform/desktop.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QWidget;

// Brings every open message box of the user-interface thread to the front and
// activates it (one that nobody owns can end up behind other windows). UI
// thread only.
void BringOpenBoxesToFront();

// Whether a modal window (a box that a handler of `widget`'s window waits
// for, a dialog) holds `widget`'s window, so that it must take no input. Qt
// holds back the window system's clicks and keys from such a window, but an
// event can still reach it past that check (while a popup is open, or sent
// to it directly): whatever opens a menu or acts on a click asks this first.
// UI thread only.
bool IsHeldByModalWindow(const QWidget* widget);

class QtDesktop final : public Desktop {
 public:
  QtDesktop();
  ~QtDesktop() override;
  QtDesktop(const QtDesktop&) = delete;
  QtDesktop& operator=(const QtDesktop&) = delete;

  int ShowMessageBox(std::string_view caption, std::string_view text, int type,
                     std::int64_t timeoutMs) override;
  int ShowOwnedMessageBox(WindowHandle owner, std::string_view caption, std::string_view text,
                          int type, std::int64_t timeoutMs) override;
  int ShowMessageBoxUtf16(std::string_view caption, std::string_view utf16Bytes, int type,
                          std::int64_t timeoutMs) override;
  int ShowWithdrawableMessageBox(std::string_view caption, std::string_view text, bool utf16,
                                 int type, std::int64_t timeoutMs,
                                 const StopCondition& withdrawn) override;
  void SetStatusPanel(int panel, std::string_view text) override;
  void SetStatusPanelUtf16(int panel, std::string_view utf16Bytes) override;
  int OpenTarget(std::string_view target) override;
  bool IsUiThread() const override;
  void PumpEvents() override;
  bool PumpEventsFor(std::int64_t ms, const StopCondition& stop = {}) override;

  // The least time between two shows of a panel's text written by workers.
  static constexpr std::int64_t kStatusShowIntervalMs = 200;

  // User-interface thread only. label shows panel `panel` from now on (null
  // unbinds); it takes the panel's latest text at once.
  void BindStatusPanel(int panel, QLabel* label);
  // The latest text of a panel (any thread).
  QString StatusPanelText(int panel) const;
  // User-interface thread only. Boxes asked while none of the program's
  // windows is active stand in front of `window`.
  void SetMainWindow(QWidget* window);
  // User-interface thread only. The boxes of workers that wait for the boxes
  // of the user-interface thread to be answered.
  int WaitingBoxes() const { return static_cast<int>(m_waitingBoxes.size()); }

  struct PendingCall;  // a worker waiting for the user-interface thread's answer

 private:
  // Runs call on the user-interface thread and returns what it gives; from a
  // worker this blocks the worker (only) until the answer comes, or gives 0
  // when the desktop goes away first.
  int CallOnUiThread(std::function<int()> call);
  // From a worker: runs start on the user-interface thread with a pending
  // call and blocks the worker (only) until something completes that call;
  // gives 0 when the desktop goes away first.
  int AwaitUiThread(std::function<void(std::shared_ptr<PendingCall>)> start);
  // A box in front of BoxFront, from any thread; withdrawn as
  // ShowWithdrawableMessageBox says when `withdrawn` is set.
  int ShowBox(const QString& caption, const QString& text, int type, std::int64_t timeoutMs,
              const StopCondition& withdrawn = {});
  // A box of the user-interface thread in front of `front`, modal for it,
  // answered in a local event loop; while it is open, the boxes workers ask
  // wait (m_waitingBoxes). UI thread.
  int AnswerHere(QWidget* front, const QString& caption, const QString& text, int type,
                 std::int64_t timeoutMs, const StopCondition& withdrawn);
  // A panel's latest text as written: code page 936 bytes, or UTF-16LE bytes.
  struct PanelText {
    std::string bytes;
    bool utf16 = false;
    bool showPending = false;  // a show is posted or timed and has not run
  };
  void PostStatus(int panel, std::string_view bytes, bool utf16);
  // Runs what a worker's write posted: shows the panel's latest text, or
  // times that show for when the interval since the last one has passed.
  void ShowPostedPanelText(int panel, bool timed);  // UI thread
  void ShowPanelText(int panel);                    // UI thread
  // The window a new box stands in front of, or null. UI thread.
  QWidget* BoxFront() const;

  QObject m_context;  // lives on the user-interface thread; posted work binds to it
  mutable std::mutex m_mutex;
  std::map<int, PanelText> m_panelTexts;              // under m_mutex
  std::map<int, QPointer<QLabel>> m_panelLabels;      // UI thread only
  std::map<int, std::int64_t> m_panelShownAtMs;       // UI thread only (steady clock)
  QPointer<QWidget> m_mainWindow;                     // UI thread only
  std::set<std::shared_ptr<PendingCall>> m_pending;   // under m_mutex
  bool m_closing = false;                             // under m_mutex
  int m_boxesAnsweredHere = 0;                        // UI thread only
  std::vector<std::function<void()>> m_waitingBoxes;  // UI thread only
};

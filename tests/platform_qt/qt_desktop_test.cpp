#include "platform/qt/qt_desktop.h"

#include "open_boxes.h"
#include "platform/code_page_codec.h"
#include "platform/fake_clock.h"
#include "platform/qt/desktop_opener.h"
#include "platform/qt/ui_thread.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

QMessageBox* BoxTitled(const QString& title) {
  for (QMessageBox* box : OpenBoxes())
    if (box->windowTitle() == title)
      return box;
  return nullptr;
}

class QtDesktopTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ProcessUntil([] { return OpenBoxes().empty(); }, 1000);
  }
  QtDesktop m_desktop;
  ScopedDesktop m_use{m_desktop};
};

TEST_F(QtDesktopTest, WorkersYesNoBoxIsAnsweredWhileTheUiThreadKeepsRunning) {
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(1);
  std::atomic<int> result{-1};
  std::thread worker([&] {
    result = GetDesktop().ShowMessageBox("确定：", "当前有进行中的改名任务，是否关闭软件？",
                                         kBoxYesNo + kBoxIconQuestion, 0);
  });
  ASSERT_TRUE(ProcessUntil([] { return OpenBoxes().size() == 1; }));
  QMessageBox* box = OpenBoxes().front();
  EXPECT_EQ(box->windowTitle(), QString::fromUtf16(u"确定："));
  EXPECT_EQ(box->text(), QString::fromUtf16(u"当前有进行中的改名任务，是否关闭软件？"));
  EXPECT_EQ(box->icon(), QMessageBox::Question);
  EXPECT_EQ(box->buttons().size(), 2);
  EXPECT_FALSE(box->isModal());

  const int before = ticks;
  ASSERT_TRUE(ProcessUntil([&] { return ticks >= before + 3; })) << "the UI thread is not blocked";
  EXPECT_EQ(result, -1) << "the worker waits for the answer";

  box->button(QMessageBox::Yes)->click();
  ASSERT_TRUE(ProcessUntil([&] { return result != -1; }));
  worker.join();
  EXPECT_EQ(result, kBoxResultYes);
}

TEST_F(QtDesktopTest, UnansweredBoxTimesOutWith32000OnTheClock) {
  FakeClock clock;
  ScopedClock useClock(clock);
  std::atomic<int> result{-1};
  std::thread worker([&] { result = GetDesktop().ShowMessageBox("提示：", "x", 64, 5000); });
  ASSERT_TRUE(ProcessUntil([] { return OpenBoxes().size() == 1; }));
  clock.Advance(4999);
  ProcessUntil([] { return false; }, 20);
  EXPECT_EQ(result, -1);
  clock.Advance(1);
  ASSERT_TRUE(ProcessUntil([&] { return result != -1; }));
  worker.join();
  EXPECT_EQ(result, kBoxResultTimedOut);
  EXPECT_TRUE(ProcessUntil([] { return OpenBoxes().empty(); }));
}

TEST_F(QtDesktopTest, ClosingAYesNoBoxByItsFrameAnswersNo) {
  std::atomic<int> result{-1};
  std::thread worker([&] { result = GetDesktop().ShowMessageBox("确定：", "?", 36, 0); });
  ASSERT_TRUE(ProcessUntil([] { return OpenBoxes().size() == 1; }));
  OpenBoxes().front()->close();
  ASSERT_TRUE(ProcessUntil([&] { return result != -1; }));
  worker.join();
  EXPECT_EQ(result, kBoxResultNo);
}

// Asks a Yes/No question from a worker thread and keeps the answer.
class WorkersQuestion {
 public:
  WorkersQuestion()
      : m_worker([answer = m_answer] {
          *answer = GetDesktop().ShowMessageBox("确定：", "?", kBoxYesNo + kBoxIconQuestion, 0);
        }) {}
  ~WorkersQuestion() { m_worker.join(); }
  WorkersQuestion(const WorkersQuestion&) = delete;
  WorkersQuestion& operator=(const WorkersQuestion&) = delete;

  // The answer, once given within a few seconds; -1 otherwise.
  int Answer() {
    ProcessUntil([&] { return *m_answer != -1; });
    return *m_answer;
  }

 private:
  std::shared_ptr<std::atomic<int>> m_answer = std::make_shared<std::atomic<int>>(-1);
  std::thread m_worker;
};

// Asks a Yes/No question from a worker or on this (the user-interface) thread
// and, while it is open, runs `whileOpen` on the box from a timer, so that it
// also runs inside the box's own local event loop. whileOpen gives true when
// it is done with the box, which then is answered Yes. Gives the answer; a box
// still open after five seconds is ended.
int AskWhile(bool fromWorker, const std::function<bool(QMessageBox*)>& whileOpen) {
  QTimer step;
  QObject::connect(&step, &QTimer::timeout, [&] {
    if (OpenBoxes().size() == 1 && whileOpen(OpenBoxes().front()))
      OpenBoxes().front()->button(QMessageBox::Yes)->click();
  });
  step.start(2);
  QTimer::singleShot(60000, &step, [] {
    for (QMessageBox* box : OpenBoxes())
      box->done(0);
  });
  if (!fromWorker)
    return GetDesktop().ShowMessageBox("确定：", "?", kBoxYesNo + kBoxIconQuestion, 0);
  WorkersQuestion question;
  return question.Answer();
}

// The window that `box` is transient for, as a widget.
QWidget* WindowInFrontOf(QMessageBox* box) {
  const QWindow* behind = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->windowHandle() != nullptr && widget->windowHandle() == behind)
      return widget;
  return nullptr;
}

TEST_F(QtDesktopTest, ABoxStandsInFrontOfTheActiveWindowOrTheMainWindowWithoutBeingOwned) {
  enum class Front { kActive, kMain, kModal };
  struct Row {
    const char* name;
    bool fromWorker;
    bool activeWindow;  // the other window is active when the box is asked
    bool modalOpen;     // a modal window is open when the box is asked
    Front expected;
  };
  const Row rows[] = {
      {"worker, another window active", true, true, false, Front::kActive},
      {"worker, nothing active: the main window", true, false, false, Front::kMain},
      {"worker, a modal window open", true, true, true, Front::kModal},
      {"user-interface thread, another window active", false, true, false, Front::kActive},
      {"user-interface thread, nothing active", false, false, false, Front::kMain},
      {"user-interface thread, a modal window open", false, false, true, Front::kModal},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QWidget main;
    main.show();
    m_desktop.SetMainWindow(&main);
    auto other = std::make_unique<QWidget>();
    other->show();
    QDialog modal(&main);
    if (row.modalOpen) {
      modal.setWindowModality(Qt::ApplicationModal);
      modal.show();
    }
    ProcessUntil([] { return false; }, 20);  // the window system's own activations first
    QApplication::setActiveWindow(row.activeWindow ? other.get() : nullptr);
    QWidget* const expected = row.expected == Front::kActive ? other.get()
                              : row.expected == Front::kMain ? &main
                                                             : &modal;
    QWidget* front = nullptr;
    QWidget* owner = &main;
    bool activated = false;
    bool outlived = false;
    int ticks = 0;
    const int answer = AskWhile(row.fromWorker, [&](QMessageBox* box) {
      if (front == nullptr) {
        front = WindowInFrontOf(box);
        owner = box->parentWidget();
      }
      activated = activated || QApplication::activeWindow() == box;
      if (!activated && ++ticks < 500)
        return false;
      if (other != nullptr) {
        other.reset();  // the window behind the box (or another) closes
        return false;
      }
      outlived = box->isVisible();
      return true;
    });
    EXPECT_EQ(front, expected);
    EXPECT_EQ(owner, nullptr);
    EXPECT_TRUE(activated) << "the box is activated";
    EXPECT_TRUE(outlived) << "the box went with the window behind it";
    EXPECT_EQ(answer, kBoxResultYes);
    m_desktop.SetMainWindow(nullptr);
  }
}

// A click as the window system delivers it, where a modal window blocks it.
void ClickThroughTheWindowSystem(QWidget* target) {
  QWidget* window = target->window();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                    target->mapTo(window, target->rect().center()));
}

// A window with a button that counts its clicks.
struct CountingWindow {
  CountingWindow() {
    QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    window.resize(200, 100);
    button->setGeometry(10, 10, 100, 30);
    window.show();
  }
  QWidget window;
  QPushButton* button = new QPushButton(QStringLiteral("x"), &window);
  int clicks = 0;
};

// A question that a window's handler asks holds that window: no click reaches
// it until the question is answered, so none of its handlers runs again inside
// the wait, while another window stays usable. A worker's question holds no
// window.
TEST_F(QtDesktopTest, AQuestionOfTheUiThreadHoldsTheWindowItStandsInFrontOf) {
  struct Row {
    const char* name;
    bool fromWorker;
    bool holds;
  };
  const Row rows[] = {
      {"user-interface thread", false, true},
      {"worker", true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CountingWindow main;
    CountingWindow other;
    m_desktop.SetMainWindow(&main.window);
    ProcessUntil([] { return false; }, 20);  // the window system's own activations first
    QApplication::setActiveWindow(&main.window);
    int mainClicks = -1;
    int otherClicks = -1;
    QWidget* front = nullptr;
    const int answer = AskWhile(row.fromWorker, [&](QMessageBox* box) {
      front = WindowInFrontOf(box);
      ClickThroughTheWindowSystem(main.button);
      ClickThroughTheWindowSystem(other.button);
      // The clicks come in the order they were made: once the other window's
      // has come, the main window's has come too, or was held.
      ProcessUntil([&] { return other.clicks > 0; });
      mainClicks = main.clicks;
      otherClicks = other.clicks;
      return true;
    });
    EXPECT_EQ(answer, kBoxResultYes);
    EXPECT_EQ(front, &main.window);
    EXPECT_EQ(mainClicks, row.holds ? 0 : 1);
    EXPECT_EQ(otherClicks, 1) << "another window stays usable";
    ClickThroughTheWindowSystem(main.button);
    EXPECT_TRUE(ProcessUntil([&] { return main.clicks == mainClicks + 1; }))
        << "the window takes input again once the question is answered";
    m_desktop.SetMainWindow(nullptr);
  }
}

// A question asked while a modal window is open must take the user's input,
// which reaches it through the window system (a click or a key), where a
// modal window blocks every window that does not stand in front of it.
TEST_F(QtDesktopTest, AWorkersQuestionWhileAModalWindowIsOpenTakesTheUsersInput) {
  struct Row {
    const char* name;
    std::function<void(QMessageBox*)> input;
    int answer;
  };
  const auto click = [](QMessageBox::StandardButton which) {
    return [which](QMessageBox* box) {
      QAbstractButton* button = box->button(which);
      QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {},
                        button->mapTo(box, button->rect().center()));
    };
  };
  const auto key = [](Qt::Key which) {
    return [which](QMessageBox* box) { QTest::keyClick(box->windowHandle(), which); };
  };
  const Row rows[] = {
      {"a click on Yes", click(QMessageBox::Yes), kBoxResultYes},
      {"a click on No", click(QMessageBox::No), kBoxResultNo},
      {"Enter takes the default button, Yes", key(Qt::Key_Return), kBoxResultYes},
      {"Escape answers No", key(Qt::Key_Escape), kBoxResultNo},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QWidget main;
    main.show();
    QDialog modal(&main);
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    QApplication::setActiveWindow(&modal);
    WorkersQuestion question;
    ASSERT_TRUE(ProcessUntil([] { return OpenBoxes().size() == 1; }));
    QMessageBox* box = OpenBoxes().front();
    ASSERT_TRUE(ProcessUntil([box] { return QApplication::activeWindow() == box; }));
    row.input(box);
    EXPECT_EQ(question.Answer(), row.answer);
    if (QMessageBox* left = OpenBoxes().empty() ? nullptr : OpenBoxes().front())
      left->done(0);  // a blocked box is ended so that the next row starts clean
  }
}

TEST_F(QtDesktopTest, ABoxDestroyedWithoutAnAnswerGivesItsEscapeResult) {
  // Shared with the worker: should the worker never return, it is left behind.
  auto result = std::make_shared<std::atomic<int>>(-1);
  std::thread worker([result] { *result = GetDesktop().ShowMessageBox("确定：", "?", 36, 0); });
  ASSERT_TRUE(ProcessUntil([] { return OpenBoxes().size() == 1; }));
  delete OpenBoxes().front();
  if (!ProcessUntil([&] { return *result != -1; })) {
    worker.detach();
    FAIL() << "the worker still waits for a box that is gone";
  }
  worker.join();
  EXPECT_EQ(*result, kBoxResultNo);
}

// A job's box asked while the user answers a question of the window (the
// close question) waits for that answer: it never opens in front of the
// question, which stays the one box and the active window, and it opens
// once the question is answered, whatever the answer.
TEST_F(QtDesktopTest, AJobsBoxWaitsWhileTheUserAnswersAQuestionOfTheWindow) {
  const struct {
    const char* name;
    QMessageBox::StandardButton button;
    int answer;
  } rows[] = {{"answered No", QMessageBox::No, kBoxResultNo},
              {"answered Yes", QMessageBox::Yes, kBoxResultYes}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QWidget main;
    main.show();
    m_desktop.SetMainWindow(&main);
    QApplication::setActiveWindow(&main);
    auto endBoxAnswer = std::make_shared<std::atomic<int>>(-1);
    std::thread job;
    size_t boxesWhileAsked = 0;
    bool questionInFront = false;
    QTimer step;
    QObject::connect(&step, &QTimer::timeout, [&] {
      QMessageBox* question = BoxTitled(QString::fromUtf16(u"确定："));
      if (question == nullptr)
        return;
      if (!job.joinable()) {
        // The job ends while the question is open and shows its end box.
        job = std::thread([endBoxAnswer] {
          *endBoxAnswer = GetDesktop().ShowMessageBox("信息：", "复制任务完成。", 64, 0);
        });
      } else if (m_desktop.WaitingBoxes() == 1) {
        boxesWhileAsked = OpenBoxes().size();
        QApplication::setActiveWindow(question);
        questionInFront = QApplication::activeWindow() == question;
        question->button(row.button)->click();
      }
    });
    step.start(2);
    // Should the question never be answered, every box is ended so that the
    // test fails instead of waiting for ever.
    QTimer::singleShot(60000, &step, [] {
      for (QMessageBox* box : OpenBoxes())
        box->done(0);
    });
    const int answer = m_desktop.ShowMessageBox("确定：", "确定关闭关闭软件？", 36, 0);
    step.stop();
    EXPECT_EQ(answer, row.answer);
    EXPECT_EQ(boxesWhileAsked, 1u) << "a box opened in front of the question";
    EXPECT_TRUE(questionInFront);
    ASSERT_TRUE(ProcessUntil([] { return BoxTitled(QString::fromUtf16(u"信息：")) != nullptr; }))
        << "the job's box did not open after the answer";
    EXPECT_EQ(m_desktop.WaitingBoxes(), 0);
    BoxTitled(QString::fromUtf16(u"信息："))->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(ProcessUntil([&] { return *endBoxAnswer != -1; }));
    job.join();
    EXPECT_EQ(*endBoxAnswer, kBoxResultOk);
    m_desktop.SetMainWindow(nullptr);
  }
}

// A question that loses its subject closes as its frame closes it (No), on
// either thread, whether that happens before it opens or while it is open; a
// question withdrawn before it opens is never shown.
TEST_F(QtDesktopTest, AWithdrawnQuestionClosesAsNo) {
  const struct {
    const char* name;
    bool fromWorker;
    bool beforeItOpens;
  } rows[] = {
      {"user-interface thread, while open", false, false},
      {"user-interface thread, before it opens", false, true},
      {"worker, while open", true, false},
      {"worker, before it opens", true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto withdrawn = std::make_shared<std::atomic<bool>>(row.beforeItOpens);
    bool seen = false;
    QTimer step;
    QObject::connect(&step, &QTimer::timeout, [&] {
      if (BoxTitled(QString::fromUtf16(u"提示：")) != nullptr) {
        seen = true;
        *withdrawn = true;
      }
    });
    step.start(2);
    QTimer::singleShot(60000, &step, [] {
      for (QMessageBox* box : OpenBoxes())
        box->button(QMessageBox::Yes)->click();
    });
    const auto ask = [withdrawn] {
      return GetDesktop().ShowWithdrawableMessageBox("提示：", "确定停止？", false,
                                                     kBoxYesNo | kBoxIconQuestion, 0,
                                                     [withdrawn] { return withdrawn->load(); });
    };
    int answer = -1;
    if (row.fromWorker) {
      auto result = std::make_shared<std::atomic<int>>(-1);
      std::thread worker([result, ask] { *result = ask(); });
      ProcessUntil([&] { return *result != -1; });
      worker.join();
      answer = *result;
    } else {
      answer = ask();
    }
    EXPECT_EQ(answer, kBoxResultNo);
    EXPECT_EQ(seen, !row.beforeItOpens);
    EXPECT_TRUE(ProcessUntil([] { return OpenBoxes().empty(); }));
  }
}

// A count line wider than the box is broken between its fields (texts two or
// more blanks apart), never inside one, and the text keeps every field.
TEST_F(QtDesktopTest, ALongLineOfCountsBreaksBetweenItsFields) {
  const char16_t* const texts[] = {
      u"复制任务已停止。\r\n\r\n复制成功：7  失败数：0  重命名数：0  "
      u"未知状态：7（见_未知状态_日志）",
      u"已完成。总检测文件数：1234\r\n\r\n 修改成功数：1200   修改失败/同名数：12   "
      u"删除成功文件：3   删除失败：0   未知状态：7（见_未知状态_日志）\r\n\r\n"
      u"修改结果看下方提示，或点击 刷新根目录按钮 或查看日志文件。",
      u"归档完成。  移动成功：18  移动失败：0   未知状态：2（见_未知状态_日志）  "
      u"无法列出的目录：1（见err.txt）  文件名：한국어 😀 100%.txt",
  };
  for (const char16_t* text : texts) {
    const QString original = QString::fromUtf16(text);
    SCOPED_TRACE(original.toStdString());
    auto answer = std::make_shared<std::atomic<int>>(-1);
    const std::u16string units(text);
    std::thread worker([answer, units] {
      *answer = GetDesktop().ShowMessageBoxUtf16("信息：", Utf16ToLeBytes(units), 64, 0);
    });
    ASSERT_TRUE(ProcessUntil([] { return OpenBoxes().size() == 1; }));
    QMessageBox* box = OpenBoxes().front();
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    ProcessUntil([] { return false; }, 20);  // laid out
    const QString shown = label->text();
    QString squeezed = shown;
    QString expected = original;
    EXPECT_EQ(squeezed.remove(QRegularExpression(QStringLiteral("\\s"))),
              expected.remove(QRegularExpression(QStringLiteral("\\s"))));
    // Lay the label's lines out as the label does, at its width.
    for (const QString& paragraph : shown.split(QLatin1Char('\n'))) {
      if (!paragraph.contains(QStringLiteral("  ")))
        continue;  // a sentence may wrap anywhere
      QTextLayout layout(paragraph, label->font());
      QTextOption option;
      option.setWrapMode(label->wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                           : QTextOption::NoWrap);
      layout.setTextOption(option);
      layout.beginLayout();
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label->contentsRect().width());
        const int start = line.textStart();
        if (start > 0) {
          EXPECT_TRUE(start >= 2 && paragraph.mid(start - 2, 2) == QStringLiteral("  "))
              << "broken inside a field: "
              << paragraph.mid(std::max(0, start - 6), 12).toStdString();
        }
      }
      layout.endLayout();
    }
    box->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(ProcessUntil([&] { return *answer != -1; }));
    worker.join();
  }
}

TEST_F(QtDesktopTest, BoxTextsArePlainText) {
  std::atomic<int> result{-1};
  std::thread worker(
      [&] { result = GetDesktop().ShowMessageBox("提示：", "<b>a.txt</b> 已存在", 64, 0); });
  ASSERT_TRUE(ProcessUntil([] { return OpenBoxes().size() == 1; }));
  QMessageBox* box = OpenBoxes().front();
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(label->text(), QStringLiteral("<b>a.txt</b> ") + QString::fromUtf16(u"已存在"));
  // Every box's text can be selected and copied (a path, a reply).
  EXPECT_EQ(label->textInteractionFlags(),
            Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box->button(QMessageBox::Ok)->click();
  ASSERT_TRUE(ProcessUntil([&] { return result != -1; }));
  worker.join();
}

TEST_F(QtDesktopTest, SeveralBoxesCanBeOpenOnTheUiThread) {
  bool sawBoth = false;
  int second = -1;
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    QMessageBox* a = BoxTitled("A");
    QMessageBox* b = BoxTitled("B");
    if (a && b) {
      sawBoth = true;
      b->button(QMessageBox::No)->click();
    } else if (a && second != -1) {
      a->button(QMessageBox::Ok)->click();
    }
  });
  answerer.start(2);
  QTimer::singleShot(0, [&] { second = m_desktop.ShowMessageBox("B", "second", 36, 0); });
  const int first = m_desktop.ShowMessageBox("A", "first", 64, 0);
  EXPECT_TRUE(sawBoth);
  EXPECT_EQ(second, kBoxResultNo);
  EXPECT_EQ(first, kBoxResultOk);
}

// Two questions in a row, as the close of the main window asks them: when the
// second is asked, the first (just answered) is still the active window. The
// second must not be owned by it, or it goes away with it unanswered.
TEST_F(QtDesktopTest, AQuestionAskedRightAfterAnotherWaitsForItsOwnAnswer) {
  auto window = std::make_unique<QWidget>();
  window->show();
  QApplication::setActiveWindow(window.get());
  bool secondSeen = false;
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    if (QMessageBox* a = BoxTitled("A")) {
      QApplication::setActiveWindow(a);
      a->button(QMessageBox::Yes)->click();
    } else if (QMessageBox* b = BoxTitled("B")) {
      secondSeen = true;
      b->button(QMessageBox::Yes)->click();
    }
  });
  answerer.start(2);
  // Should the second box never be shown, it is ended after a while so that
  // the test fails instead of waiting for ever.
  QTimer::singleShot(60000, &answerer, [] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(widget);
          box != nullptr && box->objectName() == "quillmere_message_box")
        box->done(0);
  });
  const int first = m_desktop.ShowMessageBox("A", "first", 36, 0);
  const int second = m_desktop.ShowMessageBox("B", "second", 36, 0);
  EXPECT_EQ(first, kBoxResultYes);
  EXPECT_TRUE(secondSeen);
  EXPECT_EQ(second, kBoxResultYes);
}

TEST_F(QtDesktopTest, StatusPanelsFollowWritesFromAnyThread) {
  QLabel line;
  m_desktop.BindStatusPanel(1, &line);
  EXPECT_EQ(line.textFormat(), Qt::PlainText) << "a status line may show a file name with \"<\"";
  std::thread([] { GetDesktop().SetStatusPanel(1, "正在改名：3"); }).join();
  EXPECT_TRUE(ProcessUntil([&] { return line.text() == QString::fromUtf16(u"正在改名：3"); }));

  const std::string bytes = Utf16ToLeBytes(std::u16string(u"\uAC00.txt") + u'\0');
  std::thread([&] { GetDesktop().SetStatusPanelUtf16(1, bytes); }).join();
  EXPECT_TRUE(ProcessUntil([&] { return line.text() == QString::fromUtf16(u"\uAC00.txt"); }));

  m_desktop.SetStatusPanel(2, "提交中");
  QLabel late;
  m_desktop.BindStatusPanel(2, &late);
  EXPECT_EQ(late.text(), QString::fromUtf16(u"提交中")) << "a late label shows the latest text";
  m_desktop.SetStatusPanel(1, "");
  EXPECT_EQ(line.text(), QString()) << "on the UI thread the panel changes at once";
}

// A job writes the status line per item, far faster than anybody reads it.
// The worker here lets the user-interface thread run all it has queued after
// every write; still the label takes a new text only every few hundred
// milliseconds, and ends on the last text written.
TEST_F(QtDesktopTest, StatusTextsWrittenFasterThanTheyAreReadShowOnlyTheLatest) {
  QLabel line;
  m_desktop.BindStatusPanel(1, &line);
  QObject context;
  std::vector<QString> seen;  // the label's text after each write's queued work ran
  constexpr int kWrites = 300;
  std::atomic<bool> done{false};
  const auto start = std::chrono::steady_clock::now();
  std::thread worker([&] {
    for (int i = 1; i <= kWrites; ++i) {
      GetDesktop().SetStatusPanel(1, "正在改名：" + std::to_string(i));
      RunOnUiThreadAndWait(&context, [&] { seen.push_back(line.text()); });
    }
    done = true;
  });
  const QString last = QString::fromUtf16(u"正在改名：") + QString::number(kWrites);
  EXPECT_TRUE(ProcessUntil([&] { return done && line.text() == last; }));
  worker.join();
  const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
  int shown = 0;
  for (std::size_t i = 0; i < seen.size(); ++i)
    if (i == 0 || seen[i] != seen[i - 1])
      ++shown;
  EXPECT_LE(shown, 2 + elapsedMs / QtDesktop::kStatusShowIntervalMs)
      << "texts shown in " << elapsedMs << " ms";
  EXPECT_EQ(line.text(), last) << "the last text stays";
  EXPECT_EQ(m_desktop.StatusPanelText(1), last);
}

// A worker rewrites the status line while the user-interface thread reads it
// to show it: every text read, and the one the label keeps, is one whole
// write, never the start of one and the rest of another. Each write is a long
// line of one character, another one each time, of one length, so that the
// text's storage is reused; the worker writes until the reads are done, so
// the count of reads bounds the test.
TEST_F(QtDesktopTest, AStatusTextReadWhileAWorkerRewritesItIsOneWholeWrite) {
  QLabel line;
  m_desktop.BindStatusPanel(1, &line);
  constexpr int kLength = 16384;
  constexpr int kReads = 20000;
  std::vector<std::string> writes;
  for (char c = 'a'; c <= 'z'; ++c)
    writes.emplace_back(kLength, c);
  const auto oneWrite = [](const QString& text) {
    return text.size() == kLength && text[0] >= u'a' && text[0] <= u'z' &&
           text.count(text[0]) == kLength;
  };
  m_desktop.SetStatusPanel(1, writes[0]);
  std::atomic<int> reads{0};
  std::thread worker([&] {
    for (std::size_t i = 1; reads.load() < kReads; ++i)
      GetDesktop().SetStatusPanel(1, writes[i % writes.size()]);
  });
  int torn = 0;
  QString firstTorn;
  for (; reads.load() < kReads; ++reads) {
    const QString text = m_desktop.StatusPanelText(1);
    if (!oneWrite(text) && torn++ == 0)
      firstTorn = text;
  }
  worker.join();
  EXPECT_EQ(torn, 0) << "torn texts in " << kReads << " reads, the first starting \""
                     << firstTorn.left(8).toStdString() << "\" and ending \""
                     << firstTorn.right(8).toStdString() << "\"";
  EXPECT_TRUE(ProcessUntil([&] { return line.text() == m_desktop.StatusPanelText(1); }));
  EXPECT_TRUE(oneWrite(line.text()));
}

class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void Open(const QUrl& url) { urls.append(url); }
};

TEST_F(QtDesktopTest, OpenTargetHandsTheAddressToTheDesktopServices) {
  SetDesktopOpenerForTesting(QString());  // no opener program: Qt's way
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler("https", &catcher, "Open");
  std::atomic<int> result{-1};
  std::thread worker([&] { result = GetDesktop().OpenTarget("https://example.invalid/帮助"); });
  ASSERT_TRUE(ProcessUntil([&] { return result != -1; }));
  worker.join();
  QDesktopServices::unsetUrlHandler("https");
  EXPECT_GT(result, 32);
  ASSERT_EQ(catcher.urls.size(), 1);
  EXPECT_EQ(catcher.urls[0], QUrl(QString::fromUtf16(u"https://example.invalid/帮助")));
  EXPECT_LE(m_desktop.OpenTarget(""), 32);
  SetDesktopOpenerForTesting(std::nullopt);
}

TEST_F(QtDesktopTest, PumpingWaitOnTheUiThreadHandlesEvents) {
  FakeClock clock;
  ScopedClock useClock(clock);
  bool handled = false;
  QTimer::singleShot(0, [&] { handled = true; });
  EXPECT_TRUE(m_desktop.PumpEventsFor(500));
  EXPECT_TRUE(handled);
  EXPECT_EQ(clock.SteadyMs(), 500);
}

// A wait of a day on the real clock ends at the first ask after an event set
// its stop; a wait that let the stop go unheard would run on until the test
// run's time-out.
TEST_F(QtDesktopTest, RealPumpingWaitEndsOnItsStopCondition) {
  constexpr std::int64_t kDayMs = 86400000;
  bool stop = false;
  int asksAfterTheStop = 0;
  QTimer::singleShot(1, [&] { stop = true; });
  EXPECT_FALSE(m_desktop.PumpEventsFor(kDayMs, [&] {
    asksAfterTheStop += stop ? 1 : 0;
    return stop;
  }));
  EXPECT_EQ(asksAfterTheStop, 1);
}

}  // namespace

#include "qt_desktop_test.moc"

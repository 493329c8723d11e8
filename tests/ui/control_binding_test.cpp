// The main window's controls and the ControlStore: program writes from any
// thread reach the widgets on the user-interface thread, user edits reach the
// store.

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <thread>

#include "foundation/unicode_notation.h"
#include "platform/control_store.h"
#include "ui/control_binding.h"
#include "ui/main_window.h"
#include "ui_test_support.h"

namespace {

struct WorkerWriteRow {
  const char* name;
  std::function<void(ControlStore&)> write;      // runs on a worker thread
  std::function<bool(const MainWindow&)> shown;  // the widget shows the write
};

TEST(ControlBindingTest, WorkerWritesShowInTheWidgetsOnTheUiThread) {
  const WorkerWriteRow rows[] = {
      {"edit text with a line break",
       [](ControlStore& s) { s.SetText(Cp(u"编辑框_临时输入框"), Cp(u"第一行\r\n第二行")); },
       [](const MainWindow& w) {
         return w.ControlAs<QPlainTextEdit>(u"编辑框_临时输入框")->toPlainText() ==
                Q(u"第一行\n第二行");
       }},
      {"single-line edit text",
       [](ControlStore& s) { s.SetText(Cp(u"编辑框_复制到目标位置"), Cp(u"/目录/子目录")); },
       [](const MainWindow& w) {
         return w.ControlAs<QLineEdit>(u"编辑框_复制到目标位置")->text() == Q(u"/目录/子目录");
       }},
      {"the copy boxes show every character of a path",
       [](ControlStore& s) {
         s.SetText(Cp(u"编辑框_复制到目标位置"), "/\\uD83D\\uDE00 " + Cp(u"夹"));
         s.SetText(Cp(u"编辑框_被复制对象"), "[\"/\\uD55C.txt\",\"/a\\\\u005Cu0041\"]");
       },
       [](const MainWindow& w) {
         return w.ControlAs<QLineEdit>(u"编辑框_复制到目标位置")->text() == Q(u"/😀 夹") &&
                w.ControlAs<QLineEdit>(u"编辑框_被复制对象")->text() ==
                    Q(u"[\"/한.txt\",\"/a\\\\u0041\"]");
       }},
      {"start button disabled while a job runs",
       [](ControlStore& s) { s.SetEnabled(Cp(u"按钮_开始改名"), false); },
       [](const MainWindow& w) { return !w.Control(u"按钮_开始改名")->isEnabled(); }},
      {"button caption",
       [](ControlStore& s) { s.SetCaption(Cp(u"按钮_复制文件暂停和继续"), Cp(u"继续")); },
       [](const MainWindow& w) {
         return w.ControlAs<QPushButton>(u"按钮_复制文件暂停和继续")->text() == Q(u"继续");
       }},
      {"check box ticked", [](ControlStore& s) { s.SetChecked(Cp(u"选择框_删除文件"), true); },
       [](const MainWindow& w) { return w.ControlAs<QCheckBox>(u"选择框_删除文件")->isChecked(); }},
      {"hidden panel shown", [](ControlStore& s) { s.SetVisible(Cp(u"分组框_临时提示"), true); },
       [](const MainWindow& w) {
         const QWidget* panel = w.Control(u"分组框_临时提示");
         return panel->isVisibleTo(panel->parentWidget());
       }},
      {"account list rows, columns joined by tabs, and the chosen row",
       [](ControlStore& s) {
         s.SetItems(Cp(u"超级列表框_百度帐号列表"),
                    {Cp(u"1\t用户甲\t正常\tBDUSS=a\t11"), Cp(u"2\t用户乙\t失效\tBDUSS=b\t22")});
         s.SetSelection(Cp(u"超级列表框_百度帐号列表"), 1);
       },
       [](const MainWindow& w) {
         const auto* list = w.ControlAs<QTreeWidget>(u"超级列表框_百度帐号列表");
         return list->topLevelItemCount() == 2 && list->topLevelItem(1)->text(1) == Q(u"用户乙") &&
                list->topLevelItem(1)->text(4) == QStringLiteral("22") &&
                list->currentItem() == list->topLevelItem(1);
       }},
      {"tab page chosen", [](ControlStore& s) { s.SetSelection(Cp(u"高级选择夹1"), 2); },
       [](const MainWindow& w) {
         return w.ControlAs<QTabWidget>(u"高级选择夹1")->currentIndex() == 2;
       }},
  };
  for (const WorkerWriteRow& row : rows) {
    SCOPED_TRACE(row.name);
    ControlStore store;
    MainWindow window{store};
    std::thread worker([&] { row.write(store); });
    worker.join();
    // Nothing touched the widget from the worker: it follows only once the
    // user-interface thread runs its queued calls.
    EXPECT_FALSE(row.shown(window));
    EXPECT_TRUE(ProcessEventsUntil([&] { return row.shown(window); }));
  }
}

TEST(ControlBindingTest, WritesOnTheUiThreadShowAtOnce) {
  ControlStore store;
  MainWindow window{store};
  store.SetEnabled(Cp(u"按钮_开始复制文件"), false);
  EXPECT_FALSE(window.Control(u"按钮_开始复制文件")->isEnabled());
}

struct UserEditRow {
  const char* name;
  std::function<void(MainWindow&)> edit;
  std::function<bool(const ControlStore&)> stored;
};

// The widget's own echo of a program write never changes the store's text,
// also where the name box shows it through a reading that does not convert
// back to the same bytes.
TEST(ControlBindingTest, AProgramWriteToANameBoxStaysExact) {
  const struct {
    const char* name;
    const char16_t* control;
    std::string text;
  } rows[] = {
      {"a source named with a real backslash before uc0cc", u"编辑框_被复制对象",
       "[\"/D/P_\\\\uc0cc.txt\"]"},
      {"Hangul in lower-case escapes", u"编辑框_被复制对象", "[\"/\\ud55c.txt\"]"},
      {"a folder named with a real backslash before u0041", u"编辑框_复制到目标位置",
       "/D/\\u005Cu0041"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ControlStore store;
    MainWindow window{store};
    store.SetText(Cp(row.control), row.text);
    QCoreApplication::processEvents();
    EXPECT_EQ(store.Text(Cp(row.control)), row.text);
  }
}

// What is typed into an edit box reaches the store as typed text, from which
// every character comes back: the store form the jobs read. The same form
// written by the program shows as what was typed and stays as written.
TEST(ControlBindingTest, TypedTextKeepsEveryCharacter) {
  const struct {
    const char* name;
    const char16_t* typed;
    std::string stored;
  } rows[] = {
      {"Hangul and an emoji", u"한국 😀", "\\uD55C\\uAD6D \\uD83D\\uDE00"},
      {"Chinese as code page 936", u"中文", Cp(u"中文")},
      {"a question mark stays one", u"?", "?"},
      {"a full-width question mark", u"？", Cp(u"？")},
      {"a typed backslash-u is escaped", u"\\u0041", "\\u005Cu0041"},
      {"a backslash before another letter stays", u"a\\b%41'", "a\\b%41'"},
      {"two lines", u"안\n녕", "\\uC548\r\n\\uB155"},
      {"a leading U+FEFF is a character, not a byte-order mark", u"\uFEFFa", "\\uFEFFa"},
      {"a leading U+FFFE swaps nothing", u"\uFFFEab", "\\uFFFEab"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (const char16_t* control : {u"编辑框_删除文件关键词", u"编辑框_临时输入框"}) {
      ControlStore store;
      MainWindow window{store};
      if (auto* line = qobject_cast<QLineEdit*>(window.Control(control))) {
        if (QString(Q(row.typed)).contains(QLatin1Char('\n'))) {
          continue;  // a line box takes no line break
        }
        line->insert(Q(row.typed));
      } else {
        window.ControlAs<QPlainTextEdit>(control)->setPlainText(Q(row.typed));
      }
      EXPECT_EQ(store.Text(Cp(control)), row.stored);
      std::u16string typed = row.typed;
      for (size_t at = typed.find(u'\n'); at != std::u16string::npos;
           at = typed.find(u'\n', at + 2)) {
        typed.insert(at, 1, u'\r');
      }
      EXPECT_EQ(TypedTextUnits(store.Text(Cp(control))), typed);

      ControlStore written;
      MainWindow shown{written};
      written.SetText(Cp(control), row.stored);
      QCoreApplication::processEvents();
      const QWidget* widget = shown.Control(control);
      const auto* line = qobject_cast<const QLineEdit*>(widget);
      EXPECT_EQ(line ? line->text() : qobject_cast<const QPlainTextEdit*>(widget)->toPlainText(),
                Q(row.typed));
      EXPECT_EQ(written.Text(Cp(control)), row.stored);
    }
  }
}

// A program write that escapes a character code page 936 holds shows the
// character, and the widget's echo leaves the bytes written.
TEST(ControlBindingTest, AProgramWriteOfTypedTextStaysExact) {
  ControlStore store;
  MainWindow window{store};
  store.SetText(Cp(u"编辑框_增加前缀内容"), "a\\u4e2d\\ud83d\\ude00");
  QCoreApplication::processEvents();
  EXPECT_EQ(window.ControlAs<QLineEdit>(u"编辑框_增加前缀内容")->text(), Q(u"a中😀"));
  EXPECT_EQ(store.Text(Cp(u"编辑框_增加前缀内容")), "a\\u4e2d\\ud83d\\ude00");
}

// A line box shows a name's CR LF as LF, as it shows a lone LF: an edit keeps
// the line breaks the store held where it left the text as it was, and gives
// the line breaks it brings (a paste) the program's CR LF.
TEST(ControlBindingTest, AnEditOfALineBoxKeepsTheLineBreaksTheStoreHeld) {
  const struct {
    const char* name;
    std::string written;  // by the program
    const char16_t* edited;
    std::string stored;
  } rows[] = {
      {"a character deleted before a lone LF", "/cp\ndst", u"/c\ndst", "/c\ndst"},
      {"a character deleted after a lone CR", "/cp\rdst", u"/cp\rst", "/cp\rst"},
      {"CR LF deleted", "a\r\nb", u"ab", "ab"},
      {"a pasted LF becomes CR LF, the lone LF stays", "a\nb", u"a\nbc\nd", "a\nbc\r\nd"},
      {"a pasted lone CR becomes CR LF", "ab", u"a\rb", "a\r\nb"},
      {"the whole text replaced", "a\nb", u"xyz", "xyz"},
      {"a backslash-u and a lone LF", "a\\u005Cu0041\nb", u"a\\u0041\nbc", "a\\u005Cu0041\nbc"},
      {"an emoji typed after CR LF", "a\r\n", u"a\n😀", "a\r\n\\uD83D\\uDE00"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ControlStore store;
    MainWindow window{store};
    const std::string name = Cp(u"编辑框_复制到目标位置");
    store.SetText(name, row.written);
    auto* line = window.ControlAs<QLineEdit>(u"编辑框_复制到目标位置");
    line->setText(Q(row.edited));
    EXPECT_EQ(store.Text(name), row.stored);
    EXPECT_EQ(line->text(), Q(row.edited));
  }
}

TEST(ControlBindingTest, UserEditsReachTheStore) {
  const UserEditRow rows[] = {
      {"typed prefix",
       [](MainWindow& w) { w.ControlAs<QLineEdit>(u"编辑框_增加前缀内容")->insert(Q(u"前缀")); },
       [](const ControlStore& s) { return s.Text(Cp(u"编辑框_增加前缀内容")) == Cp(u"前缀"); }},
      {"a path typed into a copy box keeps every character",
       [](MainWindow& w) { w.ControlAs<QLineEdit>(u"编辑框_复制到目标位置")->insert(Q(u"/😀 夹")); },
       [](const ControlStore& s) {
         return s.Text(Cp(u"编辑框_复制到目标位置")) == "/\\uD83D\\uDE00 " + Cp(u"夹");
       }},
      {"multi-line text comes back with CR LF",
       [](MainWindow& w) {
         w.ControlAs<QPlainTextEdit>(u"编辑框_百度cookies")->setPlainText(Q(u"BDUSS=1;\nSTOKEN=2"));
       },
       [](const ControlStore& s) {
         return s.Text(Cp(u"编辑框_百度cookies")) == "BDUSS=1;\r\nSTOKEN=2";
       }},
      {"ticked loop box",
       [](MainWindow& w) { w.ControlAs<QCheckBox>(u"选择框_循环执行改名任务")->click(); },
       [](const ControlStore& s) { return s.Checked(Cp(u"选择框_循环执行改名任务")); }},
      {"untick prefetch",
       [](MainWindow& w) { w.ControlAs<QCheckBox>(u"选择框_启用预读取模式")->click(); },
       [](const ControlStore& s) { return !s.Checked(Cp(u"选择框_启用预读取模式")); }},
      {"another radio: both buttons of the group follow",
       [](MainWindow& w) { w.ControlAs<QRadioButton>(u"单选框_修改模式同步")->click(); },
       [](const ControlStore& s) {
         return s.Checked(Cp(u"单选框_修改模式同步")) && !s.Checked(Cp(u"单选框_修改模式异步"));
       }},
      {"page chosen",
       [](MainWindow& w) { w.ControlAs<QTabWidget>(u"高级选择夹1")->setCurrentIndex(1); },
       [](const ControlStore& s) { return s.Selection(Cp(u"高级选择夹1")) == 1; }},
      {"account row chosen",
       [](MainWindow& w) {
         auto* list = w.ControlAs<QTreeWidget>(u"超级列表框_百度帐号列表");
         new QTreeWidgetItem(list, QStringList{QStringLiteral("1")});
         auto* second = new QTreeWidgetItem(list, QStringList{QStringLiteral("2")});
         list->setCurrentItem(second);
       },
       [](const ControlStore& s) { return s.Selection(Cp(u"超级列表框_百度帐号列表")) == 1; }},
  };
  for (const UserEditRow& row : rows) {
    SCOPED_TRACE(row.name);
    ControlStore store;
    MainWindow window{store};
    row.edit(window);
    EXPECT_TRUE(row.stored(store));
  }
}

TEST(ControlBindingTest, ProgramTicksAndUnticksRadioButtonsOfAnExclusiveGroup) {
  ControlStore store;
  MainWindow window{store};
  auto* byName = window.ControlAs<QRadioButton>(u"单选框_按名称正排");
  auto* byTime = window.ControlAs<QRadioButton>(u"单选框_按时间倒排");

  // Settings files write every radio button; the ticked one may come last.
  store.SetChecked(Cp(u"单选框_按名称正排"), false);
  EXPECT_FALSE(byName->isChecked());
  store.SetChecked(Cp(u"单选框_按时间倒排"), true);
  EXPECT_TRUE(byTime->isChecked());

  store.SetChecked(Cp(u"单选框_按名称正排"), true);
  EXPECT_TRUE(byName->isChecked());
  EXPECT_FALSE(byTime->isChecked());
  EXPECT_FALSE(store.Checked(Cp(u"单选框_按时间倒排")));
}

// A worker's write that lands while the widget still shows an earlier write
// (the widget's change signal of that earlier write is being handled) is the
// value that stays: the widget's echo of the earlier value must not replace it.
struct EchoRaceRow {
  const char* name;
  std::function<QWidget*(QWidget* root)> make;  // the control, named "控件"
  std::function<void(QWidget*, std::function<void()>)> onChange;
  std::function<void(ControlStore&, bool later)> write;
  std::function<bool(const ControlStore&, const QWidget*)> showsLater;
};

TEST(ControlBindingTest, AWorkerWriteDuringTheEchoOfAnEarlierOneStays) {
  const std::string name = Cp(u"控件");
  const EchoRaceRow rows[] = {
      {"multi-line edit", [](QWidget* root) { return new QPlainTextEdit(root); },
       [](QWidget* w, std::function<void()> f) {
         QObject::connect(static_cast<QPlainTextEdit*>(w), &QPlainTextEdit::textChanged, f);
       },
       [&](ControlStore& s, bool later) { s.SetText(name, later ? "done" : "fetching"); },
       [&](const ControlStore& s, const QWidget* w) {
         return s.Text(name) == "done" &&
                static_cast<const QPlainTextEdit*>(w)->toPlainText() == QStringLiteral("done");
       }},
      {"single-line edit", [](QWidget* root) { return new QLineEdit(root); },
       [](QWidget* w, std::function<void()> f) {
         QObject::connect(static_cast<QLineEdit*>(w), &QLineEdit::textChanged, f);
       },
       [&](ControlStore& s, bool later) { s.SetText(name, later ? "done" : "fetching"); },
       [&](const ControlStore& s, const QWidget* w) {
         return s.Text(name) == "done" &&
                static_cast<const QLineEdit*>(w)->text() == QStringLiteral("done");
       }},
      {"check box", [](QWidget* root) { return new QCheckBox(root); },
       [](QWidget* w, std::function<void()> f) {
         QObject::connect(static_cast<QCheckBox*>(w), &QCheckBox::toggled, f);
       },
       [&](ControlStore& s, bool later) { s.SetChecked(name, !later); },
       [&](const ControlStore& s, const QWidget* w) {
         return !s.Checked(name) && !static_cast<const QCheckBox*>(w)->isChecked();
       }},
  };
  for (const EchoRaceRow& row : rows) {
    SCOPED_TRACE(row.name);
    ControlStore store;
    QWidget root;
    QWidget* control = row.make(&root);
    control->setObjectName(Q(u"控件"));
    // Connected before the binding, so it runs before the binding's own
    // handler of the same change: the later write lands in between.
    bool written = false;
    row.onChange(control, [&] {
      if (!written) {
        written = true;
        std::thread worker([&] { row.write(store, true); });
        worker.join();
      }
    });
    ControlBinding binding(&root, store);
    std::thread worker([&] { row.write(store, false); });
    worker.join();
    EXPECT_TRUE(ProcessEventsUntil([&] { return row.showsLater(store, control); }));
    EXPECT_TRUE(written);
  }
}

TEST(ControlBindingTest, AWriteQueuedForAClosedWindowIsDropped) {
  ControlStore store;
  auto window = std::make_unique<MainWindow>(store);
  std::thread worker([&] { store.SetText(Cp(u"编辑框_被复制对象"), "a.txt"); });
  worker.join();
  window.reset();
  QCoreApplication::processEvents();
  store.SetText(Cp(u"编辑框_被复制对象"), "b.txt");  // no listener left to reach a widget
  EXPECT_EQ(store.Text(Cp(u"编辑框_被复制对象")), "b.txt");
}

}  // namespace

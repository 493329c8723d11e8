#include "ui/remote_tree_view.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <mutex>

#include "platform/code_page_codec.h"
#include "platform/freed_memory.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_window_handle.h"
#include "platform/thread_hand_over.h"
#include "ui/own_thread.h"
#include "ui/remote_tree_images.h"
#include "web/folder_tree_model.h"

struct RemoteTreeView::Relay {
  std::mutex mutex;
  RemoteTreeView* view = nullptr;
  std::atomic<bool> pending{false};
};

namespace {

constexpr int kIndexRole = Qt::UserRole;
// Items handled between two looks at the clock, and how long one step of a
// redraw may keep the event loop from the user's input.
constexpr std::size_t kRunLength = 256;
constexpr long long kStepBudgetMs = 40;
// Once this many emptied items are deleted, the freed memory goes back to the
// system.
constexpr std::size_t kReturnMemoryAfter = 4096;

QString ItemText(const std::string& utf16Bytes) {
  return QStringFromU16(LeBytesToUtf16(utf16Bytes));
}

}  // namespace

RemoteTreeView::RemoteTreeView(QTreeWidget* widget, FolderTreeModel& model)
    : QObject(widget), m_widget(widget), m_model(model), m_relay(std::make_shared<Relay>()) {
  m_relay->view = this;
  m_widget->setExpandsOnDoubleClick(false);
  m_widget->viewport()->installEventFilter(this);
  m_widget->setUniformRowHeights(true);
  connect(m_widget, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (!m_applying && column == 0) {
      m_model.SetChecked(IndexOf(item), item->checkState(0) == Qt::Checked);
    }
  });
  connect(m_widget, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    m_mayBeExpanded.insert(IndexOf(item));
    if (!m_applying) {
      m_model.SetExpanded(IndexOf(item), true);
    }
  });
  connect(m_widget, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
    m_mayBeExpanded.erase(IndexOf(item));
    if (!m_applying) {
      m_model.SetExpanded(IndexOf(item), false);
    }
  });
  connect(m_widget, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    if (!m_applying) {
      m_model.SetCurrent(IndexOf(current));
    }
  });
  m_listenerId = m_model.AddChangeListener([relay = m_relay] {
    if (relay->pending.exchange(true)) {
      return;  // a redraw is already on its way; it reads the model when it runs
    }
    std::lock_guard lock(relay->mutex);
    if (RemoteTreeView* view = relay->view) {
      QMetaObject::invokeMethod(view, HandedOverCall([relay] {
                                  relay->pending = false;
                                  if (relay->view != nullptr) {
                                    relay->view->Step();
                                  }
                                }),
                                Qt::QueuedConnection);
    }
  });
  Redraw();
}

RemoteTreeView::~RemoteTreeView() {
  m_model.RemoveChangeListener(m_listenerId);
  {
    std::lock_guard lock(m_relay->mutex);
    m_relay->view = nullptr;
  }
  qDeleteAll(m_discarded);
}

int RemoteTreeView::IndexOf(const QTreeWidgetItem* item) const {
  return item == nullptr ? -1 : item->data(0, kIndexRole).toInt();
}

void RemoteTreeView::Redraw() {
  Apply(-1);
}

void RemoteTreeView::SetStepLength(std::size_t items) {
  m_stepLength = items;
}

bool RemoteTreeView::Busy() const {
  return m_relay->pending || m_stepPosted || m_showing || !m_discarded.empty();
}

void RemoteTreeView::Step() {
  if (Apply(kStepBudgetMs) || m_stepPosted) {
    return;
  }
  m_stepPosted = true;
  QTimer::singleShot(0, this, [this] {
    m_stepPosted = false;
    Step();
  });
}

bool RemoteTreeView::Apply(long long budgetMs) {
  QElapsedTimer clock;
  clock.start();
  m_stepDone = 0;
  const auto inTime = [this, &clock, budgetMs] {
    return budgetMs < 0 ||
           (clock.elapsed() < budgetMs && (m_stepLength == 0 || m_stepDone < m_stepLength));
  };
  m_applying = true;
  // Until a look at the model finds nothing new: changes made while an
  // earlier one was being shown come after it.
  bool upToDate = false;
  while (!upToDate && inTime()) {
    if (!m_showing) {
      upToDate = !TakeChanges();
    }
    while (inTime() && AddNextRun()) {
    }
    if (m_addedDone == m_changes.added.size()) {
      while (inTime() && SetNextStates()) {
      }
      m_showing = m_statesDone < m_changes.states.size();
    }
  }
  if (!m_showing) {
    // The model's current item now: the user may have chosen another while
    // this redraw went on.
    const auto found = m_shown.find(m_model.Current());
    QTreeWidgetItem* current = found == m_shown.end() ? nullptr : found->second;
    if (m_widget->currentItem() != current) {
      m_widget->setCurrentItem(current);
    }
  }
  while (inTime() && DeleteSomeDiscarded()) {
  }
  m_applying = false;
  return upToDate && !m_showing && m_discarded.empty();
}

bool RemoteTreeView::TakeChanges() {
  m_changes = m_model.TakeChanges(m_listenerId);
  m_showing = true;
  m_addedDone = 0;
  m_statesDone = 0;
  if (m_changes.reset || m_changes.generation != m_generation) {
    Discard(nullptr);
    m_shown.clear();
    m_mayBeExpanded.clear();
    m_generation = m_changes.generation;
  }
  for (int folder : m_changes.emptied) {
    const auto found = m_shown.find(folder);
    if (found != m_shown.end()) {
      Discard(found->second);
    }
  }
  // An added item opens once its children are in place.
  for (const auto& [index, item] : m_changes.added) {
    if (item.expanded) {
      m_changes.states.push_back({index, item.checked, true});
    }
  }
  return m_changes.reset || !m_changes.emptied.empty() || !m_changes.added.empty() ||
         !m_changes.states.empty();
}

void RemoteTreeView::Discard(QTreeWidgetItem* item) {
  const QList<QTreeWidgetItem*> taken =
      (item == nullptr ? m_widget->invisibleRootItem() : item)->takeChildren();
  std::vector<QTreeWidgetItem*> below(taken.begin(), taken.end());
  m_discarded.insert(m_discarded.end(), below.begin(), below.end());
  if (item == nullptr) {
    return;  // every shown item goes: the caller forgets them all at once
  }
  while (!below.empty()) {
    QTreeWidgetItem* at = below.back();
    below.pop_back();
    m_shown.erase(IndexOf(at));
    m_mayBeExpanded.erase(IndexOf(at));
    for (int i = 0; i < at->childCount(); ++i) {
      below.push_back(at->child(i));
    }
  }
}

std::size_t RemoteTreeView::RunLength() const {
  return m_stepLength == 0 ? kRunLength : std::min(kRunLength, m_stepLength);
}

bool RemoteTreeView::AddNextRun() {
  const auto& added = m_changes.added;
  if (m_addedDone >= added.size()) {
    return false;
  }
  const int parent = added[m_addedDone].second.parent;
  const auto found = parent < added[m_addedDone].first ? m_shown.find(parent) : m_shown.end();
  QTreeWidgetItem* parentItem =
      found == m_shown.end() ? m_widget->invisibleRootItem() : found->second;
  QList<QTreeWidgetItem*> run;
  std::size_t at = m_addedDone;
  for (; at < added.size() && static_cast<std::size_t>(run.size()) < RunLength() &&
         added[at].second.parent == parent;
       ++at) {
    const auto& [index, item] = added[at];
    // Filled while it is outside the widget: no signal, no repaint.
    auto* shown = new QTreeWidgetItem;
    shown->setData(0, kIndexRole, index);
    shown->setFlags(shown->flags() | Qt::ItemIsUserCheckable);
    shown->setText(0, ItemText(item.textUtf16));
    shown->setIcon(0, RemoteTreeImage(item.image));
    shown->setCheckState(0, item.checked ? Qt::Checked : Qt::Unchecked);
    m_shown[index] = shown;
    run.append(shown);
  }
  parentItem->addChildren(run);
  m_stepDone += static_cast<std::size_t>(run.size());
  m_addedDone = at;
  return true;
}

bool RemoteTreeView::SetNextStates() {
  const auto& states = m_changes.states;
  if (m_statesDone >= states.size()) {
    return false;
  }
  const std::size_t end = std::min(states.size(), m_statesDone + RunLength());
  std::vector<std::pair<QTreeWidgetItem*, bool>> expansions;
  {
    // One repaint for the run instead of a change signal and a repaint per
    // item.
    const QSignalBlocker quiet(m_widget->model());
    for (std::size_t i = m_statesDone; i < end; ++i) {
      const auto found = m_shown.find(states[i].index);
      if (found == m_shown.end()) {
        continue;
      }
      QTreeWidgetItem* item = found->second;
      const Qt::CheckState state = states[i].checked ? Qt::Checked : Qt::Unchecked;
      if (item->checkState(0) != state) {
        item->setCheckState(0, state);
      }
      // Asking the widget for an item's expansion looks the item up among
      // its siblings: only items that are or may be expanded are asked.
      const bool mayBeExpanded = states[i].expanded || m_mayBeExpanded.count(states[i].index) > 0;
      if (mayBeExpanded && item->isExpanded() != states[i].expanded) {
        expansions.emplace_back(item, states[i].expanded);
      }
    }
  }
  m_widget->viewport()->update();
  for (const auto& [item, expanded] : expansions) {
    item->setExpanded(expanded);
  }
  m_stepDone += end - m_statesDone;
  m_statesDone = end;
  return true;
}

bool RemoteTreeView::DeleteSomeDiscarded() {
  if (m_discarded.empty()) {
    return false;
  }
  for (std::size_t n = 0; n < kRunLength && !m_discarded.empty(); ++n) {
    QTreeWidgetItem* item = m_discarded.back();
    m_discarded.pop_back();
    // Its children go one by one too, so that a big folder is no big step.
    const QList<QTreeWidgetItem*> children = item->takeChildren();
    m_discarded.insert(m_discarded.end(), children.begin(), children.end());
    delete item;
    ++m_deletedSinceReturn;
  }
  if (m_discarded.empty()) {
    std::vector<QTreeWidgetItem*>().swap(m_discarded);
    if (m_deletedSinceReturn >= kReturnMemoryAfter) {
      // The emptied items' memory (the model's, freed by the emptying worker,
      // and the widget's) is free now. The allocator would keep it, much of
      // it in the pool of the listing thread that is gone, and the next
      // listing's thread may take another pool: every listing would add to
      // the process's size.
      m_deletedSinceReturn = 0;
      StartOnOwnThread(&ReturnFreedMemory);
    }
  }
  return true;
}

bool RemoteTreeView::eventFilter(QObject* watched, QEvent* event) {
  // The type first: the viewport also reports its own destruction, when the
  // tree widget around it is no longer a scroll area to ask.
  if (event->type() == QEvent::MouseButtonPress && watched == m_widget->viewport()) {
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::RightButton && !IsHeldByModalWindow(m_widget)) {
      // The menu acts on the item under the mouse (none over empty space).
      m_widget->setCurrentItem(m_widget->itemAt(press->position().toPoint()));
    }
  }
  return QObject::eventFilter(watched, event);
}

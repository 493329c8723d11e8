#pragma once
// Shows the folder tree model in the tree widget `树型框1` and reports the
// user's changes back to it. The model is the tree: every change of the model
// (any thread) schedules one redraw on the user-interface thread, which takes
// what changed since the last one from the model (under the model's own lock
// only) and shows it; the user's ticks, expansions, collapses and choice of
// the current item are written into the model.
//
// A redraw costs what changed, not what the tree holds: added items go into
// the widget a run at a time, ticks are set without a repaint each, emptied
// items leave the widget in one step and are deleted later, and the rows have
// one height. Once many emptied items are deleted, the freed memory is handed
// back to the system (on a worker thread), so that listing and emptying a big
// folder again and again does not make the process grow. A redraw that has more to do than fits in
// a short step goes on in the next turn of the event loop, so that the window keeps answering.
//
// The widget does not expand or collapse on a double-click (the double-click
// handler decides), and a right-click makes the item under the mouse current
// before the menu opens.
//
// Create and destroy on the user-interface thread; the view is a child of the
// widget.

#include <QObject>
#include <atomic>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "web/folder_tree_model.h"

class QTreeWidget;
class QTreeWidgetItem;

class RemoteTreeView : public QObject {
  Q_OBJECT
 public:
  RemoteTreeView(QTreeWidget* widget, FolderTreeModel& model);
  ~RemoteTreeView() override;
  RemoteTreeView(const RemoteTreeView&) = delete;
  RemoteTreeView& operator=(const RemoteTreeView&) = delete;

  // Brings the widget to what the model holds now, in one go.
  void Redraw();
  // At most `items` added items or states per step of a redraw (0: as many
  // as fit in the step's time).
  void SetStepLength(std::size_t items);
  // True while the widget does not show the model yet or emptied items wait
  // to be deleted.
  bool Busy() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Relay;  // shared with the model's listener, outlives the view

  int IndexOf(const QTreeWidgetItem* item) const;
  // One step of a redraw; schedules the next when there is more to do.
  void Step();
  // Shows what changed until it is all shown (true) or `budgetMs` (>= 0) ran
  // out.
  bool Apply(long long budgetMs);
  // Takes what changed from the model; false when nothing did.
  bool TakeChanges();
  // Takes the children of `item` (the widget's top level for null) out of the
  // widget, to be deleted later.
  void Discard(QTreeWidgetItem* item);
  std::size_t RunLength() const;
  // Adds the next run of added items with one parent; false when none is left.
  bool AddNextRun();
  // Sets the next states; false when none is left.
  bool SetNextStates();
  // Deletes some discarded items; false when none is left.
  bool DeleteSomeDiscarded();

  QTreeWidget* m_widget;
  FolderTreeModel& m_model;
  std::shared_ptr<Relay> m_relay;
  int m_listenerId = 0;
  int m_generation = -1;
  std::unordered_map<int, QTreeWidgetItem*> m_shown;  // by model index
  std::unordered_set<int> m_mayBeExpanded;            // items the widget may show expanded
  FolderTreeChanges m_changes;                        // being shown
  bool m_showing = false;                             // m_changes is not shown whole
  std::size_t m_addedDone = 0;
  std::size_t m_statesDone = 0;
  std::vector<QTreeWidgetItem*> m_discarded;  // out of the widget, not deleted yet
  std::size_t m_deletedSinceReturn = 0;       // deleted since freed memory went back
  bool m_stepPosted = false;
  std::size_t m_stepLength = 0;  // 0: no limit but the step's time
  std::size_t m_stepDone = 0;    // items handled in the running step
  bool m_applying = false;       // Apply runs: widget signals are its own
};

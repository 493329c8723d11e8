#pragma once
// A caption without background that reports the left mouse button going down.
// The window's links ("说明", "软件网站") and the keyword panel's close marks
// react on the press, not on the release, so a quick click always counts. A
// press while the handler of an earlier one still runs (it may wait for a page
// to open or for a box to be answered) is not reported: a quick second click
// does the same thing only once.

#include <QLabel>

class ClickableLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ClickableLabel(QWidget* parent = nullptr);

 signals:
  void leftButtonDown();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool m_reporting = false;  // a press is being reported
};

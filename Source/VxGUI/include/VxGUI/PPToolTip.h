// The rich-text tooltip of the suite's trees and lists. It asks its owner for the text
// of the point under the cursor (notify mode) after the show delay, draws it on a
// three-colour gradient with a border, and hides after the display time. Picture tags
// <ilst idres=N ...> become images of the owner's resource prefix.
#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>
#include <string>

#include "VxGUI/Color.h"

class QLabel;
class QTimer;

class CPPToolTip : public QWidget {
 public:
  struct Params {
    int showDelayMs = 100;
    int displayMs = 20000;
    COLORREF begin = 0xFFFFFF, middle = 0xFFF7F0, end = 0xD0C0C0;
    COLORREF border = 0xD0C0C0;
    int borderWidth = 1, borderHeight = 1;
  };
  // The owner's text at a point of the owner; empty: no tip. `where` (owner
  // coordinates) is where the tip's top left goes; it starts at the point.
  using TextQuery = std::function<std::string(QPoint at, QPoint* where)>;

  CPPToolTip(QWidget* owner, std::string resourcePrefix, TextQuery query, Params params);
  CPPToolTip(QWidget* owner, std::string resourcePrefix, TextQuery query)
      : CPPToolTip(owner, std::move(resourcePrefix), std::move(query), Params{}) {}
  ~CPPToolTip() override;

  const Params& Parameters() const { return m_params; }
  // The cursor moved to a point of the owner: the show delay starts again.
  void OnHover(QPoint at);
  // The show delay ran out: asks the owner and shows the text, or hides.
  void OnShowTimer();
  // The display time ran out, or the cursor left.
  void Pop();
  // The rich text shown (picture tags resolved); empty while hidden.
  QString Html() const;
  QTimer* ShowTimer() const { return m_showTimer; }
  QTimer* HideTimer() const { return m_hideTimer; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* m_owner;
  std::string m_prefix;
  TextQuery m_query;
  Params m_params;
  QLabel* m_label;
  QTimer* m_showTimer;
  QTimer* m_hideTimer;
  QPoint m_at;
};

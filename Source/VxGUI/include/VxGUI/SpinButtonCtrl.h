// The up/down control beside a number field. Its arrows (and the arrow keys in the
// field) step the buddy's value within the control's range, wrapping when asked to;
// what the operator types is never clamped, because a dialog may accept values beyond
// the arrows' range.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace vxgui {

class CSpinButtonCtrl : public QWidget {
 public:
  explicit CSpinButtonCtrl(QWidget* parent = nullptr);

  void SetBuddy(QLineEdit* buddy);
  QLineEdit* GetBuddy() const { return m_buddy; }
  // Default 0 to 100. The buddy's text is left as it is.
  void SetRange(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  void SetWrap(bool wrap) { m_wrap = wrap; }
  bool Wrap() const { return m_wrap; }
  // Clamped into the range, shown in the buddy; returns the previous position.
  int SetPos(int pos);
  // The buddy's whole number, else the last position the control set.
  int GetPos() const;
  // One arrow press: +1 up, -1 down. A value outside the range steps from the nearer
  // end; past an end it stops there, or wraps to the other end.
  void Step(int delta);

  QToolButton* UpButton() const { return m_up; }
  QToolButton* DownButton() const { return m_down; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* m_buddy = nullptr;
  QToolButton* m_up = nullptr;
  QToolButton* m_down = nullptr;
  int m_lower = 0, m_upper = 100, m_pos = 0;
  bool m_wrap = false;
};

}  // namespace vxgui

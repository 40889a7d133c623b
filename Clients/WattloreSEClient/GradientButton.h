// The client's push button: a rounded black outline, a vertical 64-step gradient that
// turns bluer when the button is active, and a warm or cool frame while it is hovered
// or has the focus.
#pragma once

#include <QColor>
#include <QPushButton>

class CGradientButton : public QPushButton {
 public:
  explicit CGradientButton(const QString& text, QWidget* parent = nullptr);
  bool IsHovered() const { return m_bHover; }
  // Brush i (0 to 63) of the gradient.
  static QColor GradientColor(int i, bool hovered, bool active);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool m_bHover = false;
};

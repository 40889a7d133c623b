#include "ControlKit/ColorButton.h"

#include <QColorDialog>

namespace {
CVxColorButton::ChooseHook gChooseHook;
}

CVxColorButton::CVxColorButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  connect(this, &QPushButton::clicked, this, &CVxColorButton::Choose);
}

void CVxColorButton::Choose() {
  std::optional<COLORREF> color;
  if (gChooseHook) {
    color = gChooseHook();
  } else {
    QColorDialog dlg(Qt::black, this);
    if (dlg.exec() == QDialog::Accepted) color = vxgui::RefFromColor(dlg.selectedColor());
  }
  if (color) emit chosen(*color);
}

void CVxColorButton::SetChooseHook(ChooseHook hook) { gChooseHook = std::move(hook); }

QString ColorText(COLORREF color, const char* separator) {
  const QString sep = QString::fromLatin1(separator);
  return "RGB(" + QString::number(GetRValue(color)) + sep + QString::number(GetGValue(color)) + sep +
         QString::number(GetBValue(color)) + ")";
}

#include "VxTranslate/TranslateWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTextEdit>

namespace {

QString Translate(const QString& text) {
  QByteArray utf8 = text.toUtf8();
  const char* out = GetTranslateText(utf8.constData());
  return out == utf8.constData() ? text : QString::fromUtf8(out);
}

// The text a widget shows as its own: a label's or button's text, a group's title,
// else the window title.
void TranslateOwnText(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) {
    if (!label->text().isEmpty()) label->setText(Translate(label->text()));
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    if (!button->text().isEmpty()) button->setText(Translate(button->text()));
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    if (!group->title().isEmpty()) group->setTitle(Translate(group->title()));
  } else if (!w->windowTitle().isEmpty()) {
    w->setWindowTitle(Translate(w->windowTitle()));
  }
}

void TranslateDescendant(QWidget* w) {
  // User input, and tab bars whose texts the code sets itself.
  if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
      qobject_cast<QTabBar*>(w))
    return;
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // Item texts change in place, so data, icons and the selection stay; the owner
    // hears of no selection change.
    QSignalBlocker quiet(combo);
    for (int i = 0; i < combo->count(); ++i) {
      QString text = combo->itemText(i);
      if (!text.isEmpty()) combo->setItemText(i, Translate(text));
    }
    return;
  }
  TranslateOwnText(w);
}

// Windows of their own (dialogs, pop-ups) are not part of this window: each translates
// itself when it opens.
void TranslateChildren(QWidget* parent) {
  const QObjectList children = parent->children();
  for (QObject* o : children) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow()) continue;
    TranslateDescendant(w);
    TranslateChildren(w);
  }
}

void TranslateActions(const QList<QAction*>& actions) {
  for (QAction* a : actions) {
    if (a->isSeparator() || a->text().isEmpty()) continue;
    if (QMenu* sub = a->menu()) TranslateActions(sub->actions());
    a->setText(Translate(a->text()));
  }
}

}  // namespace

int TranslateWindow(QWidget* window) {
  if (!window) return 0;
  TranslateOwnText(window);
  TranslateChildren(window);
  return 1;
}

int TranslateMenu(QMenu* menu) {
  if (!menu) return 0;
  TranslateActions(menu->actions());
  return 1;
}

int TranslateMenu(QMenuBar* menuBar) {
  if (!menuBar) return 0;
  TranslateActions(menuBar->actions());
  return 1;
}

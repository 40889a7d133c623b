// Property pages of the display controls and the modal frame that shows them (the
// Properties verb): a caption, one tab per page, OK, Cancel and Apply.
#pragma once

#include <QDialog>
#include <QFont>
#include <functional>
#include <vector>

class QTabWidget;
class QPushButton;

// A page laid out from its template: size and child places in dialog units of the
// template's font.
class CVxPropertyPage : public QWidget {
  Q_OBJECT

 public:
  // `caption` is the tab's text; `cx` x `cy` the template's size; the font as the
  // template names it (family, points).
  CVxPropertyPage(const QString& caption, int cx, int cy, const char* fontFamily = "MS Sans Serif",
                  int fontPoints = 8, QWidget* parent = nullptr);

  QString Caption() const { return m_caption; }
  // A static text at (x, y) of size cx x cy, dialog units.
  QWidget* AddStatic(int id, const QString& text, int x, int y, int cx, int cy);

  // Apply is offered while some page is modified.
  void SetModifiedFlag(bool modified = true);
  bool IsModified() const { return m_bModified; }
  // Writes the page's fields to its control; false keeps the frame open.
  virtual bool Apply() { return true; }

 signals:
  void modifiedChanged();

 private:
  QString m_caption;
  QFont m_font;
  bool m_bModified = false;
};

class CVxPropertyFrame : public QDialog {
  Q_OBJECT

 public:
  // Takes the pages; the caption is "<objectName> Properties".
  CVxPropertyFrame(const QString& objectName, std::vector<CVxPropertyPage*> pages, QWidget* parent = nullptr);

  QTabWidget* Tabs() const { return m_tabs; }
  QPushButton* ApplyButton() const { return m_apply; }
  // Applies every modified page; false when one refused (it stays modified).
  bool ApplyAll();

  // Modal; a test sets a hook that answers instead of the user.
  int Run();
  using RunHook = std::function<int(CVxPropertyFrame&)>;
  static void SetRunHook(RunHook hook);
  // A frame for one control with its own caption, over the control's window at
  // (10, 10) of the control; its answer.
  static int RunOver(QWidget* control, const QString& caption, std::vector<CVxPropertyPage*> pages);

 private:
  void UpdateApply();

  QTabWidget* m_tabs;
  QPushButton* m_apply;
  std::vector<CVxPropertyPage*> m_pages;
};

// The monitor's about box (dialog 137): the version and company lines of
// WattloreSE.ini [EDITION], the support links, the animated logo and the notice.
#pragma once

#include <QDialog>

class QLabel;
class QMovie;

class CAboutDlg : public QDialog {
 public:
  enum : int {
    IDD = 137,
    IDC_GROUP = 1003,
    IDC_THANKS = 1004,
    IDC_HTTP = 1006,
    IDC_EMAIL_LINK = 1007,
    IDC_LOGO = 1009,
    IDC_COPYRIGHT = 1010,
    IDC_VERSION = 1011,
    IDC_EMAIL_TEXT = 1051,
    IDC_PICTURE = 1127,
    IDC_WARNING = 23035,
  };

  explicit CAboutDlg(QWidget* pParent = nullptr);
  // The label of a control id, null for none.
  QLabel* Control(int id) const;

 protected:
  // Enter runs the hidden default button, which does nothing.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLabel* Label(int id, const QRect& dlu);
  QMovie* m_pMovie = nullptr;
};

// The client's about box: the animated logo, the copyright warning and the edition
// lines of WattloreSEClient.ini.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QMovie;
namespace vxgui {
class CLinkLabel;
}

class CClientAboutDlg : public QDialog {
 public:
  // `iniFile` holds [EDITION]; the picture is orvane.gif of the program folder.
  explicit CClientAboutDlg(const std::string& iniFile, QWidget* parent = nullptr);
  QLabel* Control(int id) const;

 private:
  QLabel* Label(int id, const QRect& dlu, const QString& text);
  QMovie* m_pMovie = nullptr;
};

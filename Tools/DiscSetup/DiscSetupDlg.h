// The launcher's one window: a background picture, the text buttons, the install and
// exit buttons, the text area and the product identifier, all named by inf/install.ini.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPoint>
#include <QTextEdit>
#include <optional>
#include <string>

#include "ImageButton.h"

// The read-only rich text area: transparent, never takes the focus or the mouse.
class CTransRichEdit : public QTextEdit {
  Q_OBJECT
 public:
  explicit CTransRichEdit(QWidget* parent);
};

// About box (template 100).
class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent);
};

class CDiscSetupDlg : public QDialog {
  Q_OBJECT
 public:
  enum : UINT {
    IDC_INTRODUCE = 1000, IDC_INSTALL = 1001, IDC_README = 1002, IDC_ABOUT = 1003, IDC_EXIT2 = 1004,
    IDC_EXIT = 1008, IDC_RICHEDIT = 1011, IDC_TEXT = 1012, IDC_PRODUCTID = 1013, IDM_ABOUTBOX = 16
  };

  explicit CDiscSetupDlg(QWidget* parent = nullptr);

  // Runs a command as a press of the control `nID` would.
  void DoCommand(UINT nID);
  void OnSysCommand(UINT nID);
  void ShowFile(const std::string& base);

  // The background's context menu, where the about item lives.
  QMenu* SystemMenu() const { return m_sysMenu; }
  QWidget* Control(UINT nID) const;
  CTransRichEdit* RichEdit() const { return m_richEdit; }
  QLabel* TextStatic() const { return m_text; }
  COLORREF TextColor() const { return m_crTextColor; }
  const std::string& InstallCommand() const { return m_strInstall; }

  void reject() override;  // Esc and close requests do nothing

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void ReadSettings();
  void ShowPlainText(const QByteArray& bytes);
  CImageButton* MakeButton(UINT nID, const QRect& r, UINT hover, UINT normal);

  std::string m_folder;  // program folder with its trailing '/'
  std::string m_strBackground;
  std::string m_strIntroduce, m_strReadme, m_strAbout;
  std::string m_strInstall;
  COLORREF m_crTextColor = 0;
  QString m_strProductID;

  QLabel* m_text = nullptr;
  QLabel* m_productId = nullptr;
  CTransRichEdit* m_richEdit = nullptr;
  QMenu* m_sysMenu = nullptr;
  std::optional<QPoint> m_dragOffset;  // set while the window is moved by hand
};

#include "ClientAboutDlg.h"

#include "ClientMainDlg.h"

#include <QLabel>
#include <QMovie>
#include <QPushButton>

#include "VxGUI/DialogUnits.h"
#include "VxGUI/Edition.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxTranslate/TranslateWindow.h"
#include "VxTranslate/VxTranslate.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

QLabel* CClientAboutDlg::Label(int id, const QRect& r, const QString& text) {
  vxgui::CDialogUnits du(font());
  QLabel* l = id == 1034 || id == 1035 ? new vxgui::CLinkLabel(this) : new QLabel(this);
  l->setObjectName(QString::number(id));
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  l->setGeometry(du.Rect(r.x(), r.y(), r.width(), r.height()));
  l->setAttribute(Qt::WA_TranslucentBackground);
  return l;
}

CClientAboutDlg::CClientAboutDlg(const std::string& iniFile, QWidget* parent) : QDialog(parent) {
  setObjectName("100");
  setWindowTitle("About WattloreSEClient");
  ApplyClientBackground(this);
  vxgui::CDialogUnits du(font());
  resize(du.X(250), du.Y(150));

  // The picture, or no picture control at all when the file cannot be loaded.
  QLabel* picture = Label(1031, QRect(7, 7, 60, 60), {});
  m_pMovie = new QMovie(Q(vxp::ResolveInProgramFolder("orvane.gif")), QByteArray(), this);
  if (m_pMovie->isValid()) {
    picture->setMovie(m_pMovie);
    picture->setScaledContents(true);
    m_pMovie->start();
  } else {
    picture->hide();
  }

  QLabel* warning = Label(1032, QRect(7, 95, 236, 34), QString::fromUtf8(GetTranslateText(vxgui::kCopyrightWarning)));
  warning->setWordWrap(true);

  const vxgui::EditionInfo e = vxgui::ReadEdition(iniFile);
  Label(1046, QRect(75, 10, 168, 9), Q(e.version));
  QLabel* logo = Label(1047, QRect(75, 22, 168, 9), Q(e.companyLogo));
  logo->setVisible(!e.companyLogo.empty());

  auto* mailLink = static_cast<vxgui::CLinkLabel*>(Label(1035, QRect(75, 46, 168, 9), {}));
  QLabel* mailText = Label(1049, QRect(75, 46, 168, 9), Q(e.companyEmail));
  if (e.companyEmail.empty()) {
    mailLink->hide();
    mailText->hide();
  } else if (e.companyEmailUrl != 0) {
    mailLink->SetLink(e.companyEmail, e.companyEmail);
    mailText->hide();
  } else {
    mailLink->SetLink(e.companyEmail, {});
    mailLink->hide();
  }

  auto* web = static_cast<vxgui::CLinkLabel*>(Label(1034, QRect(75, 58, 168, 9), {}));
  if (e.companyHttp.empty())
    web->hide();
  else
    web->SetLink(e.companyHttp, e.companyHttp);

  QLabel* copyright = Label(1050, QRect(75, 70, 168, 18), Q(e.copyright));
  copyright->setWordWrap(true);
  copyright->setVisible(!e.copyright.empty());

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("1");
  ok->setGeometry(du.Rect(193, 131, 50, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  TranslateWindow(this);
}

QLabel* CClientAboutDlg::Control(int id) const { return findChild<QLabel*>(QString::number(id)); }

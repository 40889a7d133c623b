#include "AboutDlg.h"

#include <QGroupBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QUrl>

#include "VxGUI/DialogUnits.h"
#include "VxGUI/Edition.h"
#include "VxGUI/Prompt.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxTranslate/VxTranslate.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Tr(const char* text) { return QString::fromUtf8(GetTranslateText(text)); }
}  // namespace

QLabel* CAboutDlg::Label(int id, const QRect& r) {
  vxgui::CDialogUnits du(font());
  QLabel* l = id == IDC_EMAIL_LINK || id == IDC_HTTP ? new vxgui::CLinkLabel(this) : new QLabel(this);
  l->setObjectName(QString::number(id));
  l->setTextFormat(Qt::PlainText);
  l->setGeometry(du.Rect(r.x(), r.y(), r.width(), r.height()));
  return l;
}

CAboutDlg::CAboutDlg(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QString::number(IDD));
  vxgui::CDialogUnits du(font());
  resize(du.X(240), du.Y(158));

  // The logo, hidden when the file cannot be read.
  QLabel* picture = Label(IDC_PICTURE, QRect(7, 7, 60, 60));
  const QString gif = Q(vxp::ProgramFolder() + "orvane.gif");
  m_pMovie = new QMovie(gif, QByteArray(), this);
  // A file with a picture's header but no picture is no picture either.
  if (m_pMovie->isValid() && !QImageReader(gif).read().isNull()) {
    picture->setMovie(m_pMovie);
    picture->setScaledContents(true);
    m_pMovie->start();
  } else {
    picture->hide();
  }

  setWindowTitle(Tr("About WattloreSE").replace("WattloreSE", Tr("WattloreSE")));

  auto* group = new QGroupBox(Tr("Warning:"), this);
  group->setObjectName(QString::number(IDC_GROUP));
  group->setGeometry(du.Rect(7, 78, 226, 50));
  QLabel* warning = Label(IDC_WARNING, QRect(13, 89, 214, 36));
  warning->setText(Tr(vxgui::kCopyrightWarning));
  warning->setWordWrap(true);
  Label(IDC_THANKS, QRect(7, 139, 120, 9))->setText(Tr("Thank you!"));

  const vxgui::EditionInfo e = vxgui::ReadEdition(vxp::ProgramFolder() + "WattloreSE.ini");
  Label(IDC_VERSION, QRect(75, 10, 158, 9))->setText(Q(e.version));
  QLabel* logo = Label(IDC_LOGO, QRect(75, 22, 158, 9));
  logo->setText(Q(e.companyLogo));
  logo->setVisible(!e.companyLogo.empty());

  auto* mailLink = static_cast<vxgui::CLinkLabel*>(Label(IDC_EMAIL_LINK, QRect(75, 34, 158, 9)));
  QLabel* mailText = Label(IDC_EMAIL_TEXT, QRect(75, 34, 158, 9));
  mailText->setText(Q(e.companyEmail));
  if (e.companyEmail.empty()) {
    mailLink->hide();
    mailText->hide();
  } else if (e.companyEmailUrl != 0) {
    // The text is an address: it opens only as a mail link.
    std::string target = e.companyEmail.rfind("mailto:", 0) == 0 ? e.companyEmail : "mailto:" + e.companyEmail;
    mailLink->SetLink(e.companyEmail, target);
    mailText->hide();
  } else {
    mailLink->SetLink(e.companyEmail, {});
    mailLink->hide();
  }

  auto* web = static_cast<vxgui::CLinkLabel*>(Label(IDC_HTTP, QRect(75, 46, 158, 9)));
  if (e.companyHttp.empty())
    web->hide();
  else
    web->SetLink(e.companyHttp, QUrl::fromUserInput(Q(e.companyHttp)).toString().toStdString());

  QLabel* copyright = Label(IDC_COPYRIGHT, QRect(75, 58, 158, 18));
  copyright->setText(Q(e.copyright));
  copyright->setWordWrap(true);
  copyright->setVisible(!e.copyright.empty());

  auto* ok = new QPushButton(Tr("OK"), this);
  ok->setObjectName(QString::number(IDCANCEL));
  ok->setGeometry(du.Rect(183, 136, 50, 14));
  ok->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, &QDialog::reject);
  // The template's default button: hidden, and its handler does nothing.
  auto* hidden = new QPushButton(this);
  hidden->setObjectName(QString::number(IDOK));
  hidden->setDefault(true);
  hidden->hide();
}

QLabel* CAboutDlg::Control(int id) const { return findChild<QLabel*>(QString::number(id)); }

void CAboutDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

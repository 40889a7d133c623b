#include "DiscSetupDlg.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "DiscSupport.h"
#include "RtfReader.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"

namespace {
constexpr int kPlainTextBytes = 10240;
const char* const kAboutItem = "关于 DiscSetup(&A)...";
const char* const kInstallError = "Execute Files of install error!";

QIcon ProgramIcon() { return QIcon(QStringLiteral(":/DiscSetup/128")); }
}  // namespace

CTransRichEdit::CTransRichEdit(QWidget* parent) : QTextEdit(parent) {
  setObjectName(QString::number(CDiscSetupDlg::IDC_RICHEDIT));
  setReadOnly(true);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTextInteractionFlags(Qt::NoTextInteraction);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::transparent);
  setPalette(pal);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("100");
  setWindowTitle(QString::fromUtf8("关于 DiscSetup"));
  setWindowIcon(ProgramIcon());
  auto* icon = new QLabel(this);
  icon->setPixmap(ProgramIcon().pixmap(32, 32));
  auto* line = new QLabel(QString::fromUtf8("DiscSetup 1.0 版"), this);
  line->setTextFormat(Qt::PlainText);
  auto* ok = new QPushButton(QString::fromUtf8("确定"), this);
  ok->setObjectName("1");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addWidget(icon);
  row->addSpacing(12);
  row->addWidget(line, 1);
  row->addWidget(ok);
  setLayout(row);
}

CDiscSetupDlg::CDiscSetupDlg(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName("102");
  setWindowTitle("DiscSetup");
  setWindowIcon(ProgramIcon());
  setFont(QFont("Arial", 10));
  m_folder = vxp::ProgramFolder();

  m_sysMenu = new QMenu(this);
  m_sysMenu->addSeparator();
  QAction* about = m_sysMenu->addAction(QString::fromUtf8(kAboutItem));
  about->setData(IDM_ABOUTBOX);
  connect(about, &QAction::triggered, this, [this] { OnSysCommand(IDM_ABOUTBOX); });

  setFixedSize(500, 376);
  m_strBackground = m_folder + "inf/background.bmp";

  for (int id : {1, 2}) {  // the template's OK and Cancel, hidden
    auto* b = new QPushButton(this);
    b->setObjectName(QString::number(id));
    b->setAutoDefault(false);
    b->hide();
  }
  m_text = new QLabel(this);
  m_text->setObjectName(QString::number(IDC_TEXT));
  m_text->setGeometry(120, 60, 360, 250);
  m_text->setTextFormat(Qt::PlainText);
  m_text->setWordWrap(true);
  m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_productId = new QLabel(this);
  m_productId->setObjectName(QString::number(IDC_PRODUCTID));
  m_productId->setGeometry(10, 355, 450, 20);
  m_productId->setTextFormat(Qt::PlainText);

  MakeButton(IDC_INTRODUCE, QRect(15, 80, 100, 32), 140, 130);
  MakeButton(IDC_README, QRect(15, 140, 100, 32), 143, 129);
  MakeButton(IDC_INSTALL, QRect(15, 200, 100, 32), 139, 133);
  MakeButton(IDC_ABOUT, QRect(15, 260, 100, 32), 138, 131);
  MakeButton(IDC_EXIT, QRect(380, 321, 95, 42), 132, 0);
  MakeButton(IDC_EXIT2, QRect(0, 0, 0, 0), 0, 0)->hide();

  ReadSettings();

  // Rich text is the main path; the static takes over only for plain-text files.
  m_richEdit = new CTransRichEdit(this);
  m_richEdit->setGeometry(m_text->geometry());
  m_richEdit->setFont(font());
  m_text->hide();
  m_text->setEnabled(false);
  ShowFile(m_strIntroduce);
}

CImageButton* CDiscSetupDlg::MakeButton(UINT nID, const QRect& r, UINT hover, UINT normal) {
  auto* b = new CImageButton(this);
  b->setObjectName(QString::number(nID));
  b->setGeometry(r);
  if (hover != 0) b->SetBitmaps(hover, 0xFFFFFF, normal, 0x000000);
  connect(b, &QAbstractButton::clicked, this, [this, nID] { DoCommand(nID); });
  return b;
}

QWidget* CDiscSetupDlg::Control(UINT nID) const {
  return findChild<QWidget*>(QString::number(nID), Qt::FindDirectChildrenOnly);
}

void CDiscSetupDlg::ReadSettings() {
  const std::string ini = discsetup::FindFileNoCase(m_folder, "inf/install.ini");
  // Values are kept to 259 characters, the size of the reader's buffer.
  auto read = [&ini](const char* section, const char* key, const char* def) {
    QString v = QString::fromStdString(vxp::ini::ReadString(ini, section, key, def)).left(259);
    if (!v.isEmpty() && v.back().isHighSurrogate()) v.chop(1);
    return v.toStdString();
  };
  m_crTextColor = static_cast<COLORREF>(vxp::ini::ReadInt(ini, "SYSTEM", "crTextColor", 0));
  m_strProductID = QString::fromStdString(read("PRODUCT", "ProductID", ""));
  m_strIntroduce = m_folder + "inf/" + read("SYSTEM", "introduce", "unknown");
  m_strReadme = m_folder + "inf/" + read("SYSTEM", "readme", "unknown");
  m_strAbout = m_folder + "inf/" + read("SYSTEM", "about", "unknown");
  m_strInstall = read("SYSTEM", "installfile", "");
  m_productId->setText(m_strProductID);
  QPalette pal = m_text->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setColor(group, QPalette::WindowText, discsetup::ColorFromRef(m_crTextColor));
  m_text->setPalette(pal);
}

void CDiscSetupDlg::DoCommand(UINT nID) {
  switch (nID) {
    case IDC_INTRODUCE: ShowFile(m_strIntroduce); break;
    case IDC_README: ShowFile(m_strReadme); break;
    case IDC_ABOUT: ShowFile(m_strAbout); break;
    case IDC_INSTALL: {
      // The folder is a path that may hold spaces; only installfile is a command line.
      const QString folder = QString::fromStdString(m_folder);
      QStringList args = QProcess::splitCommand(QString::fromStdString(m_strInstall));
      QString program = folder + (args.isEmpty() ? QString() : args.takeFirst());
      if (!QProcess::startDetached(program, args))
        discsetup::MessageBox(this, QString::fromUtf8(kInstallError), folder + QString::fromStdString(m_strInstall));
      break;
    }
    case IDC_EXIT:
    case IDC_EXIT2:
      QDialog::reject();
      break;
    default:
      break;
  }
}

void CDiscSetupDlg::OnSysCommand(UINT nID) {
  if (nID >= 16 && nID <= 31) {
    CAboutDlg about(this);
    about.exec();
  }
}

void CDiscSetupDlg::ShowFile(const std::string& base) {
  const std::string rtfName = base + ".RTF";
  const std::string rtfPath = discsetup::FindFileNoCase("", rtfName);
  QFile rtf(QString::fromStdString(rtfPath));
  if (rtf.open(QIODevice::ReadOnly)) {
    QByteArray data = rtf.read(CRtfReader::kMaxBytes);
    m_text->hide();
    m_text->setEnabled(false);
    m_richEdit->hide();
    CRtfReader::Read(data, m_richEdit->document());
    m_richEdit->show();
    return;
  }
  QFile txt(QString::fromStdString(discsetup::FindFileNoCase("", base + ".TXT")));
  if (!txt.open(QIODevice::ReadOnly)) {
    discsetup::MessageBox(this, "Open File failed\n", QString::fromStdString(rtfName));
    return;
  }
  ShowPlainText(txt.read(kPlainTextBytes));
}

void CDiscSetupDlg::ShowPlainText(const QByteArray& bytes) {
  m_richEdit->hide();
  m_text->setEnabled(true);
  m_text->setText(discsetup::DecodeText(bytes));
  m_text->show();
  m_text->update();
}

void CDiscSetupDlg::reject() {}

void CDiscSetupDlg::paintEvent(QPaintEvent*) {
  // Read at every paint, as the disc may be changed under the running launcher.
  QPixmap background(QString::fromStdString(discsetup::FindFileNoCase("", m_strBackground)));
  if (background.isNull()) return;
  QPainter p(this);
  p.drawPixmap(0, 0, background);
}

void CDiscSetupDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QDialog::mousePressEvent(e);
    return;
  }
  QWindow* w = windowHandle();
  if (w && w->startSystemMove()) return;
  m_dragOffset = e->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CDiscSetupDlg::mouseMoveEvent(QMouseEvent* e) {
  if (m_dragOffset && (e->buttons() & Qt::LeftButton)) move(e->globalPosition().toPoint() - *m_dragOffset);
  QDialog::mouseMoveEvent(e);
}

void CDiscSetupDlg::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) m_dragOffset.reset();
  QDialog::mouseReleaseEvent(e);
}

void CDiscSetupDlg::contextMenuEvent(QContextMenuEvent* e) { m_sysMenu->exec(e->globalPos()); }

#include "UpdateProgressDlg.h"

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QVBoxLayout>

CUpdateProgressDlg::CUpdateProgressDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint), m_progress(new QProgressBar(this)), m_text(new QLabel(this)) {
  setObjectName(QString::number(IDD));
  m_progress->setObjectName(QString::number(IDC_PROGRESS));
  m_progress->setRange(0, 100);
  m_progress->setValue(0);
  m_text->setObjectName(QString::number(IDC_TEXT));
  m_text->setText("Downing file");
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(225, 227, 241));
  p.setColor(QPalette::WindowText, Qt::black);
  setPalette(p);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_progress);
  layout->addWidget(m_text);
  resize(281, 64);  // 187 x 39 dialog units
}

// Queued: the scanner must never wait for this thread (it may be the one stopping it).
void CUpdateProgressDlg::ShowProgress() {
  QMetaObject::invokeMethod(this, [this] { show(); }, Qt::QueuedConnection);
}

void CUpdateProgressDlg::Progress(const std::string& name, int position) {
  QString text = QString::fromStdString(name);
  QMetaObject::invokeMethod(this, [this, text, position] { OnProgress(text, position); }, Qt::QueuedConnection);
}

void CUpdateProgressDlg::HideProgress() {
  QMetaObject::invokeMethod(this, [this] { hide(); }, Qt::QueuedConnection);
}

void CUpdateProgressDlg::OnProgress(const QString& name, int position) {
  if (!(windowFlags() & Qt::WindowStaysOnTopHint)) {
    bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (visible) show();  // changing the flags hides a window
  }
  m_text->setText(name);
  m_progress->setValue(position);
}

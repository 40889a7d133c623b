#include "ControlKit/PropertyFrame.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "VxGUI/DialogUnits.h"
#include "VxGUI/ResolveFont.h"

namespace {
CVxPropertyFrame::RunHook gRunHook;
}

CVxPropertyPage::CVxPropertyPage(const QString& caption, int cx, int cy, const char* fontFamily, int fontPoints,
                                 QWidget* parent)
    : QWidget(parent), m_caption(caption) {
  // Template points at the screen's 96 dpi, as a character height in pixels.
  m_font = vxgui::ResolveFont(fontFamily, -(fontPoints * 96 + 36) / 72, 400);
  setFont(m_font);
  vxgui::CDialogUnits du(m_font);
  setFixedSize(du.X(cx), du.Y(cy));
}

QWidget* CVxPropertyPage::AddStatic(int id, const QString& text, int x, int y, int cx, int cy) {
  vxgui::CDialogUnits du(m_font);
  auto* label = new QLabel(text, this);
  label->setObjectName(QString::number(id));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(du.Rect(x, y, cx, cy));
  return label;
}

void CVxPropertyPage::SetModifiedFlag(bool modified) {
  if (m_bModified == modified) return;
  m_bModified = modified;
  emit modifiedChanged();
}

CVxPropertyFrame::CVxPropertyFrame(const QString& objectName, std::vector<CVxPropertyPage*> pages, QWidget* parent)
    : QDialog(parent), m_pages(std::move(pages)) {
  setWindowTitle(tr("%1 Properties").arg(objectName));
  auto* layout = new QVBoxLayout(this);
  m_tabs = new QTabWidget(this);
  for (CVxPropertyPage* page : m_pages) {
    m_tabs->addTab(page, page->Caption());
    connect(page, &CVxPropertyPage::modifiedChanged, this, &CVxPropertyFrame::UpdateApply);
  }
  layout->addWidget(m_tabs);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
  m_apply = buttons->button(QDialogButtonBox::Apply);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (ApplyAll()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_apply, &QPushButton::clicked, this, [this] { ApplyAll(); });
  layout->setSizeConstraint(QLayout::SetFixedSize);
  UpdateApply();
}

bool CVxPropertyFrame::ApplyAll() {
  bool ok = true;
  for (CVxPropertyPage* page : m_pages) {
    if (!page->IsModified()) continue;
    if (page->Apply()) page->SetModifiedFlag(false);
    else ok = false;
  }
  return ok;
}

void CVxPropertyFrame::UpdateApply() {
  bool any = false;
  for (CVxPropertyPage* page : m_pages) any = any || page->IsModified();
  m_apply->setEnabled(any);
}

int CVxPropertyFrame::Run() { return gRunHook ? gRunHook(*this) : exec(); }

void CVxPropertyFrame::SetRunHook(RunHook hook) { gRunHook = std::move(hook); }

int CVxPropertyFrame::RunOver(QWidget* control, const QString& caption, std::vector<CVxPropertyPage*> pages) {
  CVxPropertyFrame frame(QString(), std::move(pages), control->window());
  frame.setWindowTitle(caption);
  frame.move(control->mapToGlobal(QPoint(10, 10)));
  return frame.Run();
}

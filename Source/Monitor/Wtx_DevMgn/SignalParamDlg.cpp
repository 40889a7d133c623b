#include "SignalParamDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "DevMgnKit.h"
#include "VxGUI/Prompt.h"
#include "VxTranslate/TranslateWindow.h"

using namespace wtxdevmgn;

namespace {

// Slot i of the dialog: its check box id, name edit id, s_type and s_way.
struct Slot {
  int check, name, type, way;
  const char* caption;
};
constexpr Slot kSlots[] = {
    {13030, 13032, 2, 1, "Cortrol signal 1"}, {13031, 13033, 2, 2, "Cortrol signal 2"},
    {13034, 13038, 0, 1, "Warn signal 1"},    {13035, 13039, 0, 2, "Warn signal 2"},
    {13036, 13040, 0, 3, "Warn signal 3"},    {13037, 13041, 0, 4, "Warn signal 4"},
};

}  // namespace

CSignalParamDlg::CSignalParamDlg(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QString::number(IDD));
  CPlacer t(this);
  setFixedSize(t.Units().X(222), t.Units().Y(166));
  t.Place(new QGroupBox(QString::fromUtf8("控制输出"), this), 0, 7, 4, 208, 46)->lower();
  t.Place(new QGroupBox(QString::fromUtf8("告警输入"), this), 0, 7, 54, 208, 84)->lower();
  static const char* kTexts[] = {"控制信号1", "控制信号2", "告警信号1", "告警信号2", "告警信号3", "告警信号4"};
  for (int i = 0; i < 6; ++i) {
    const int y = i < 2 ? 16 + i * 16 : 66 + (i - 2) * 17;
    m_checks[size_t(i)] = t.Place(new QCheckBox(QString::fromUtf8(kTexts[i]), this), kSlots[i].check, 16, y, 70, 10);
    m_names[size_t(i)] = t.Place(new QLineEdit(this), kSlots[i].name, 92, y - 1, 114, 12);
    connect(m_checks[size_t(i)], &QCheckBox::clicked, this, [this] { OnCheck(); });
  }
  auto* ok = t.Place(new QPushButton(QString::fromUtf8("确定"), this), IDOK, 52, 146, 50, 14);
  auto* cancel = t.Place(new QPushButton(QString::fromUtf8("取消"), this), IDCANCEL, 120, 146, 50, 14);
  ok->setDefault(true);
  cancel->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CSignalParamDlg::showEvent(QShowEvent* event) {
  if (!event->spontaneous() && !m_bInit) OnInitDialog();
  QDialog::showEvent(event);
}

BOOL CSignalParamDlg::OnInitDialog() {
  m_bInit = true;
  TranslateWindow(this);
  for (int i = 0; i < 6; ++i) {
    m_names[size_t(i)]->setText(QTr(kSlots[i].caption));
    m_checks[size_t(i)]->setChecked(false);
  }
  if (m_pSignals)
    for (const tag_signal_define& s : *m_pSignals)
      for (int i = 0; i < 6; ++i)
        if (s.s_type == kSlots[i].type && s.s_way == kSlots[i].way) {
          m_checks[size_t(i)]->setChecked(s.s_use == 1);
          m_names[size_t(i)]->setText(Q(s.s_name));
        }
  OnCheck();
  return TRUE;
}

void CSignalParamDlg::OnCheck() {
  for (int i = 0; i < 6; ++i) m_names[size_t(i)]->setEnabled(m_checks[size_t(i)]->isChecked());
}

void CSignalParamDlg::OnOK() {
  const std::string alarm = Tr(" alarm"), natural = Tr(" natural");
  if (m_pSignals) {
    // Inputs first, then outputs, as the rows are written.
    for (int i : {2, 3, 4, 5, 0, 1}) {
      const Slot& slot = kSlots[i];
      tag_signal_define r;
      r.s_use = m_checks[size_t(i)]->isChecked() ? 1 : 0;
      r.s_way = slot.way;
      r.s_type = slot.type;
      r.s_name = S(m_names[size_t(i)]->text());
      if (slot.type == 0) {
        r.p_id = kFirstInputParam + slot.way - 1;
        r.s_warn = r.s_name + alarm;
        r.s_cancelwarn = r.s_name + natural;
      }
      bool replaced = false;
      for (tag_signal_define& s : *m_pSignals)
        if (s.s_way == r.s_way && s.s_type == r.s_type) {
          s = r;
          replaced = true;
          break;
        }
      if (!replaced) m_pSignals->push_back(r);
    }
  }
  accept();
}

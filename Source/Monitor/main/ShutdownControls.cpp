#include "ShutdownControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "VxGUI/SpinButtonCtrl.h"
#include "VxTranslate/VxTranslate.h"

namespace monitor {
namespace {
QString QTr(const char* text) { return QString::fromStdString(GetTranslateText(text)); }
}  // namespace

void FitTexts(QWidget* dialog) {
  if (QLayout* layout = dialog->layout()) layout->activate();
}

ShutdownControls::ShutdownControls(QWidget* owner) {
  typeBox = Named(IDC_GROUP_TYPE, new QGroupBox(owner));
  type = new QButtonGroup(owner);
  auto* typeRows = new QVBoxLayout(typeBox);
  for (int id : {IDC_RADIO_SHUTDOWN, IDC_RADIO_HIBERNATE}) {
    auto* radio = Named(id, new QRadioButton(typeBox));
    type->addButton(radio, id - IDC_RADIO_SHUTDOWN);
    typeRows->addWidget(radio);
  }
  powerBox = Named(IDC_GROUP_POWER, new QGroupBox(owner));
  auto* grid = new QGridLayout(powerBox);
  for (int i = 0; i < 3; ++i) {
    checks[i] = Named(IDC_CHECK_AC + i, new QCheckBox(powerBox));
    edits[i] = Named(IDC_EDIT_AC + i, new QLineEdit(powerBox));
    edits[i]->setFixedWidth(90);
    spins[i] = Named(IDC_SPIN_AC + i, new vxgui::CSpinButtonCtrl(powerBox));
    spins[i]->SetBuddy(edits[i]);
    auto* field = new QHBoxLayout;
    field->setSpacing(0);
    field->addWidget(edits[i]);
    field->addWidget(spins[i]);
    grid->addWidget(checks[i], i, 0);
    grid->addLayout(field, i, 1);
    grid->addWidget(Named(IDC_SECS1 + i, new QLabel(powerBox)), i, 2);
  }
  grid->setColumnStretch(3, 1);
}

void ShutdownControls::SetTexts(QWidget* owner) {
  typeBox->setTitle(QTr("Choose operating system shutdown type:"));
  type->button(0)->setText(QTr("Shutdown Computer"));
  type->button(1)->setText(QTr("Hibernate(require for Windows 2000 or above)"));
  powerBox->setTitle(QTr("When power fails, begin a shutdown procedure:"));
  checks[0]->setText(QTr("After AC failed for"));
  checks[1]->setText(QTr("After battery voltage low for"));
  checks[2]->setText(QTr("After UPS shutdown imminent for"));
  for (int i = 0; i < 3; ++i) owner->findChild<QLabel*>(QString::number(IDC_SECS1 + i))->setText(QTr("secs."));
}

void ShutdownControls::SetType(int kind) {
  type->setExclusive(false);
  for (QAbstractButton* b : type->buttons()) b->setChecked(type->id(b) == kind);
  type->setExclusive(true);
}

void ShutdownControls::Show(const BOOL (&switches)[3], const int (&delays)[3], int kind) {
  for (int i = 0; i < 3; ++i) {
    checks[i]->setChecked(switches[i] != 0);
    edits[i]->setText(QString::number(delays[i]));
  }
  SetType(kind);
}

void ShutdownControls::EnableDelay(int i, bool enable) {
  bool on = enable && checks[i]->isChecked();
  edits[i]->setEnabled(on);
  spins[i]->setEnabled(on);
}

}  // namespace monitor

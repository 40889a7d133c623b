#include "VxGUI/Prompt.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "VxGUI/MainWindow.h"
#include "VxTranslate/VxTranslate.h"

namespace vxgui {
namespace {

std::unique_ptr<CPrompt>& Installed() {
  static std::unique_ptr<CPrompt> prompt;
  return prompt;
}

std::string& Caption() {
  static std::string caption = "WattloreSE";
  return caption;
}

QWidget* Owner() { return MainWindow(); }

QMessageBox::Icon IconOf(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

int CPrompt::MessageBox(const std::string& text, const char* caption, UINT type) {
  std::string title = caption ? caption : GetTranslateText(Caption().c_str());
  QMessageBox box(IconOf(type), QString::fromStdString(title), QString::fromStdString(text), QMessageBox::NoButton,
                  Owner());
  box.setTextFormat(Qt::PlainText);
  bool second = (type & MB_DEFBUTTON2) != 0;
  switch (type & 0x0F) {
    case MB_OKCANCEL:
      box.addButton(QMessageBox::Ok);
      box.addButton(QMessageBox::Cancel);
      box.setDefaultButton(second ? QMessageBox::Cancel : QMessageBox::Ok);
      break;
    case MB_YESNO:
      box.addButton(QMessageBox::Yes);
      box.addButton(QMessageBox::No);
      box.setDefaultButton(second ? QMessageBox::No : QMessageBox::Yes);
      break;
    default: box.addButton(QMessageBox::Ok); break;
  }
  switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return (type & 0x0F) == MB_OK ? IDOK : IDCANCEL;
  }
}

std::optional<std::string> CPrompt::OpenFileName(const std::string& title, const std::string& folder,
                                                 const std::string& filter) {
  QString f = QFileDialog::getOpenFileName(Owner(), QString::fromStdString(title), QString::fromStdString(folder),
                                           QString::fromStdString(filter));
  if (f.isEmpty()) return std::nullopt;
  return f.toStdString();
}

std::optional<std::string> CPrompt::SaveFileName(const std::string& title, const std::string& fileName,
                                                 const std::string& filter) {
  QString f = QFileDialog::getSaveFileName(Owner(), QString::fromStdString(title), QString::fromStdString(fileName),
                                           QString::fromStdString(filter));
  if (f.isEmpty()) return std::nullopt;
  return f.toStdString();
}

std::unique_ptr<QPrinter> CPrompt::PrintDialog() {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(printer.get(), Owner());
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  return printer;
}

CPrompt& CPrompt::Current() {
  static CPrompt real;
  return Installed() ? *Installed() : real;
}

void CPrompt::Install(std::unique_ptr<CPrompt> prompt) { Installed() = std::move(prompt); }
void CPrompt::SetDefaultCaption(const std::string& caption) { Caption() = caption; }
std::string CPrompt::DefaultCaption() { return Caption(); }

int MessageBox(const std::string& text, const char* caption, UINT type) {
  return CPrompt::Current().MessageBox(text, caption, type);
}

}  // namespace vxgui

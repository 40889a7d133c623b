// The one prompt of a program: message boxes, the open and save file dialogs and the
// print dialog.
// Tests install a prompt that answers by itself, so no modal window ever waits for a
// person.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "VxPlatform/WinTypes.h"

class QPrinter;

// Message box buttons and icons, and the answers, with their Windows values.
enum : UINT {
  MB_OK = 0x00,
  MB_OKCANCEL = 0x01,
  MB_YESNO = 0x04,
  MB_ICONSTOP = 0x10,
  MB_ICONERROR = MB_ICONSTOP,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON2 = 0x100,  // the second button is the default
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

namespace vxgui {

class CPrompt {
 public:
  virtual ~CPrompt() = default;
  // A modal box; its owner is the main window when there is one. A null caption is
  // the program's caption (translated). Returns IDOK, IDCANCEL, IDYES or IDNO.
  virtual int MessageBox(const std::string& text, const char* caption, UINT type);
  // Qt filter text ("Excel (*.csv)"); nothing when the user cancels.
  virtual std::optional<std::string> OpenFileName(const std::string& title, const std::string& folder,
                                                  const std::string& filter);
  virtual std::optional<std::string> SaveFileName(const std::string& title, const std::string& fileName,
                                                  const std::string& filter);
  // The system print dialog without page ranges, selection or printing to a file; the
  // chosen printer, nothing when the user cancels.
  virtual std::unique_ptr<QPrinter> PrintDialog();

  // The prompt in use: the installed one, else the real one.
  static CPrompt& Current();
  // Replaces the prompt; null brings the real one back.
  static void Install(std::unique_ptr<CPrompt> prompt);
  // The untranslated caption of boxes without one ("WattloreSE" unless set).
  static void SetDefaultCaption(const std::string& caption);
  static std::string DefaultCaption();
};

// CPrompt::Current().MessageBox.
int MessageBox(const std::string& text, const char* caption = nullptr, UINT type = MB_OK);

}  // namespace vxgui

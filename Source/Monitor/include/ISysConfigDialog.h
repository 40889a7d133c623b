// The system settings dialog of the settings library as the monitor opens it: made
// without a parent, given the frame's connection, run modally. While it saves it tells
// the main window of changed ports by window message 1912.
#pragma once

class CVxDB;

class ISysConfigDialog {
 public:
  virtual ~ISysConfigDialog() = default;
  // The frame's connection (not owned).
  virtual void SetDB(CVxDB* pDB) = 0;
  // Runs the dialog modally; the result is the dialog's.
  virtual int DoModal() = 0;
};

// The library's factory; null when the library is not there.
extern "C" ISysConfigDialog* CreateSysConfigDlg();

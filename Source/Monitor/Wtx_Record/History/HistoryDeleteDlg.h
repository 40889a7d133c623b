// Deleting a device's history records: of a date range, before a day, or all; the
// battery monitor's per-battery rows go with its history rows.
#pragma once

#include <QDate>
#include <QDialog>
#include <string>

#include "VxPlatform/WinTypes.h"

class CVxDB;
class QDateEdit;
class QRadioButton;

class CHistoryDeleteDlg : public QDialog {
 public:
  enum : int {
    IDD = 143,
    IDC_RADIO_RANGE = 1049,
    IDC_RADIO_BEFORE = 1051,
    IDC_RADIO_ALL = 1054,
    IDC_DATE_FROM = 1037,
    IDC_DATE_TO = 1041,
    IDC_DATE_BEFORE = 1038,
    IDC_STATIC_NOTE = 14004,
    IDC_STATIC_DASH = 14005,
  };
  enum Mode : int { kRange = 0, kBefore = 1, kAll = 2 };

  // `today` gives the default dates (from and before 30 days back, to today).
  explicit CHistoryDeleteDlg(QWidget* pParent = nullptr, QDate today = QDate::currentDate());
  ~CHistoryDeleteDlg() override;

  void SetInfo(CVxDB* pDB, int nDevID, const std::string& strTable, int nDevTypeID);

  BOOL OnInitDialog();
  void OnMode(int mode);
  void OnOK();
  int exec() override;

  // After OK: whether every statement ran.
  bool Succeeded() const { return m_bSucceeded; }
  QDateEdit* FromDate() const { return m_from; }
  QDateEdit* ToDate() const { return m_to; }
  QDateEdit* BeforeDate() const { return m_before; }
  int Mode() const { return m_nMode; }

 private:
  // The statement of the mode for `table` (quoted).
  std::string Statement(const std::string& table) const;
  bool Run(const std::string& sql, const char* what);

  QDateEdit* m_before = nullptr;
  int m_nMode = kRange;
  QDateEdit* m_from = nullptr;
  QDateEdit* m_to = nullptr;
  QRadioButton* m_radios[3] = {};
  CVxDB* m_pDB = nullptr;
  int m_nDevID = 0;
  std::string m_strTable;
  int m_nDevTypeID = 0;
  bool m_bSucceeded = false;
  bool m_bInit = false;
};

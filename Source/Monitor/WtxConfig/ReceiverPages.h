// The four notification channel pages of the configuration dialog: pager, SMS, e-mail
// and voice. Each holds its channel's settings for the dialog and keeps that
// channel's receivers (t_userwarn), changed at once and announced on the dialog's
// engine. The pager and the GSM modem never offer the same serial port.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "VxPlatform/WinTypes.h"
#include "WtxPageKit/SendNotice.h"

class CVxDB;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTreeWidget;

// The serial ports in use by the pager and by the GSM modem (0: none), so that
// neither page offers the other's port; -1 until the dialog has loaded them.
extern int g_nBpComInUse;
extern int g_nGsmComInUse;

// What a receiver page keeps: the list of its channel and its buttons.
class CReceiverPage : public QWidget {
 public:
  struct Layout {
    int nWtId;
    const char* numberLabel;   // key of the dialog's number label
    const char* numberColumn;  // key of the list's number column
    int widths[3];
    int idList, idAdd, idModify, idDelete, idEnable;
  };
  CReceiverPage(const Layout& layout, QWidget* pParent);
  // The pager's and the voice page's one template: the switch, the port row and the
  // receiver group with its list and buttons.
  struct PortPageIds {
    int idPage, idEnable, idPortLabel, idCombo, idGroup;
    const char* enableKey;
  };

  CVxDB* m_pDB = nullptr;                         // the dialog's; not owned
  wtxkit::NoticeEngine* m_pSentMsg = nullptr;     // the dialog's; not owned
  int m_bEnable = 0;

  virtual BOOL OnInitDialog() = 0;
  // Fields to controls (false) or back (true).
  virtual bool UpdateData(bool save = true) = 0;
  // The channel's switch was clicked.
  virtual void OnCheckEnable() = 0;

  void LoadReceivers();
  void OnAdd();
  void OnModify();
  void OnDelete();

  QTreeWidget* List() const { return m_list; }
  int WtId() const { return m_layout.nWtId; }

  // The machine's serial ports as COM numbers (tests give their own list).
  using PortLister = std::function<void(std::vector<UINT>&)>;
  static void SetPortLister(PortLister lister);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void ConnectList();
  void EnableList(bool enable);
  // Refills a COM combo box with the ports but `excluded` and selects `nCom`.
  static void FillComList(QComboBox* combo, int excluded, int nCom);
  static PortLister& Lister();
  void BuildPortPage(const PortPageIds& ids, const char* enableText, QCheckBox*& enable, QComboBox*& combo);
  void TranslatePortPage(const PortPageIds& ids);

  QTreeWidget* m_list = nullptr;

 private:
  void Announce(int wtId, const std::string& target, const std::string& name, UINT code, int uwId);
  Layout m_layout;
};

class CPagerPage : public CReceiverPage {
 public:
  enum : int {
    IDD = 24001,
    IDC_CHECK_ENABLE = 24002,
    IDC_COMBO_COM = 24003,
    IDC_BUTTON_ADD = 24050,
    IDC_BUTTON_MODIFY = 24051,
    IDC_BUTTON_DELETE = 24052,
    IDC_STATIC_PORT = 24092,
    IDC_GROUP_LIST = 24101,
    IDC_LIST = 24102,
  };
  explicit CPagerPage(QWidget* pParent = nullptr);
  int m_nCom = 1;
  BOOL OnInitDialog() override;
  bool UpdateData(bool save = true) override;
  void UpdateControls();
  void RefreshComList();
  void OnCheckEnable() override;
  void OnSelchangeCom();

 private:
  QCheckBox* m_enable = nullptr;
  QComboBox* m_com = nullptr;
};

class CSmsPage : public CReceiverPage {
 public:
  enum : int {
    IDD = 24002,
    IDC_CHECK_ENABLE = 24007,
    IDC_RADIO_GSM = 24008,
    IDC_RADIO_GATEWAY = 24009,
    IDC_COMBO_COM = 24010,
    IDC_EDIT_BAUD = 24011,
    IDC_EDIT_SMSCENTER = 24012,
    IDC_EDIT_USER = 24017,
    IDC_EDIT_PASS = 24018,
    IDC_EDIT_EXT = 24019,
    IDC_EDIT_GATEWAY = 24020,
    IDC_BUTTON_MODIFY = 24050,
    IDC_BUTTON_DELETE = 24051,
    IDC_BUTTON_ADD = 24106,
    IDC_LIST = 24107,
    IDC_CHECK_URL = 24144,
    IDC_CHECK_DEFAULT = 24147,
  };
  // The clear password's limit: its protected form must fit the settings line.
  static constexpr int kMaxPassword = 79;
  explicit CSmsPage(QWidget* pParent = nullptr);
  int m_bIsDefaul = 1;
  int m_bIsURL = 0;
  int m_nByGSM = 0;
  int m_nCom = 1;
  std::string m_strSmsCenter;
  int m_nBaud = 0;
  std::string m_strLoginPass, m_strLoginUser, m_strGateWay, m_strLoginExt;

  BOOL OnInitDialog() override;
  bool UpdateData(bool save = true) override;
  void ApplyFlags();
  bool ReadFlags();
  void RefreshComList();
  void OnCheckEnable() override;
  void OnRadioGsm();
  void OnRadioGateway();
  void OnSelchangeCom();

 private:
  void EnableControls();
  QCheckBox* m_enable = nullptr;
  QCheckBox* m_url = nullptr;
  QCheckBox* m_default = nullptr;
  QRadioButton* m_gsm = nullptr;
  QRadioButton* m_gateway = nullptr;
  QComboBox* m_com = nullptr;
  QLineEdit *m_baud = nullptr, *m_center = nullptr, *m_user = nullptr, *m_pass = nullptr, *m_ext = nullptr,
            *m_host = nullptr;
};

class CEmailPage : public CReceiverPage {
 public:
  enum : int {
    IDD = 24003,
    IDC_CHECK_ENABLE = 24004,
    IDC_CHECK_CONFIRM = 24005,
    IDC_EDIT_SMTP = 24006,
    IDC_EDIT_MAILBOX = 24007,
    IDC_EDIT_USER = 24008,
    IDC_EDIT_PASS = 24009,
    IDC_STATIC_SMTP = 24093,
    IDC_STATIC_MAILBOX = 24094,
    IDC_STATIC_USER = 24095,
    IDC_STATIC_PASS = 24096,
    IDC_GROUP_LIST = 24103,
    IDC_LIST = 24104,
    IDC_BUTTON_ADD = 24105,
    IDC_BUTTON_MODIFY = 24113,
    IDC_BUTTON_DELETE = 24114,
  };
  static constexpr int kMaxPassword = 79;
  explicit CEmailPage(QWidget* pParent = nullptr);
  int m_bConfirm = 0;
  std::string m_strPass, m_strUser, m_strSendMailBox, m_strSmtp;

  BOOL OnInitDialog() override;
  bool UpdateData(bool save = true) override;
  void UpdateControls();
  void OnCheckEnable() override;
  void OnCheckConfirm();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QCheckBox *m_enable = nullptr, *m_confirm = nullptr;
  QLineEdit *m_smtp = nullptr, *m_mailbox = nullptr, *m_user = nullptr, *m_pass = nullptr;
};

class CVoicePage : public CReceiverPage {
 public:
  enum : int {
    IDD = 24004,
    IDC_CHECK_ENABLE = 24015,
    IDC_STATIC_PORT = 24153,
    IDC_COMBO_COM = 24154,
    IDC_GROUP_LIST = 24155,
    IDC_LIST = 24156,
    IDC_BUTTON_MODIFY = 24157,
    IDC_BUTTON_DELETE = 24158,
    IDC_BUTTON_ADD = 24159,
  };
  explicit CVoicePage(QWidget* pParent = nullptr);
  int m_nCom = 1;  // no control sets it: the voice modem stays on port 1
  BOOL OnInitDialog() override;
  bool UpdateData(bool save = true) override;
  void UpdateControls();
  void OnCheckEnable() override;

 private:
  QCheckBox* m_enable = nullptr;
};

// The area and device management operations of the status page: each opens its
// dialog, writes the database, keeps the frame's arrays and the list in step, tells
// the service (notices on the page's engine) and the frame (1912), and logs.
#include <QStandardItemModel>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "AreaEditDlg.h"
#include "AreaStatusDlg.h"
#include "DevMgnKit.h"
#include "DeviceEditDlg.h"
#include "MonitorIds.h"
#include "VxDB.h"
#include "VxGUI/Prompt.h"
#include "VxPlatform/Profile.h"
#include "VxSettings/CommonUtil.h"
#include "VxSettings/WriteTrace.h"

using namespace wtxdevmgn;

namespace {

enum : UINT {
  MSGID_DEV_IP = 0x1006,
  MSGID_DEV_TYPE = 0x1007,
  MSGID_DEV_PORT = 0x1008,
  MSGID_DEV_INTERVAL = 0x1009,
  MSGID_DEV_PWD = 0x100A,
  MSGID_DEV_MAC = 0x100B,
  MSGID_DEV_AREA = 0x100C,
  MSGID_DEV_SAVETIME = 0x100D,
  MSGID_DEV_CODE = 0x100E,
  MSGID_DEV_NAME = 0x100F,
  MSGID_AREA_PARENT = 0x1010,
  MSGID_DEV_SIGNALMASK = 0x1014,
  MSGID_DEV_ADD = 0x1015,
  MSGID_DEV_MODIFY = 0x1016,
  MSGID_DEV_DELETE = 0x1017,
  MSGID_AREA_ADD = 0x1018,
  MSGID_AREA_MODIFY = 0x1019,
  MSGID_AREA_DELETE = 0x101A,
};

constexpr int kRoot = 3000;

UINT Id(int number, UINT code) { return VxMakeDataID(UINT(number), DATA_KIND_SYSTEM, code); }

WPARAM Notify(UINT sub, int low) { return WPARAM(sub) << 16 | WPARAM(low & 0xFFFF); }

bool HasSignalBoard(int type) { return type == 1 || type == 10; }

std::string Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

// The group of an added or changed device.
CVxkDataGroup DeviceGroup(int number, int type, const CDeviceEditDlg& d, UINT operation, bool withMask, DWORD mask) {
  CVxkDataGroup g;
  g.Add(d.m_nAreaID, Id(number, MSGID_DEV_AREA));
  g.Add(d.m_strIP.c_str(), Id(number, MSGID_DEV_IP));
  g.Add(type, Id(number, MSGID_DEV_TYPE));
  g.Add(d.m_nPort, Id(number, MSGID_DEV_PORT));
  g.Add(d.m_nClock, Id(number, MSGID_DEV_INTERVAL));
  g.Add(ProtectedVerifyCode(d.m_strPwd).c_str(), Id(number, MSGID_DEV_PWD));
  g.Add(d.m_strMac.c_str(), Id(number, MSGID_DEV_MAC));
  g.Add(d.m_nSaveTime, Id(number, MSGID_DEV_SAVETIME));
  g.Add(d.m_nCode, Id(number, MSGID_DEV_CODE));
  g.Add(d.m_strName.c_str(), Id(number, MSGID_DEV_NAME));
  g.Add(0, Id(number, operation));
  if (withMask) g.Add_DWORD(mask, Id(number, MSGID_DEV_SIGNALMASK));
  return g;
}

// The values of a device row in the order of kDeviceColumns.
constexpr const char* kDeviceColumns[] = {"ab_port",  "ab_clock", "ab_dischargetime", "ab_measurement", "ab_name",
                                          "ab_code",  "ab_t_id",  "a_id",             "ab_mac",         "ab_ip",
                                          "ab_enable", "ab_pwd",  "ab_savetime",      "ab_memo",        "ab_auto_ip"};
std::vector<std::string> DeviceValues(const CDeviceEditDlg& d, int type) {
  return {std::to_string(d.m_nPort),  std::to_string(d.m_nClock), CVxDB::SqlNumber(d.m_fMeasurement, 2),
          std::to_string(d.m_nDischarge), d.m_strName,            std::to_string(d.m_nCode),
          std::to_string(type),       std::to_string(d.m_nAreaID), d.m_strMac,
          d.m_strIP,                  std::to_string(d.m_nEnable), d.m_strPwd,
          std::to_string(d.m_nSaveTime), d.m_strMemo,             std::to_string(d.m_bAutoIP)};
}
// "a=?,b=?,..." of the columns from `first` on.
std::string Assignments(size_t first) {
  std::string s;
  for (size_t i = first; i < std::size(kDeviceColumns); ++i) s += (s.empty() ? "" : ",") + std::string(kDeviceColumns[i]) + "=?";
  return s;
}

void WriteDevExtType(int number, int typeCode) {
  if (typeCode <= 10000) return;
  char key[32];
  std::snprintf(key, sizeof key, "DevType_%04d", number);
  vxp::ini::WriteString(ProgramFile("DevExtType.ini"), "DEV_EXT_TYPE", key, std::to_string(typeCode / 10000));
}

// Runs a statement of bound values; false after the trace line and the box.
bool Execute(CVxDB* db, const std::string& sql, const std::vector<std::string>& values, int* result = nullptr) {
  const int r = db ? db->ExecuteSQL(sql.c_str(), values) : 0;
  if (result) *result = r;
  if (r) return true;
  ReportSqlFailure(sql);
  return false;
}

}  // namespace

void CAreaStatusDlg::ManagerAreaORDev(int nID, int nOp) {
  const bool shown = isVisible();
  switch (nOp) {
    case 1: DevPro(0, 0, nID, shown && m_nCurID == nID ? 0 : -1); break;
    case 2:
    case 3: {
      int area = 0;
      if (m_pDevices)
        for (const tag_simdev_info& d : *m_pDevices)
          if (d.ab_id == nID) area = d.a_id;
      int row = -1;
      if (shown && m_nCurID == area) {
        row = RowOf(nID);
        if (row < 0) return;
      }
      if (nOp == 3) WriteTrace(0, "Del Dev:%d nArea:%d m_nCurID:%d\r\n", nID, area, m_nCurID);
      DevPro(nOp - 1, nID, area, row);
      break;
    }
    case 4: ProcessArea(0, 0); break;
    case 5: ProcessArea(1, nID); break;
    case 6: ProcessArea(2, nID); break;
    default: break;
  }
}

void CAreaStatusDlg::AddLog(int nObjectID, const char* operation, const std::string& name) {
  const std::string memo = Tr(operation) + ":" + name;
  CCommonUtil().AddSystemLog(m_pDB, nObjectID, m_nUserID, memo.c_str());
}

void CAreaStatusDlg::RemoveRow(int row, int type) {
  if (row < 0 || row >= m_pModel->rowCount()) return;
  m_pModel->removeRow(row);
  for (int& r : m_nRowIndex) {
    if (r == row)
      r = -1;
    else if (r > row)
      --r;
  }
  --m_nTotal;
  if (type == 1) --m_nSingle;
  if (type == 12) --m_nBattery;
  update();
}

int CAreaStatusDlg::DevPro(int nMode, int nDevID, int nAreaID, int nSel) {
  if (nMode == 2) return RemoveDevice(nDevID, nAreaID, nSel);
  return EditDevice(nMode, nDevID, nAreaID, nSel);
}

int CAreaStatusDlg::EditDevice(int nMode, int nDevID, int nAreaID, int nSel) {
  m_bRefilled = 0;
  SignalArray sigs;
  CDeviceEditDlg dlg(this);
  dlg.m_pDB = m_pDB;
  dlg.m_nMode = nMode;
  dlg.m_nAreaID = nAreaID;
  dlg.m_nDevID = nMode == 1 ? nDevID : 0;
  dlg.m_pSignals = &sigs;
  if (RunModal(dlg) != QDialog::Accepted) return 0;
  if (!dlg.m_bSaved) return 1;
  // An area the dialog created is announced whatever becomes of the device.
  if (dlg.m_bNewArea) OperAreaAdd(dlg.m_nAreaID, dlg.m_strNewArea, {});
  const int type = dlg.m_nTypeCode % 10000;
  const bool storeSignals = dlg.m_bSignalSet && HasSignalBoard(type);
  std::vector<std::string> values = DeviceValues(dlg, type);

  if (nMode == 1) {
    const std::string sql = "update t_ambrel set " + Assignments(1) + " where ab_id=?";
    values.erase(values.begin());  // the port stays
    values.push_back(std::to_string(nDevID));
    WriteTrace(0, "m_pDB->ExecuteSQL(%s)\r\n", sql.c_str());
    if (!Execute(m_pDB, sql, values)) return 0;
    WriteDevExtType(nDevID, dlg.m_nTypeCode);
    bool rowStays = false;
    if (nSel >= 0) {
      if (m_nCurID == dlg.m_nAreaID || m_nCurID == kAllDevices) {
        if (QStandardItem* item = m_pModel->item(nSel, 0)) item->setText(Q(dlg.m_strName));
        rowStays = true;
      } else {
        RemoveRow(nSel, type);
      }
    }
    auto record = m_pDevices ? std::find_if(m_pDevices->begin(), m_pDevices->end(),
                                            [&](const tag_simdev_info& d) { return d.ab_id == nDevID; })
                             : DeviceArray::iterator();
    if (!m_pDevices || record == m_pDevices->end()) return 1;
    record->a_id = dlg.m_nAreaID;
    record->ab_name = dlg.m_strName;
    record->ab_code = std::to_string(dlg.m_nCode);
    record->ab_t_id = type;
    record->ab_enable = dlg.m_nEnable;
    if (storeSignals) DBOperateSginal(nDevID, type, 0, &sigs);
    wtxkit::SendNotice(m_engine, DeviceGroup(nDevID, type, dlg, MSGID_DEV_MODIFY, storeSignals, m_dwUsedSignal));
    SendToMain(WM_FRAME_NOTIFY, Notify(FN_DEVICE_TYPE, type), nDevID);
    SendToMain(WM_FRAME_NOTIFY, Notify(FN_ITEM_UPDATE, dlg.m_nAreaID), nDevID);
    AddLog(nDevID, "Modify device", dlg.m_strName);
    // A refill meanwhile made the row number stale and the row right.
    if (rowStays && !m_bRefilled) {
      const std::string texts[] = {std::to_string(dlg.m_nCode), dlg.m_strTypeName, dlg.m_strIP,
                                   std::to_string(dlg.m_nSaveTime), dlg.m_strEnable, dlg.m_strMemo};
      for (int c = 1; c <= 6; ++c)
        if (QStandardItem* item = m_pModel->item(nSel, c)) item->setText(Q(texts[c - 1]));
    }
    return 1;
  }

  int number = 0;
  if (dlg.m_bReuse && dlg.m_nDevID > 0) {
    number = dlg.m_nDevID;
    const std::string sql = "update t_ambrel set ab_delflag=0," + Assignments(0) + " where ab_id=?";
    values.push_back(std::to_string(number));
    if (!Execute(m_pDB, sql, values)) return 0;
  } else {
    std::string columns, marks;
    for (const char* c : kDeviceColumns) {
      columns += (columns.empty() ? "" : ",") + std::string(c);
      marks += marks.empty() ? "?" : ",?";
    }
    const std::string sql = "insert into t_ambrel (" + columns + ") values (" + marks + ")";
    if (!Execute(m_pDB, sql, values, &number)) return 0;
    // Numbers from 3000 on are areas': such a row goes again and a deleted one is reused.
    if (number >= kRoot) {
      const std::string drop = "delete from t_ambrel where ab_id=?";
      if (!Execute(m_pDB, drop, {std::to_string(number)})) return 0;
      const std::string oldest =
          "select ab_id from t_ambrel where ab_delflag=1 and ab_id<3000 order by ab_updatetime,ab_id limit 1";
      if (!OpenQuery(m_pDB, oldest)) {
        WriteTrace(0, "%s---------------->fail\r\n", oldest.c_str());
        vxgui::MessageBox("m_pDB->Open(" + oldest + ")---------------->fail");
        return 0;
      }
      if (m_pDB->GetRecordCount() <= 0 || !m_pDB->MoveFirst()) {
        Refuse("Sorry! No device number is free.");
        return 0;
      }
      number = m_pDB->GetIntValue("ab_id");
      const std::string reuse = "update t_ambrel set ab_delflag=0," + Assignments(0) + " where ab_id=?";
      values.push_back(std::to_string(number));
      if (!Execute(m_pDB, reuse, values)) return 0;
    }
  }
  WriteDevExtType(number, dlg.m_nTypeCode);
  const std::string setup = ProgramFile("WattloreSE.ini");
  if (vxp::ini::ReadInt(setup, "DEV_AREA_ID", "AmbrelIDmax", 0) < number)
    vxp::ini::WriteInt(setup, "DEV_AREA_ID", "AmbrelIDmax", number);
  bool appended = false;
  if (dlg.m_nAreaID == m_nCurID || m_nCurID == kAllDevices) {
    DevRow row;
    row.ab_t_id = type;
    row.ab_id = number;
    row.texts[0] = dlg.m_strName;
    AppendRow(row, 0);
    ++m_nTotal;
    if (type == 1) ++m_nSingle;
    if (type == 12) ++m_nBattery;
    update();
    appended = true;
  }
  if (m_pDevices) {
    tag_simdev_info info;
    info.ab_id = number;
    info.ab_name = dlg.m_strName;
    info.ab_code = std::to_string(dlg.m_nCode);
    info.a_id = dlg.m_nAreaID;
    info.dev_state = -3;
    info.ab_t_id = type;
    info.warn_level = 0;
    info.ab_enable = dlg.m_nEnable;
    m_pDevices->push_back(info);
  }
  if (storeSignals) DBOperateSginal(number, type, 0, &sigs);
  wtxkit::SendNotice(m_engine, DeviceGroup(number, type, dlg, MSGID_DEV_ADD, storeSignals, m_dwUsedSignal));
  SendToMain(WM_FRAME_NOTIFY, Notify(FN_DEVICE_TYPE, type), number);
  SendToMain(WM_FRAME_NOTIFY, Notify(FN_ITEM_ADD, dlg.m_nAreaID), number);
  AddLog(number, "Add device", dlg.m_strName);
  if (appended) InitData();  // the new device takes its place among the groups
  return 1;
}

int CAreaStatusDlg::RemoveDevice(int nDevID, int nAreaID, int nSel) {
  m_bRefilled = 0;
  if (vxgui::MessageBox(Tr("Delete history record and history event when delete device\r\n Are you sure for deleting?"),
                        Tr("Delete Device").c_str(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return 0;
  WriteTrace(0, "DevPro(%d,%d,%d,%d)\r\n", 2, nDevID, nAreaID, nSel);
  if (!m_pDevices) return 0;
  auto record = std::find_if(m_pDevices->begin(), m_pDevices->end(),
                             [&](const tag_simdev_info& d) { return d.ab_id == nDevID; });
  if (record == m_pDevices->end()) return 0;
  const tag_simdev_info removed = *record;
  if (!DeleteDev(nDevID, removed.a_id, removed.ab_t_id)) return 0;
  if (nSel >= 0 && !m_bRefilled) RemoveRow(nSel, removed.ab_t_id);
  AddLog(nDevID, "Delete device", removed.ab_name);
  return 1;
}

int CAreaStatusDlg::DeleteDev(int nDevID, int nAreaID, int nTypeID) {
  const std::string tables =
      "select a.dt_historytable from t_devtype a inner join t_ambrel_manage b on a.dt_id=b.dt_id where b.ab_t_id=" +
      std::to_string(nTypeID);
  if (!OpenQuery(m_pDB, tables)) {
    WriteTrace(0, "%s---------------->fail\r\n", tables.c_str());
    return 0;
  }
  std::vector<std::string> history;
  if (m_pDB->GetRecordCount() > 0 && m_pDB->MoveFirst())
    for (; !m_pDB->IsEof(); m_pDB->MoveNext()) {
      const std::string name = m_pDB->GetStringValue("dt_historytable");
      if (std::optional<std::string> quoted = CVxDB::QuoteIdentifier(name))
        history.push_back(*quoted);
      else
        WriteTrace(0, "history table name refused: %s\r\n", name.c_str());
    }
  const std::string id = std::to_string(nDevID);
  if (!Execute(m_pDB, "update t_ambrel set ab_delflag=1,ab_updatetime=? where ab_id=?", {Now(), id})) return 0;
  // The record leaves the array once the row is marked, before anyone is told.
  if (m_pDevices)
    m_pDevices->erase(std::remove_if(m_pDevices->begin(), m_pDevices->end(),
                                     [&](const tag_simdev_info& d) { return d.ab_id == nDevID; }),
                      m_pDevices->end());
  std::vector<std::string> deletes = {"delete from t_systemlog where sl_objectid=?",
                                      "delete from t_eventlist where ab_id=?", "delete from t_warnevent where ab_id=?"};
  for (const std::string& table : history) deletes.push_back("delete from " + table + " where ab_id=?");
  for (const std::string& sql : deletes) Execute(m_pDB, sql, {id});
  DBOperateSginal(nDevID, nTypeID, 1, nullptr);
  CVxkDataGroup g;
  g.Add(0, Id(nDevID, MSGID_DEV_DELETE));
  wtxkit::SendNotice(m_engine, g);
  // The frame's delete handler needs the device's type.
  SendToMain(WM_FRAME_NOTIFY, Notify(FN_DEVICE_TYPE, nTypeID), nDevID);
  SendToMain(WM_FRAME_NOTIFY, Notify(FN_ITEM_DELETE, nAreaID), nDevID);
  return 1;
}

void CAreaStatusDlg::DBOperateSginal(int nDevID, int nTypeID, int nMode, const SignalArray* pSignals) {
  const std::string dev = std::to_string(nDevID), type = std::to_string(nTypeID);
  const std::string find = "select s_id from t_devsignalparam where ab_id=" + dev + " and ab_t_id=" + type;
  bool exists = false;
  if (OpenQuery(m_pDB, find))
    exists = m_pDB->GetRecordCount() > 0;
  else
    WriteTrace(0, "%s---------------->fail\r\n", find.c_str());
  if (nMode == 1) {
    const char* sql = "delete from t_devsignalparam where ab_id=? and ab_t_id=?";
    if (exists && !m_pDB->ExecuteSQL(sql, {dev, type})) WriteTrace(0, "ExecuteSQL %s -------------->fail!\r\n", sql);
    return;
  }
  if (nMode != 0 || !pSignals) return;
  m_dwUsedSignal = 0;
  for (const tag_signal_define& s : *pSignals) {
    if (s.s_use == 1 && s.s_way >= 1 && s.s_way <= 32) m_dwUsedSignal |= DWORD(1) << (s.s_way - 1);
    int wd = 0;
    if (s.p_id != 0) {
      auto it = SignalWarnMap().find((nTypeID << 16) | (s.p_id & 0xFFFF));
      if (it != SignalWarnMap().end()) wd = it->second;
    }
    const std::string use = std::to_string(s.s_use), way = std::to_string(s.s_way), kind = std::to_string(s.s_type),
                      pid = std::to_string(s.p_id), wdid = std::to_string(wd);
    const char* sql;
    std::vector<std::string> values;
    if (!exists) {
      sql = "insert into t_devsignalparam (wd_id,p_id,ab_id,ab_t_id,s_use,s_way,s_type,s_name,s_warn,s_cancelwarn,"
            "s_warnbmp,s_cancelbmp) values (?,?,?,?,?,?,?,?,?,?,'','')";
      values = {wdid, pid, dev, type, use, way, kind, s.s_name, s.s_warn, s.s_cancelwarn};
    } else {
      sql = "update t_devsignalparam set s_use=?,s_name=?,s_warn=?,s_cancelwarn=?,p_id=?,wd_id=? where ab_id=? and "
            "ab_t_id=? and s_way=? and s_type=?";
      values = {use, s.s_name, s.s_warn, s.s_cancelwarn, pid, wdid, dev, type, way, kind};
    }
    if (!m_pDB || !m_pDB->ExecuteSQL(sql, values)) WriteTrace(0, "ExecuteSQL %s -------------->fail!\r\n", sql);
  }
}

int CAreaStatusDlg::ProcessArea(int nMode, int nAreaID) {
  if (nMode == 2) {
    if (vxgui::MessageBox(Tr("Are you sure for deleting?"), Tr("system information").c_str(),
                          MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
      return 0;
    const std::string count = "select ab_id from t_ambrel where ab_delflag=0 and a_id=" + std::to_string(nAreaID);
    if (!OpenQuery(m_pDB, count)) {
      WriteTrace(0, "m_pDB->Open %s -------------->fail!\r\n", count.c_str());
      return 0;
    }
    if (m_pDB->GetRecordCount() > 0) {
      Refuse("Sorry! This area should not be empty, Deletion failed!");
      return 0;
    }
    const std::string id = std::to_string(nAreaID);
    if (!Execute(m_pDB, "delete from t_area where a_id=?", {id})) return 0;
    // The area is gone: a failed delete of its log rows changes nothing of what follows.
    const char* logs = "delete from t_systemlog where sl_objectid=?";
    if (!m_pDB->ExecuteSQL(logs, {id})) WriteTrace(0, "ExecuteSQL %s -------------->fail!\r\n", logs);
    int parent = kRoot;
    std::string name;
    if (m_pAreas) {
      auto it = std::find_if(m_pAreas->begin(), m_pAreas->end(), [&](const tag_area_info& a) { return a.a_id == nAreaID; });
      if (it != m_pAreas->end()) {
        parent = it->a_parent;
        name = it->a_name;
        m_pAreas->erase(it);
      }
    }
    CVxkDataGroup g;
    g.Add(0, Id(nAreaID, MSGID_AREA_DELETE));
    wtxkit::SendNotice(m_engine, g);
    SendToMain(WM_FRAME_NOTIFY, Notify(FN_ITEM_DELETE, parent), nAreaID);
    AddLog(nAreaID, "Delete Area", name);
    return 1;
  }
  CAreaEditDlg dlg(this);
  dlg.m_pDB = m_pDB;
  dlg.m_nMode = nMode;
  dlg.m_nAreaID = nAreaID;
  if (RunModal(dlg) != QDialog::Accepted || !dlg.m_bSaved) return 1;
  if (nMode == 0) {
    OperAreaAdd(dlg.m_nAreaID, dlg.m_strName, dlg.m_strMemo);
    return 1;
  }
  if (m_pAreas)
    for (tag_area_info& a : *m_pAreas)
      if (a.a_id == nAreaID) a = {nAreaID, dlg.m_strName, kRoot, 100, dlg.m_strMemo};
  if (isVisible() && m_nCurID == nAreaID) {
    m_strPath = "-->" + dlg.m_strName;
    update();
  }
  CVxkDataGroup g;
  g.Add(kRoot, Id(nAreaID, MSGID_AREA_PARENT));
  g.Add(0, Id(nAreaID, MSGID_AREA_MODIFY));
  wtxkit::SendNotice(m_engine, g);
  SendToMain(WM_FRAME_NOTIFY, Notify(FN_ITEM_UPDATE, kRoot), nAreaID);
  AddLog(nAreaID, "Modify Area", dlg.m_strName);
  return 1;
}

void CAreaStatusDlg::OperAreaAdd(int nAreaID, const std::string& strName, const std::string& strMemo) {
  if (m_pAreas) m_pAreas->push_back({nAreaID, strName, kRoot, 100, strMemo});
  CVxkDataGroup g;
  g.Add(kRoot, Id(nAreaID, MSGID_AREA_PARENT));
  g.Add(0, Id(nAreaID, MSGID_AREA_ADD));
  wtxkit::SendNotice(m_engine, g);
  SendToMain(WM_FRAME_NOTIFY, Notify(FN_ITEM_ADD, kRoot), nAreaID);
  AddLog(nAreaID, "Add Area", strName);
}

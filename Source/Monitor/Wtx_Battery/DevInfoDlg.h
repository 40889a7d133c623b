// View 4 of the battery window: the adapter's settings as the database holds them, in
// read-only fields; the verify code only masked.
#pragma once

#include <QLineEdit>
#include <map>
#include <string>

#include "BatteryPages.h"

namespace WtxBattery {

class CDevInfoDlg : public CBatteryPage {
 public:
  CDevInfoDlg(QWidget* parent, CVxDB* db);

  // Queries the device, takes the area and writes every field.
  void LoadDevice(int nDevID, const std::string& strAreaName);
  // FALSE when the query fails or finds no row; the fields then hold their initial
  // values (never the previous device's).
  BOOL QueryDevice(int nDevID);
  // Rating values are not shown on this page.
  void OnRatingValue(int nParaId, const CVxkData& value) { (void)nParaId, (void)value; }
  // The statement QueryDevice runs.
  static std::string Query(int nDevID);

  QLineEdit* Field(UINT id) const;

 private:
  struct Fields {
    std::string name, code, area, type, ip, pwd, enable, mac, memo;
    int saveTime = 0, clock = 20, measurement = 20, port = 7001;
    float dischargeTime = 2.0f;
  };
  Fields Initial() const;
  void WriteFields();

  CVxDB* m_pDB;
  Fields m_f;
  std::map<UINT, QLineEdit*> m_fields;
};

}  // namespace WtxBattery

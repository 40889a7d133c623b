// The device information page of both UPS plug-ins: read-only, the adapter's settings
// from the database and the manufacturer and rating texts the UPS sends (rating
// values 1 to 7).
#pragma once

#include <array>
#include <string>

#include "UpsPages.h"

class QLineEdit;

namespace WtxUps {

class CDevInfoDlg : public CInfoPageBase {
 public:
  CDevInfoDlg(QWidget* parent, const PageContext& ctx);

  void ShowPage(int nCmdShow) override;
  void SetDevice(int nDevID, const std::string& area) override;
  void OnDeviceData(int nParaId, const CVxkData& value) override;
  // One device's row; false (fields untouched) when the query fails or finds none.
  bool LoadDevice(int nDevID);
  void InitTexts();

  // The fields, as the controls show them after UpdateData.
  struct Fields {
    std::string name, code, area, typeName, address, verifyCode;
    int saveTime = 0, clock = 20, measurement = 20;
    float dischargeTime = 2.0f;
    std::string inUse, mac, remark;
    int port = 7001;
    // Rating values 1 to 7: manufacturer, model, version, voltage, current,
    // battery voltage, frequency.
    std::array<std::string, 7> ratings;
  };
  const Fields& Values() const { return m_f; }

 private:
  // The fields to the controls.
  void UpdateData();
  const char* Module() const;

  Variant m_variant;
  CVxDB* m_pDB;
  Fields m_f;
  // The construction values; the verify code comes from the settings file.
  Fields m_start;
  bool m_bInit = false;
};

}  // namespace WtxUps

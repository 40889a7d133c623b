// The latest signal-board values of the shown device and the rows of its tooltip
// table: eight analog inputs, sixteen switch inputs and the board's link state.
#pragma once

#include <map>
#include <string>

#include "VxData.h"

namespace plugcore {

class CBoardValues {
 public:
  CBoardValues() = default;
  virtual ~CBoardValues() = default;

  // Empties the holder and takes the device.
  void Reset(int nDevID);
  // Values of the holder's device only: analog inputs 3969-3976 as Get_long x factor,
  // switch inputs 36736-36751 and the link state 36767 as Get_short.
  void SetValue(int nDevID, int nParaId, const CVxkData& value, float fFactor);
  // Appends the sixteen "<tr> … </tr>" rows.
  void BuildHtml(std::string& strOut) const;

  // The same under the names the battery plug-in uses.
  void SetDevice(int nDevID) { Reset(nDevID); }
  void SetData(int nDevID, int nParaId, const CVxkData& value, float fFactor) {
    SetValue(nDevID, nParaId, value, fFactor);
  }
  void GetHtmlRows(std::string& strOut) const { BuildHtml(strOut); }

  int GetDevice() const { return m_nDevID; }

 private:
  float Get(UINT paraId, float missing) const;
  int m_nDevID = 0;
  std::map<UINT, float> m_values;
};

using CSignalBoardData = CBoardValues;

}  // namespace plugcore

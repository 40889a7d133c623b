// The parameter lists of the UPS plug-ins: a root row, one group row per list group of
// the adapter type and under each group the adapter's parameters with their value
// text, unit and memo. A value's text comes from the adapter's signal names, the
// type's status texts or the scaled number; a parameter in alarm gets the red icon.
// CThreeupsListCtrl and CUPSListCtrl are the three- and single-phase lists; they differ
// in their statements, the phase-count filter, when presence is tested and how whole
// numbers are scaled.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "PlugCore/GridListCtrl.h"
#include "PlugCore/Presence.h"
#include "PlugCore/StatusRows.h"
#include "UpsPages.h"
#include "VxData.h"

class CVxDB;

namespace WtxUps {

class CUpsParamList : public plugcore::CGridListCtrl {
 public:
  explicit CUpsParamList(Variant variant);

  // The connection and the type; loads the scale factors.
  void SetDB(CVxDB* db, int nTypeID);
  // Three-phase: where the container keeps ParaIds 33, 48, 62 and the presence words.
  void SetValuePtrs(const int* p33, const int* p48, const int* p62, const DWORD* presence);
  // Rebuilds the rows of the adapter (the single-phase list takes its presence words here).
  void LoadDevice(int nTypeID, int nDevID);
  void LoadDevice(const DWORD* presence, int nDevID);
  BOOL InitListRow(int nTypeID, int nDevID);
  BOOL InitializeGrid(int nTypeID);
  void OnDeviceData(const CVxkData& value);
  void SetValueText(DWORD key, const std::string& text, int level);
  std::string FormatValue(int p, double value, int kind, int& level);
  // 2: no signal rows; 0: p is not a signal; 1: `name` and the state text of n.
  int FindSignalText(int p, int n, std::string& name, std::string& state) const;
  // The first status row of p that the value meets.
  bool SelectDB(int p, double value, std::string& text, int& level) const;
  float GetAdjustK(int p, int kind) const;

  int GetRowImage(plugcore::CGridRow* row) override;
  int OnCreateList() override;

  // The row of a key ((p_cmdup << 16) | p_id); null when none.
  plugcore::CGridRow* RowOf(DWORD key) const;
  bool ThreePhase() const { return m_variant == Variant::ThreePhase; }

 private:
  struct Param {
    int lsType = 0, typeId = 0, paraId = 0, kind = 0;
    std::string desc, unit, memo;
  };
  struct Signal {
    std::string name, warn, cancel;
  };
  const char* Module() const;
  void Log(int level, const char* text) const;
  void LogFailedOpen(const std::string& sql, bool signalQuery) const;
  bool Skipped(int p) const;

  Variant m_variant;
  CVxDB* m_pDB = nullptr;
  int m_nTypeID = 0;
  int m_nDevID = 0;
  plugcore::CScaleTable m_scales;
  plugcore::CStatusRows m_status;
  std::vector<Param> m_params;
  std::map<int, Signal> m_signals;
  std::map<DWORD, plugcore::CGridRow*> m_rows;
  const int* m_p33 = nullptr;
  const int* m_p48 = nullptr;
  const int* m_p62 = nullptr;
  const DWORD* m_pPresence = nullptr;
};

class CThreeupsListCtrl final : public CUpsParamList {
 public:
  CThreeupsListCtrl() : CUpsParamList(Variant::ThreePhase) {}
};

class CUPSListCtrl final : public CUpsParamList {
 public:
  CUPSListCtrl() : CUpsParamList(Variant::SinglePhase) {}
};

// The five pictures of bitmap 131, cut out on their mask colour; empty when missing.
std::vector<QPixmap> ListImages();

}  // namespace WtxUps

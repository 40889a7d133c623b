// The parameter list page (view 3): the list of the variant filling the page, fed
// with the shown device's values. While on view, a change of the presence words or
// the phase counts rebuilds it once the burst has settled (the container's timer).
#pragma once

#include <array>
#include <vector>

#include "PlugCore/Presence.h"
#include "UpsListCtrl.h"
#include "UpsPages.h"

namespace WtxUps {

class CUPSListDlg : public CListPageBase {
 public:
  CUPSListDlg(QWidget* parent, const PageContext& ctx);

  void SetDB(CVxDB* db) { m_pDB = db; }
  void SetType(int nTypeID) override;
  void SetValuePtrs(const int* p33, const int* p48, const int* p62, const DWORD* pPresence) override;
  void SetDevice(int nDevID, const DWORD* pPresence) override;
  void OnDeviceData(int nParaId, const CVxkData& value) override;
  void ShowPage(int nCmdShow) override;
  void Rebuild() override;

  CUpsParamList* List() const { return m_pList; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // What the rows were built from, to tell whether a rebuild would change them.
  struct Basis {
    std::array<int, 3> counts{};
    std::vector<DWORD> presence;
    bool operator==(const Basis&) const = default;
  };
  Basis Current() const;

  Variant m_variant;
  CVxDB* m_pDB = nullptr;
  plugcore::CPlugMsgClient* m_pClient = nullptr;
  CUpsParamList* m_pList = nullptr;
  int m_nTypeID = 0;
  int m_nDevID = 0;
  bool m_bInit = false;
  const int* m_p33 = nullptr;
  const int* m_p48 = nullptr;
  const int* m_p62 = nullptr;
  const DWORD* m_pPresence = nullptr;
  Basis m_built;
};

}  // namespace WtxUps

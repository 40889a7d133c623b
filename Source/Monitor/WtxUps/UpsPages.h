// The device pages of the UPS container, as the container drives them: every page is
// a child widget of the container with ShowPage and OnDeviceData, and the calls of its
// own kind. A page that is not built yet is a blank one.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "VxData.h"

class CVxDB;
namespace plugcore {
class CPlugMsgClient;
class CScaleTable;
}  // namespace plugcore

namespace WtxUps {

// The two plug-ins of one source.
enum class Variant { ThreePhase, SinglePhase };

// The white brush of a page and of its controls.
inline void PaintWhite(QWidget* page) {
  page->setAutoFillBackground(true);
  QPalette pal = page->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::Base, Qt::white);
  page->setPalette(pal);
}

class CUpsPage : public QWidget {
 public:
  using QWidget::QWidget;
  // 5 shows the page, 0 hides it; the container places it.
  virtual void ShowPage(int nCmdShow) { setVisible(nCmdShow != 0); }
  // One value of the shown device; the kind and type come with the value.
  virtual void OnDeviceData(int nParaId, const CVxkData& value) {
    (void)nParaId;
    (void)value;
  }
};

class CStatusPageBase : public CUpsPage {
 public:
  using CUpsPage::CUpsPage;
  // Three-phase: the phase settings of ParaIds 33 and 48 and the presence words.
  virtual void UpdatePresence(int nPhaseIn, int nPhaseOut, const DWORD* pPresence) {
    (void)nPhaseIn, (void)nPhaseOut, (void)pPresence;
  }
  // Single-phase: the presence words only.
  virtual void UpdatePresence(const DWORD* pPresence) { (void)pPresence; }
  // pPresence is null for the three-phase page.
  virtual void SetDevice(int nUserID, int nDevID, const std::string& name, const DWORD* pPresence) {
    (void)nUserID, (void)nDevID, (void)name, (void)pPresence;
  }
  // Single-phase: a battery voltage rating other than 12.0.
  virtual void SetBatteryRating(float fRating) { (void)fRating; }
};

class CLampPageBase : public CUpsPage {
 public:
  using CUpsPage::CUpsPage;
  virtual void SetDevice(int nDevID) { (void)nDevID; }
};

class CListPageBase : public CUpsPage {
 public:
  using CUpsPage::CUpsPage;
  virtual void SetType(int nTypeID) { (void)nTypeID; }
  // Three-phase: where the container keeps its three settings and presence words.
  virtual void SetValuePtrs(const int* p33, const int* p48, const int* p62, const DWORD* pPresence) {
    (void)p33, (void)p48, (void)p62, (void)pPresence;
  }
  // pPresence is null for the three-phase page (it has SetValuePtrs).
  virtual void SetDevice(int nDevID, const DWORD* pPresence) { (void)nDevID, (void)pPresence; }
  // Called by the container's settle timer while the list is on view, after changes.
  virtual void Rebuild() {}
};

class CCurvePageBase : public CUpsPage {
 public:
  using CUpsPage::CUpsPage;
  virtual void SetDevice(const DWORD* pPresence) { (void)pPresence; }
};

class CInfoPageBase : public CUpsPage {
 public:
  using CUpsPage::CUpsPage;
  virtual void SetDevice(int nDevID, const std::string& area) { (void)nDevID, (void)area; }
};

class CEnviPageBase : public CUpsPage {
 public:
  using CUpsPage::CUpsPage;
  virtual void SetDevice(int nDevID, const DWORD* pPresence) { (void)nDevID, (void)pPresence; }
};

// What a page may borrow of the container; valid for the container's lifetime.
struct PageContext {
  Variant variant = Variant::ThreePhase;
  int nTypeID = 0;
  CVxDB* db = nullptr;
  const plugcore::CScaleTable* scales = nullptr;
  plugcore::CPlugMsgClient* client = nullptr;
};

// How the container makes its pages; a maker that gives null fails the container's Init.
struct PageMakers {
  std::function<CStatusPageBase*(QWidget*, const PageContext&)> status;
  std::function<CLampPageBase*(QWidget*, const PageContext&)> lamps;
  std::function<CListPageBase*(QWidget*, const PageContext&)> list;
  std::function<CCurvePageBase*(QWidget*, const PageContext&)> curve;
  std::function<CInfoPageBase*(QWidget*, const PageContext&)> info;
  std::function<CEnviPageBase*(QWidget*, const PageContext&)> envi;
};

// The module's pages.
PageMakers DefaultPageMakers();

}  // namespace WtxUps

// The pages the container makes for each view, by variant where the variants differ.
#include "DevCurveDlg.h"
#include "DevEnviDlg.h"
#include "DevInfoDlg.h"
#include "DevStatusDlg.h"
#include "SignalLampDlg.h"
#include "UPSListDlg.h"
#include "UpsPages.h"
#include "UpsStatusDlg.h"

namespace WtxUps {

PageMakers DefaultPageMakers() {
  PageMakers m;
  m.status = [](QWidget* parent, const PageContext& ctx) -> CStatusPageBase* {
    if (ctx.variant == Variant::ThreePhase) return new UPSStatusDlg(parent, ctx);
    return new CDevStatusDlg(parent, ctx);
  };
  m.lamps = [](QWidget* parent, const PageContext& ctx) -> CLampPageBase* { return new CSignalLampDlg(parent, ctx); };
  m.list = [](QWidget* p, const PageContext& c) -> CListPageBase* { return new CUPSListDlg(p, c); };
  m.curve = [](QWidget* parent, const PageContext& ctx) -> CCurvePageBase* { return new CDevCurveDlg(parent, ctx); };
  m.info = [](QWidget* parent, const PageContext& ctx) -> CInfoPageBase* { return new CDevInfoDlg(parent, ctx); };
  m.envi = [](QWidget* p, const PageContext& c) -> CEnviPageBase* { return new CDevEnviDlg(p, c); };
  return m;
}

}  // namespace WtxUps

// The pages the container makes; those not built yet are empty white pages that take
// the container's calls and show nothing.
#include "DevCurveDlg.h"
#include "DevEnviDlg.h"
#include "DevInfoDlg.h"
#include "DevStatusDlg.h"
#include "SignalLampDlg.h"
#include "UPSListDlg.h"
#include "UpsPages.h"
#include "UpsStatusDlg.h"

namespace WtxUps {

namespace {

template <class Base>
class CBlankPage final : public Base {
 public:
  explicit CBlankPage(QWidget* parent) : Base(parent) {
    this->setAutoFillBackground(true);
    QPalette pal = this->palette();
    pal.setColor(QPalette::Window, Qt::white);
    this->setPalette(pal);
  }
};

template <class Base>
std::function<Base*(QWidget*, const PageContext&)> Blank() {
  return [](QWidget* parent, const PageContext&) -> Base* { return new CBlankPage<Base>(parent); };
}

}  // namespace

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

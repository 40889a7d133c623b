#include "Controls.h"

#include "ControlKit/ControlRegistry.h"
#include "DesignValues.h"

namespace WtxPemtic {

bool CControlHandle::Create(QWidget* parent, int nID, const QRect& rect) {
  m_pCtl = CControlRegistry::Instance().CreateControl(ClassId(), parent, nID);
  if (!m_pCtl) return false;
  // The stored design first: it brings its own extent, which the page's place replaces.
  LoadDesign(*m_pCtl, nID);
  m_pCtl->setGeometry(rect);
  m_pCtl->show();
  return true;
}

HRESULT CControlHandle::Put(DISPID id, const CVxValue& v) {
  m_last[id] = v;
  return m_pCtl ? m_pCtl->PutProperty(id, v) : S_FALSE;
}

HRESULT CControlHandle::Call(DISPID id, const std::vector<CVxValue>& args) {
  return m_pCtl ? m_pCtl->Invoke(id, args) : S_FALSE;
}

bool CControlHandle::Get(DISPID id, CVxValue& out) const { return m_pCtl && m_pCtl->GetProperty(id, out) == S_OK; }

CVxValue CControlHandle::LastPut(DISPID id) const {
  auto it = m_last.find(id);
  return it == m_last.end() ? CVxValue{} : it->second;
}

}  // namespace WtxPemtic

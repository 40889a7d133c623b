// The plug-in object behind CreatePlugObject, over a module's container window.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "PlugObject.h"

namespace plugcore {

// What the plug-in object needs of a module's container.
class IPlugContainer {
 public:
  virtual ~IPlugContainer() = default;
  virtual QWidget* Widget() = 0;
  // Places the window; its pages follow at once, shown or not.
  virtual void MoveWindow(const QRect& rect) { Widget()->setGeometry(rect); }
  virtual BOOL Init(QWidget* pParent, int nTypeID) = 0;
  virtual void Show(int nUserID, int nDevID, int nView, int nCmdShow) = 0;
  virtual void OnDeviceChange(int nDevID, int nReason) = 0;
  virtual QWidget* GetStatusPage() = 0;
  virtual void SetData(CVxkDataGroup group) = 0;
  // Ends the pages and the window; the object is deleted afterwards.
  virtual void DestroyWindow() = 0;
};

struct WtxStatusParams {
  // A new hidden container as a child of the parent; null when it cannot be made.
  std::function<IPlugContainer*(QWidget* pParent)> createContainer;
  // Watch module of the plug-in ("Wtx_UPS.dll").
  std::string module;
  // Battery form: Init answers TRUE whatever the container's Init says; only an
  // exception makes it FALSE.
  bool initTrueUnlessException = false;
  // Diagram form: one object per library, counted; Release ends it with the last one.
  bool shared = false;
};

class CWtxStatus final : public CPlugObject {
 public:
  explicit CWtxStatus(WtxStatusParams params);

  BOOL Init(QWidget* pParent, int nTypeID) override;
  void Resize() override;
  void Show(int nTypeID, int nUserID, int nDevID, int nView, int nCmdShow) override;
  void OnDeviceChange(int nDevID, int nReason) override;
  void Release() override;
  QWidget* GetStatusWnd() override;
  void SetData(CVxkDataGroup group) override;

  IPlugContainer* Container() const { return m_pContainer; }
  void AddRef() { ++m_nRefs; }

 private:
  ~CWtxStatus();
  void DropContainer();

  IPlugContainer* m_pContainer = nullptr;
  QWidget* m_pParent = nullptr;
  int m_nTypeID = 0;
  WtxStatusParams m_params;
  int m_nRefs = 1;
};

// The body of a module's CreatePlugObject: a new object per call, or (shared) the
// library's one object with one more reference.
int CreateWtxStatus(CPlugObject** ppObj, const WtxStatusParams& params);

}  // namespace plugcore

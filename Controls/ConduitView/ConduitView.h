// The four pipe controls of the ConduitView library: a straight pipe across or down,
// and two elbows, with blocks that flow through them one pixel per tick of timer 1
// (15 ms) between StartFlow and StopFlow.
#pragma once

#include <QBasicTimer>
#include <QPixmap>
#include <memory>

#include "ControlKit/PropertyFrame.h"
#include "ControlKit/VxOleControl.h"
#include "FlowEngine.h"

// What the four pipes share: the cached body, the window region, the timer and the
// static drawing.
class CConduitView : public CVxOleControl {
  Q_OBJECT

 public:
  ~CConduitView() override;

  int32_t GetFlowType() const { return m_lFlowType; }
  // Out of range or unchanged: ignored. A new direction resets the engine.
  HRESULT SetFlowType(int32_t type);
  int32_t GetPipeDiameter() const { return m_lPipeDiameter; }
  // No range check; the region and the cached body follow it.
  HRESULT SetPipeDiameter(int32_t diameter);
  HRESULT StartFlow();
  // FlowType to the class's stop value, then the timer ends.
  HRESULT StopFlow();
  // One tick by hand: a step on the client rectangle and a repaint.
  HRESULT Flow();
  // TRUE from StartFlow to StopFlow.
  int32_t GetFlowState() const { return m_bFlowState ? 1 : 0; }

  bool IsTimerRunning() const { return m_timer.isActive(); }
  const CFlowEngine& Engine() const { return *m_engine; }
  // The window region: the pipe's pixels of the client rectangle.
  QRegion Shape() const;

  void OnResetState() override;
  bool LoadStream(CArchive& ar) override;
  uint32_t GetControlFlags() const override {
    return (CVxOleControl::GetControlFlags() & ~clipPaintDC) | pointerInactive | noFlickerActivate;
  }

  static constexpr int kTimerPeriodMs = 15;

 protected:
  CConduitView(QWidget* parent, int32_t flowType, int32_t maxFlowType, int32_t stopFlowType, bool elbow);
  // Called by each class's constructor once the members below point at its fields.
  void Attach(std::unique_ptr<CFlowEngine> engine, std::unique_ptr<CPipeBody> body);

  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void OnDraw(QPainter& painter, const QRect& bounds) override;

  int32_t m_lFlowType;
  int32_t m_lPipeDiameter = 12;

 private:
  void UpdateShape();

  const int32_t m_lMaxFlowType;
  const int32_t m_lStopFlowType;
  const bool m_bElbow;
  bool m_bFlowState = false;
  std::unique_ptr<CFlowEngine> m_engine;
  std::unique_ptr<CPipeBody> m_body;
  QPixmap m_cache;
  QBasicTimer m_timer;
};

class CHorConduitView : public CConduitView {
  Q_OBJECT

 public:
  explicit CHorConduitView(QWidget* parent = nullptr);
  const CVxDispMap& GetDispMap() const override;
  void DoPropExchange(CVxPropExchange& px) override;
  std::vector<CVxPropertyPage*> CreatePropertyPages() const override;
  QString GetUserTypeName() const override;
};

class CVerConduitView : public CConduitView {
  Q_OBJECT

 public:
  explicit CVerConduitView(QWidget* parent = nullptr);
  const CVxDispMap& GetDispMap() const override;
  void DoPropExchange(CVxPropExchange& px) override;
  std::vector<CVxPropertyPage*> CreatePropertyPages() const override;
  QString GetUserTypeName() const override;
};

class CLeftTopConduitView : public CConduitView {
  Q_OBJECT

 public:
  explicit CLeftTopConduitView(QWidget* parent = nullptr);
  const CVxDispMap& GetDispMap() const override;
  void DoPropExchange(CVxPropExchange& px) override;
  std::vector<CVxPropertyPage*> CreatePropertyPages() const override;
  QString GetUserTypeName() const override;
};

// Stores no property: its stream is the version and the extent alone.
class CRightTopConduitView : public CConduitView {
  Q_OBJECT

 public:
  explicit CRightTopConduitView(QWidget* parent = nullptr);
  const CVxDispMap& GetDispMap() const override;
  std::vector<CVxPropertyPage*> CreatePropertyPages() const override;
  QString GetUserTypeName() const override;
};

// The pages: placeholders of 250 x 62 dialog units with one static text.
class CPipeFlowPropPage : public CVxPropertyPage {
  Q_OBJECT

 public:
  CPipeFlowPropPage(int dialogId, int typeNameId);
  int DialogId() const { return m_nDialogId; }

 private:
  int m_nDialogId;
};

class CHorPipeFlowPropPage : public CPipeFlowPropPage {
 public:
  CHorPipeFlowPropPage() : CPipeFlowPropPage(200, 1) {}
};
class CVerPipeFlowPropPage : public CPipeFlowPropPage {
 public:
  CVerPipeFlowPropPage() : CPipeFlowPropPage(201, 3) {}
};
class CLeftTopPipeFlowPropPage : public CPipeFlowPropPage {
 public:
  CLeftTopPipeFlowPropPage() : CPipeFlowPropPage(202, 5) {}
};
class CRightTopPipeFlowPropPage : public CPipeFlowPropPage {
 public:
  CRightTopPipeFlowPropPage() : CPipeFlowPropPage(203, 7) {}
};

// The library's string table (type names 1 to 8, page captions 200 to 203).
QString ConduitViewString(int id);
// Toolbox pictures 1 to 4.
QPixmap ConduitViewToolboxBitmap(int id);

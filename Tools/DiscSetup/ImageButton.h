// A flat push button that shows a normal picture and, while hovered or pressed, a
// second picture, each with one colour made transparent; with colours per state, a
// check mode, an inactive tooltip and, on click, a popup menu or a web address.
#pragma once

#include <QBitmap>
#include <QCursor>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <memory>
#include <optional>
#include <string>

#include "DiscSupport.h"

using UINT = unsigned int;
using DWORD = std::uint32_t;
using BYTE = std::uint8_t;

// Button styles (their low five bits are the type).
constexpr UINT BS_PUSHBUTTON = 0x00;
constexpr UINT BS_DEFPUSHBUTTON = 0x01;
constexpr UINT BS_CHECKBOX = 0x02;
constexpr UINT BS_AUTOCHECKBOX = 0x03;
constexpr UINT BS_OWNERDRAW = 0x0B;

// A command chosen in a button's menu, posted to the menu's command widget.
class CCommandEvent : public QEvent {
 public:
  static QEvent::Type EventType();
  explicit CCommandEvent(UINT id) : QEvent(EventType()), m_nID(id) {}
  UINT m_nID;
};

// The owner-drawn menu kit: a menu that buttons tell apart from plain menus. Its first
// popup (the first submenu, or the menu itself when it has none) is what a button shows;
// its commands are actions whose data is the command id.
class BCMenu : public QMenu {
  Q_OBJECT
 public:
  explicit BCMenu(QWidget* parent = nullptr) : QMenu(parent) {}
  QAction* AppendCommand(UINT id, const QString& text);
  QMenu* FirstPopup();
  // Shows the first popup at `globalPos` and answers the chosen command id, 0 for none.
  virtual UINT TrackFirstPopup(const QPoint& globalPos);
};

class CImageButton : public QPushButton {
  Q_OBJECT
 public:
  enum { ST_ALIGN_HORIZ = 0, ST_ALIGN_VERT = 1, ST_ALIGN_HORIZ_RIGHT = 2 };
  enum {
    BTNST_COLOR_BK_IN = 0,  // pressed or hover
    BTNST_COLOR_FG_IN,
    BTNST_COLOR_BK_OUT,     // normal
    BTNST_COLOR_FG_OUT,
    BTNST_COLOR_BK_FOCUS,   // focused
    BTNST_COLOR_FG_FOCUS,
    BTNST_MAX_COLORS
  };
  // SetBitmaps results.
  enum { BTNST_OK = 0, BTNST_INVALIDRESOURCE = 1, BTNST_FAILEDMASK = 2 };
  static constexpr size_t kMaxUrlBytes = 259;
  static constexpr int kToolTipWidth = 400;

  // `style` is the button's window style: its type, check mode and default flag.
  explicit CImageButton(QWidget* parent = nullptr, UINT style = BS_PUSHBUTTON);
  ~CImageButton() override;

  // Pictures from the program's resources (":/DiscSetup/<id>"); nBitmapOut 0 = none.
  DWORD SetBitmaps(UINT nBitmapIn, COLORREF crTransColorIn, UINT nBitmapOut, COLORREF crTransColorOut);
  // The same with pictures in hand; a null first picture only clears the pictures.
  DWORD SetBitmaps(const QPixmap& bitmapIn, COLORREF crTransColorIn, const QPixmap& bitmapOut,
                   COLORREF crTransColorOut);
  // Icons in place of pictures: hover icon and normal icon (null = none) at `size`.
  void SetIcon(const QIcon& iconIn, const QIcon& iconOut, const QSize& size);

  void SetCheck(int nCheck, bool bRepaint = true);
  int GetCheck() const { return m_nCheck; }
  // BM_SETSTYLE: the default flag follows a push-button type.
  void SetButtonStyle(UINT style, bool bRepaint = true);
  UINT GetButtonType() const { return m_nTypeStyle; }
  bool IsCheckBox() const { return m_bIsCheckBox; }
  bool IsDefault() const { return m_bIsDefault; }

  void SetDefaultColors(bool bRepaint = true);
  bool SetColor(BYTE index, const QColor& color, bool bRepaint = true);
  QColor GetColor(BYTE index) const { return index < BTNST_MAX_COLORS ? m_crColors[index] : QColor(); }

  void SetFlat(bool bFlat = true, bool bRepaint = true);
  void SetDrawBorder(bool bDraw = true, bool bRepaint = true);
  void SetFlatFocus(bool bDraw, bool bRepaint = true);
  void SetAlwaysTrack(bool bAlwaysTrack = true) { m_bAlwaysTrack = bAlwaysTrack; }
  void SetGreyDisabled(bool bGrey = true, bool bRepaint = true);
  void DrawTransparent(bool bRepaint = false);
  void SetAlign(BYTE byAlign, bool bRepaint = true);
  BYTE GetAlign() const { return m_byAlign; }

  // The address opened on click: at most kMaxUrlBytes bytes (never a split character);
  // null clears it.
  void SetURL(const char* pszURL);
  const std::string& GetURL() const { return m_szURL; }
  void SetBtnCursor(const QCursor* cursor);
  // The menu shown on click and the widget that receives its commands; null removes it.
  void SetMenu(BCMenu* menu, QWidget* commandWidget);
  BCMenu* GetMenu() const { return m_pMenu.get(); }

  // The tooltip exists from the first event on and stays inactive.
  void InitToolTip();
  bool HasToolTip() const { return m_ToolTip.has_value(); }
  bool ToolTipActive() const { return m_ToolTip && m_ToolTip->active; }
  int ToolTipMaxWidth() const { return m_ToolTip ? m_ToolTip->maxWidth : 0; }

  bool IsHovering() const { return m_bMouseOnButton; }
  bool HasPictures() const { return !m_csBitmaps[0].bitmap.isNull() || !m_csBitmaps[1].bitmap.isNull(); }

  // Where the picture goes in `item` (and how the caption rectangle `title` shrinks),
  // for a picture of w x h in a button `clientWidth` wide; a pressed button that is no
  // check box moves it by (1, 1).
  static QRect PrepareImageRect(BYTE align, bool hasTitle, const QRect& item, QRect& title, bool movePressed,
                                int w, int h, int clientWidth);

 protected:
  virtual void OnDrawBackground(QPainter& p, const QRect& r);
  virtual void OnDrawBorder(QPainter& p, const QRect& r);

  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  struct Picture {
    QPixmap bitmap;    // transparent pixels made black
    QBitmap mask;      // 1 where the picture is transparent
    QPixmap drawable;  // the bitmap drawn through its mask
    int width = 0, height = 0;
  };
  struct ToolTip {
    bool active = false;
    int maxWidth = kToolTipWidth;
  };

  static bool CreateBitmapMask(const QPixmap& source, const QColor& transparent, Picture& out);
  void FreeResources();
  void CancelHover();
  void OnClicked();
  void Draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight);
  void DrawThePicture(QPainter& p, bool hasTitle, const QRect& item, QRect& title, bool pressed, bool disabled);
  void DrawTheIcon(QPainter& p, bool hasTitle, const QRect& item, QRect& title, bool pressed, bool disabled);

  bool m_bIsFlat = true;
  bool m_bDrawBorder = true;
  bool m_bDrawFlatFocus = false;
  bool m_bAlwaysTrack = true;
  bool m_bShowDisabledBitmap = true;
  bool m_bDrawTransparent = false;
  bool m_bIsCheckBox = false;
  bool m_bIsDefault = false;
  bool m_bMouseOnButton = false;
  bool m_bMenuDisplayed = false;
  bool m_bIsPressed = false, m_bIsFocused = false, m_bIsDisabled = false;
  UINT m_nTypeStyle = BS_PUSHBUTTON;
  int m_nCheck = 0;
  BYTE m_byAlign = ST_ALIGN_HORIZ;
  QColor m_crColors[BTNST_MAX_COLORS];
  Picture m_csBitmaps[2];  // [0] hover, [1] normal
  QIcon m_csIcons[2];
  QSize m_iconSize;
  std::unique_ptr<BCMenu> m_pMenu;
  QPointer<QWidget> m_hParentWndMenu;
  std::string m_szURL;
  std::optional<ToolTip> m_ToolTip;
  QPixmap m_dcBk;  // the parent's background under the button, taken at the first draw
};

#include "TipDlg.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <charconv>
#include <cstring>

#include "MonitorResources.h"
#include "VxGUI/Prompt.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxTranslate/TranslateWindow.h"

namespace {

constexpr int kLineBuffer = 1000;

std::string Tr(UINT id) { return GetTranslateText(monitor::StringResource(id).c_str()); }

// A position that is not a whole non-negative number starts at the beginning.
long ParsePosition(const std::string& text) {
  long pos = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pos);
  if (ec != std::errc() || end != text.data() + text.size() || pos < 0) return 0;
  return pos;
}

std::string ModificationStamp(FILE* f) {
  struct stat st {};
  if (fstat(fileno(f), &st) != 0) return {};
  char text[64] = {};
  time_t mtime = st.st_mtime;
  if (!ctime_r(&mtime, text)) return {};
  std::string s = text;
  while (!s.empty() && std::strchr(" \t\r\n", s.back())) s.pop_back();
  return s;
}

// The length of `text` without a UTF-8 sequence that the buffer's end cut short.
size_t CompleteLength(const char* text, size_t len) {
  size_t lead = len;
  int continuation = 0;
  while (lead > 0 && continuation < 3 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) {
    --lead;
    ++continuation;
  }
  if (lead == 0) return len;
  unsigned char c = static_cast<unsigned char>(text[lead - 1]);
  size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  return len - (lead - 1) < need ? lead - 1 : len;
}

std::string WithoutLineEnd(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

}  // namespace

CTipDlg::CTipDlg(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QString::number(IDD));
  setWindowTitle("Tip of the Day");
  m_frame = new QFrame(this);
  m_frame->setObjectName(QString::number(IDC_TIP_FRAME));
  m_frame->setFrameShape(QFrame::Box);
  m_frame->setFrameShadow(QFrame::Sunken);
  m_tipText = new QLabel("Some String", m_frame);
  m_tipText->setObjectName(QString::number(IDC_TIPSTRING));
  m_tipText->setTextFormat(Qt::PlainText);
  m_tipText->setWordWrap(true);
  m_tipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_tipText->setAutoFillBackground(true);
  QPalette white = m_tipText->palette();
  white.setColor(QPalette::Window, Qt::white);
  m_tipText->setPalette(white);
  auto* inFrame = new QVBoxLayout(m_frame);
  // Room for the bulb and the heading, which the dialog paints.
  inFrame->setContentsMargins(12, monitor::BulbBitmap().height() + 16, 12, 12);
  inFrame->addWidget(m_tipText, 1);

  m_startup = new QCheckBox("&Show Tips on StartUp", this);
  m_startup->setObjectName(QString::number(IDC_STARTUP));
  m_next = new QPushButton("&Next Tip", this);
  m_next->setObjectName(QString::number(IDC_NEXTTIP));
  m_close = new QPushButton("&Close", this);
  m_close->setObjectName(QString::number(IDOK));
  m_close->setDefault(true);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(m_startup);
  bottom->addStretch(1);
  bottom->addWidget(m_next);
  bottom->addWidget(m_close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_frame, 1);
  layout->addLayout(bottom);
  setMinimumSize(400, 260);
  connect(m_next, &QPushButton::clicked, this, [this] { OnNextTip(); });
  connect(m_close, &QPushButton::clicked, this, [this] { accept(); });

  // The tips file and where its next tip starts.
  m_bStartup = vxp::ini::ReadInt(IniFile(), "Tip", "StartUp", 0) != 0;
  long pos = ParsePosition(vxp::ini::ReadString(IniFile(), "Tip", "FilePos", "0"));
  m_pStream = std::fopen((vxp::ProgramFolder() + "tips.txt").c_str(), "r");
  if (!m_pStream) {
    m_strTip = Tr(monitor::IDS_FILE_ABSENT);
  } else {
    std::string stamp = ModificationStamp(m_pStream);
    if (stamp != vxp::ini::ReadString(IniFile(), "Tip", "TimeStamp", "")) {
      vxp::ini::WriteString(IniFile(), "Tip", "TimeStamp", stamp);
      pos = 0;
    }
    if (std::fseek(m_pStream, pos, SEEK_SET) != 0)
      vxgui::MessageBox(Tr(monitor::IDP_FILE_CORRUPT));
    else
      GetNextTipString(m_strTip);
  }

  if (!m_pStream) m_next->setEnabled(false);
  TranslateWindow(this);
  UpdateData(false);
}

CTipDlg::~CTipDlg() {
  if (!m_pStream) return;
  long pos = std::ftell(m_pStream);
  if (pos >= 0) vxp::ini::WriteString(IniFile(), "Tip", "FilePos", std::to_string(pos));
  std::fclose(m_pStream);
}

std::string CTipDlg::IniFile() const { return vxp::ProgramFolder() + "tip.ini"; }

void CTipDlg::UpdateData(bool save) {
  if (save) {
    m_bStartup = m_startup->isChecked();
  } else {
    m_startup->setChecked(m_bStartup);
    m_tipText->setText(QString::fromStdString(WithoutLineEnd(m_strTip)));
  }
}

void CTipDlg::OnNextTip() {
  UpdateData(true);
  GetNextTipString(m_strTip);
  UpdateData(false);
}

void CTipDlg::accept() {
  QDialog::accept();
  UpdateData(true);
  vxp::ini::WriteString(IniFile(), "Tip", "StartUp", std::to_string(m_bStartup ? 1 : 0));
}

bool CTipDlg::NextTipEnabled() const { return m_next->isEnabled(); }

// Lines that begin with a blank, a tab, a line end or ';' are not tips. One pass over
// the whole file without a tip ends the search.
void CTipDlg::GetNextTipString(std::string& strNext) {
  if (!m_pStream || m_bNoTips) return;
  char line[kLineBuffer];
  bool wrapped = false;
  for (;;) {
    if (!std::fgets(line, sizeof line, m_pStream)) {
      if (wrapped) {
        m_bNoTips = true;
        strNext = Tr(monitor::IDP_FILE_CORRUPT);
        m_next->setEnabled(false);
        return;
      }
      wrapped = true;
      std::clearerr(m_pStream);
      if (std::fseek(m_pStream, 0, SEEK_SET) != 0) {
        vxgui::MessageBox(Tr(monitor::IDP_FILE_CORRUPT));
        return;
      }
      continue;
    }
    size_t len = std::strlen(line);
    if (len > 0 && line[len - 1] != '\n' && !std::feof(m_pStream)) {
      // A long line is cut at the buffer; the cut falls between characters, and the
      // rest is read as the next line.
      size_t keep = CompleteLength(line, len);
      if (keep > 0 && keep < len) {
        std::fseek(m_pStream, -static_cast<long>(len - keep), SEEK_CUR);
        line[keep] = '\0';
      }
    }
    if (line[0] == '\0' || std::strchr(" \t\n\r;", line[0])) continue;
    strNext = line;
    return;
  }
}

void CTipDlg::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter p(this);
  QRect area = m_frame->geometry();
  p.fillRect(area.adjusted(1, 1, -1, -1), Qt::white);
  QPixmap bulb = monitor::BulbBitmap();
  QPoint at = area.topLeft() + QPoint(8, 8);
  p.drawPixmap(at, bulb);
  QFont heading = font();
  heading.setBold(true);
  heading.setPointSizeF(heading.pointSizeF() * 1.4);
  p.setFont(heading);
  QRect text(at.x() + bulb.width() + 10, at.y(), area.right() - at.x() - bulb.width() - 18, bulb.height());
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             QString::fromUtf8(GetTranslateText(monitor::StringResource(monitor::IDS_DIDYOUKNOW).c_str())));
}

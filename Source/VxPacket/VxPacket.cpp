#include "VxPacket.h"

#include <algorithm>

size_t NetParaTypeWidth(BYTE type) {
  switch (type) {
    case NET_TYPE_CHAR:
    case NET_TYPE_BYTE:
      return 1;
    case NET_TYPE_SHORT:
    case NET_TYPE_WORD:
      return 2;
    case NET_TYPE_INT:
    case NET_TYPE_UINT:
    case NET_TYPE_LONG:
    case NET_TYPE_DWORD:
    case NET_TYPE_FLOAT:
      return 4;
    case NET_TYPE_DOUBLE:
      return 8;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------------
// CVxPduWriter

bool CVxPduWriter::BuildHead(const PduProfile& profile, WORD control, WORD commandId, WORD srcAddr,
                             std::string_view password, WORD order, const PduMark& mark) {
  m_Profile = profile;
  m_nItems = 0;
  BYTE pwd[NET_PASSWORD_SIZE] = {};
  size_t n = std::min({password.find('\0'), password.size(), profile.passwordChars, NET_PASSWORD_SIZE});
  std::copy_n(password.data(), n, pwd);

  m_Out.Write(mark.data(), mark.size());
  m_Out << WORD(profile.form);
  m_Out << WORD(0);  // PduDataLen: known once the items are written
  m_Out << order << profile.version << control << commandId << srcAddr;
  m_Out << WORD(0);  // DestAddr
  m_Out.Write(pwd, sizeof pwd);
  if (profile.form == NET_HEAD_MAC) m_Out.WriteZeros(NET_MAC_SIZE);
  m_bOk = !m_Out.IsFailed();
  m_nItemStart = m_Out.GetPosition();
  return m_bOk;
}

bool CVxPduWriter::AppendItem(WORD paraId, BYTE paraType, const void* data, size_t len) {
  if (!Good() || len > 255 || paraId == NET_PARA_END) {
    m_bOk = false;  // the datagram is refused as a whole
    return false;
  }
  // Room for the whole item first, so a refused item leaves no partial bytes.
  if (m_Out.Remaining() < 4 + len) {
    m_bOk = false;
    return false;
  }
  m_Out << paraId << paraType << BYTE(len);
  m_Out.Write(data, len);
  ++m_nItems;
  return !m_Out.IsFailed();
}

bool CVxPduWriter::AppendLong(WORD paraId, int32_t v) {
  BYTE b[4];
  WriteLE32(b, DWORD(v));
  return AppendItem(paraId, NET_TYPE_LONG, b, 4);
}

bool CVxPduWriter::AppendInt(WORD paraId, int32_t v) {
  BYTE b[4];
  WriteLE32(b, DWORD(v));
  return AppendItem(paraId, NET_TYPE_INT, b, 4);
}

bool CVxPduWriter::AppendShort(WORD paraId, int16_t v) {
  BYTE b[2];
  WriteLE16(b, WORD(v));
  return AppendItem(paraId, NET_TYPE_SHORT, b, 2);
}

bool CVxPduWriter::AppendString(WORD paraId, std::string_view text) {
  text = text.substr(0, text.find('\0'));
  if (text.size() > 254) {
    m_bOk = false;
    return false;
  }
  BYTE b[255];
  std::copy(text.begin(), text.end(), b);
  b[text.size()] = 0;
  return AppendItem(paraId, NET_TYPE_STRING, b, text.size() + 1);
}

size_t CVxPduWriter::Finish() {
  if (!Good()) return 0;
  const size_t marker = m_Out.GetPosition();
  if ((m_Out << WORD(NET_PARA_END)).IsFailed()) return 0;
  const size_t itemBytes = marker - m_nItemStart;

  long dataLen = 0;
  switch (m_Profile.dataLen) {
    case PduDataLenRule::MarkerOffsetPlus4:
      dataLen = long(marker) + 4;
      break;
    case PduDataLenRule::ItemBytesPlus2:
      dataLen = long(itemBytes) + 2;
      break;
    case PduDataLenRule::ItemBytesMinus2:
      dataLen = long(itemBytes) - 2;
      break;
  }
  if (dataLen < 0 || dataLen > 0xFFFF) return 0;

  size_t sendLen = 0;
  switch (m_Profile.sendLen) {
    case PduSendLenRule::DataLenPlus35:
      sendLen = size_t(dataLen) + 35;
      break;
    case PduSendLenRule::DataLenPlus37:
      sendLen = size_t(dataLen) + 37;
      break;
    case PduSendLenRule::MarkerOffsetPlus4:
      sendLen = marker + 4;
      break;
    case PduSendLenRule::MarkerEnd:
      sendLen = marker + 2;
      break;
  }
  if (sendLen < m_Out.GetPosition() || !m_Out.WriteZeros(sendLen - m_Out.GetPosition())) return 0;
  if (!m_Out.PatchAt(NET_OFS_DATALEN, WORD(dataLen))) return 0;
  return sendLen;
}

bool AppendRatingQueryItem(CVxPduWriter& w) { return w.AppendInt(NET_PARA_RATING_QUERY, NET_PARA_RATING_QUERY); }

bool AppendDataQueryItems(CVxPduWriter& w, int32_t v1, int32_t v2, int32_t v3, int32_t v4) {
  return w.AppendLong(1, v1) && w.AppendLong(2, v2) && w.AppendLong(3, v3) && w.AppendLong(4, v4);
}

// ---------------------------------------------------------------------------------
// Reading

CVxPduReader::CVxPduReader(const BYTE* data, size_t len) : m_pData(data), m_nLen(data ? len : 0) {
  CArchive in(m_pData, m_nLen);
  if (!in.Read(m_Head.PduHead.data(), 4)) return;
  NET_COMM_PDU_HEADEX& ex = m_Head.PduHeadEx;
  in >> m_Head.PduHeadLen >> m_Head.PduDataLen >> m_Head.Order >> m_Head.Version >> m_Head.Control >>
      m_Head.CommandId >> ex.SrcAddr >> ex.DestAddr;
  in.Read(ex.Password, sizeof ex.Password);
  if (in.IsFailed() || m_Head.PduHeadLen < NET_HEAD_SHORT) {
    PduMark mark = m_Head.PduHead;
    m_Head = NET_COMM_PDU_HEAD();
    m_Head.PduHead = mark;
    return;
  }
  if (m_Head.PduHeadLen >= NET_HEAD_MAC && in.Remaining() >= NET_MAC_SIZE) in.Read(ex.Mac, sizeof ex.Mac);
  m_bValid = true;
}

bool CVxPduReader::HasMark(const PduMark& mark) const {
  return m_nLen >= 4 && std::equal(mark.begin(), mark.end(), m_pData);
}

DWORD CVxPduReader::MarkWord() const { return m_nLen >= 4 ? ReadLE32(m_pData) : 0; }

CVxPduItemWalk CVxPduReader::Items(long budget) const {
  if (!m_bValid) return CVxPduItemWalk(m_pData, 0, 0, 0);
  return CVxPduItemWalk(m_pData, m_nLen, ItemOffset(), budget);
}

std::string PduItemText(const NET_PDU_DATA& item) {
  if (!item.ParaData) return {};
  const char* p = reinterpret_cast<const char*>(item.ParaData);
  return std::string(p, std::find(p, p + item.ParaLen, '\0'));
}

// ---------------------------------------------------------------------------------
// Client protocol

size_t BuildClientSettingsPdu(BYTE* buffer, size_t capacity, WORD commandId, const ClientSettings& values,
                              std::string_view password) {
  CVxPduWriter w(buffer, capacity);
  w.BuildHead(PDU_CLIENT, 0, commandId, 0, password, 0);
  for (size_t i = 0; i < values.size(); ++i) w.AppendLong(WORD(i + 1), values[i]);
  return w.Finish();
}

size_t BuildClientExitPdu(BYTE* buffer, size_t capacity, std::string_view password) {
  CVxPduWriter w(buffer, capacity);
  w.BuildHead(PDU_CLIENT, 0, NET_CMD_CLIENT_EXIT, 0, password, 0);
  w.AppendLong(1, 1);
  return w.Finish();
}

bool ReadClientSettings(const BYTE* data, size_t len, ClientSettings& values) {
  CVxPduReader pdu(data, len);
  if (!pdu.HasMark(NET_HEAD_MARK) || len < CLIENT_SETTINGS_MIN_LEN) return false;
  for (size_t k = 0; k < CLIENT_ITEM_COUNT; ++k)
    values[k] = int32_t(ReadLE32(data + NET_HEAD_MAC_SIZE + 4 + 8 * k));
  return true;
}

namespace {
// Which item each field of tagCLIENTCFG carries.
struct ClientByteField {
  BYTE tagCLIENTCFG::*field;
  NetClientItem item;
};
struct ClientUintField {
  UINT tagCLIENTCFG::*field;
  NetClientItem item;
};
constexpr ClientByteField kClientByteFields[] = {
    {&tagCLIENTCFG::bIsAcFailed, CLIENT_ITEM_IS_AC_FAILED}, {&tagCLIENTCFG::bIsBatLow, CLIENT_ITEM_IS_BATLOW},
    {&tagCLIENTCFG::bIsUpsTurnoff, CLIENT_ITEM_IS_UPSOFF},  {&tagCLIENTCFG::byActType, CLIENT_ITEM_ACT_TYPE},
    {&tagCLIENTCFG::bAutoSave, CLIENT_ITEM_AUTOSAVE},
};
constexpr ClientUintField kClientUintFields[] = {
    {&tagCLIENTCFG::nACDelayTime, CLIENT_ITEM_AC_DELAY},
    {&tagCLIENTCFG::nBatDelayTime, CLIENT_ITEM_BATLOW_DELAY},
    {&tagCLIENTCFG::nUpsOffDelayTime, CLIENT_ITEM_UPSOFF_DELAY},
};
}  // namespace

ClientSettings ToClientSettings(const tagCLIENTCFG& cfg) {
  ClientSettings values{};
  for (const ClientByteField& f : kClientByteFields) values[f.item - 1] = int32_t(cfg.*f.field);
  for (const ClientUintField& f : kClientUintFields) values[f.item - 1] = int32_t(cfg.*f.field);
  return values;
}

tagCLIENTCFG FromClientSettings(const ClientSettings& values, std::string ip) {
  tagCLIENTCFG cfg;
  cfg.strIP = std::move(ip);
  for (const ClientByteField& f : kClientByteFields) cfg.*f.field = BYTE(values[f.item - 1]);
  for (const ClientUintField& f : kClientUintFields) cfg.*f.field = UINT(values[f.item - 1]);
  return cfg;
}

#include "NetCommCore.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <optional>

#include "VxSecret/VxSecret.h"
#include "VxSettings/WriteTrace.h"

namespace netcomm {
namespace {

constexpr WORD kStateWordMask = 0x7301;  // presence mask word 0: bit 7 is not a presence bit
constexpr WORD kStateWordRun = 0x7304;   // bit 31 clear: the derived state 0x806F is 1
constexpr WORD kStateDerived = 0x806F;
constexpr WORD kStateWordSet = 0x7704;  // bits 14 and 15 always read as set

UINT ValueID(UINT device, WORD commandId, WORD paraId) { return VxMakeDataID(device, commandId & 0xF, paraId); }

// The item's number read in its wire width, added as the value type `Value`.
template <typename Wire, typename Value>
bool AddNumber(const NET_PDU_DATA& item, UINT id, CVxkDataGroup& out) {
  Wire v;
  return PduItemValue(item, v) && out.Add(Value(v), id) > 0;
}

// Adds the item as a value of its type; false for a type without value or bytes that
// cannot be read.
bool AddItemValue(const NET_PDU_DATA& item, UINT id, CVxkDataGroup& out) {
  switch (item.ParaType) {
    case NET_TYPE_CHAR:
      return AddNumber<int8_t, char>(item, id, out);
    case NET_TYPE_BYTE:
      return AddNumber<uint8_t, unsigned char>(item, id, out);
    case NET_TYPE_SHORT:
      return AddNumber<int16_t, short>(item, id, out);
    case NET_TYPE_WORD:
      return AddNumber<uint16_t, unsigned short>(item, id, out);
    case NET_TYPE_INT:
      return AddNumber<int32_t, int>(item, id, out);
    case NET_TYPE_UINT:
      return AddNumber<uint32_t, unsigned int>(item, id, out);
    case NET_TYPE_LONG:
      return AddNumber<int32_t, long>(item, id, out);
    case NET_TYPE_DWORD: {
      uint32_t v;
      return PduItemValue(item, v) && out.Add_DWORD(v, id) > 0;
    }
    case NET_TYPE_FLOAT:
      return AddNumber<float, float>(item, id, out);
    case NET_TYPE_DOUBLE:
      return AddNumber<double, double>(item, id, out);
    case NET_TYPE_STRING: {
      // A text item is at most 255 bytes: copied on the stack, so that the value's own
      // copy is the text's only allocation.
      char text[256];
      const size_t n = item.ParaData ? item.ParaLen : 0;
      static_assert(sizeof text > 255, "ParaLen is a byte");
      if (n) std::memcpy(text, item.ParaData, n);
      text[n] = 0;
      return out.Add(text, id) > 0;
    }
    case NET_TYPE_BUFFER:
      // A value cannot hold an empty buffer.
      return item.ParaLen > 0 && out.Add(item.ParaData, WORD(item.ParaLen), id) > 0;
    default:
      return false;
  }
}

}  // namespace

tagAmbrelInfo ReadDeviceRecord(const CVxkDataGroup& group, UINT device, std::string* pwdError) {
  auto field = [&](UINT code) -> const CVxkData* {
    int i = group.GetIndex(VxMakeDataID(device, DATA_KIND_SYSTEM, code));
    return i < 0 ? nullptr : &group.GetAt(i);
  };
  // A field of the wrong type counts as missing.
  auto text = [&](UINT code) {
    const CVxkData* d = field(code);
    return std::string(d && d->GetType() == RD_string ? d->Get_string() : "");
  };
  auto number = [&](UINT code) {
    const CVxkData* d = field(code);
    const BYTE t = d ? d->GetType() : 0;
    return (t >= RD_char && t <= RD_float) || t == RD_double ? d->Get_int() : 0;
  };
  tagAmbrelInfo e;
  e.ab_id = int(device);
  e.ab_ip = text(MSGID_DEV_IP);
  e.ab_t_id = number(MSGID_DEV_TYPE);
  e.ab_port = number(MSGID_DEV_PORT);
  e.ab_clock = number(MSGID_DEV_INTERVAL);
  std::string error;
  if (std::optional<std::string> pwd = UnprotectSecret(text(MSGID_DEV_PWD), &error))
    e.ab_pwd = std::move(*pwd);
  else if (pwdError)
    *pwdError = error;
  e.ab_mac = text(MSGID_DEV_MAC);
  e.a_id = number(MSGID_DEV_AREA);
  return e;
}

bool OrderInWindow(int stored, WORD received) {
  int d = int16_t(WORD(stored) - received);
  return d >= -NETCOMM_ORDER_WINDOW && d <= NETCOMM_ORDER_WINDOW;
}

std::optional<long> StrayReplyCounter::Note(uint32_t address, Clock::time_point now) {
  ++m_nTotal;
  auto it = m_Entries.find(address);
  if (it == m_Entries.end()) {
    // Addresses quiet for a minute are forgotten first; a sweep of forged sources
    // must not grow the table without end.
    if (m_Entries.size() >= kAddresses)
      std::erase_if(m_Entries, [&](const auto& e) { return now - e.second.lastLine >= kLineEvery; });
    if (m_Entries.size() >= kAddresses) m_Entries.clear();
    m_Entries.emplace(address, Entry{0, now});  // the first is written at once
    return 1;
  }
  Entry& e = it->second;
  ++e.pending;
  if (now - e.lastLine < kLineEvery) return std::nullopt;
  const long n = e.pending;
  e.pending = 0;
  e.lastLine = now;
  return n;
}

bool IsDecodedCommand(WORD commandId) {
  return commandId == NET_CMD_RATING_REPLY || commandId == NET_CMD_DATA_REPLY || commandId == NET_CMD_STATE_REPLY;
}

int DecodeReplyItems(const CVxPduReader& pdu, UINT device, CVxkDataGroup& out) {
  const WORD cmd = pdu.Head().CommandId;
  CVxPduItemWalk walk = pdu.Items(long(pdu.Head().PduDataLen));
  int added = 0;
  NET_PDU_DATA item;
  // Asked once per reply: a call per item costs more than the item's decoding.
  const bool traceItems = WriteTraceOn(20);
  while (walk.Next(item)) {
    if (cmd == NET_CMD_RATING_REPLY && item.ParaId == NET_PARA_MAC) break;
    if (cmd == NET_CMD_STATE_REPLY && item.ParaId < NET_PARA_MAC) continue;
    if (traceItems) WriteTrace(20, "Param:%#X %d,shAmbrelID:%d \r\n", item.ParaId, item.ParaType, int(device));
    const UINT id = ValueID(device, cmd, item.ParaId);
    int32_t v;
    if (item.ParaType == NET_TYPE_LONG && PduItemValue(item, v)) {
      switch (item.ParaId) {
        case kStateWordMask:
          out.Add(long(v & ~0x80), id);
          ++added;
          continue;
        case kStateWordRun: {
          const UINT derivedId = ValueID(device, cmd, kStateDerived);
          const int derived = (DWORD(v) & 0x80000000u) ? 0 : 1;
          WriteTrace(2, "ID:%#X Dat:%#X SendID:%#X %#X Dat:%d %d %d\r\n", id, DWORD(v), derivedId, id, derived, v,
                     int(device));
          out.Add(derived, derivedId);
          out.Add(long(v), id);
          added += 2;
          continue;
        }
        case kStateWordSet:
          v = int32_t(DWORD(v) | 0xC000u);
          WriteTrace(2, "ID:%#X Dat:%#X \r\n", id, DWORD(v));
          out.Add(long(v), id);
          ++added;
          continue;
        default:
          break;
      }
    }
    if (AddItemValue(item, id, out)) ++added;
  }
  return added;
}

std::string FormatMac(const BYTE* b) {
  char text[18];
  std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
  return text;
}

bool FindAnnouncedMac(const CVxPduReader& pdu, std::string& mac) {
  CVxPduItemWalk walk = pdu.Items(long(pdu.Head().PduDataLen));
  NET_PDU_DATA item;
  while (walk.Next(item)) {
    if (item.ParaId == NET_PARA_MAC && item.ParaLen == NET_MAC_SIZE) {
      mac = FormatMac(item.ParaData);
      return true;
    }
  }
  return false;
}

size_t BuildDataQuery(BYTE* buffer, size_t capacity, const tagAmbrelInfo& e, WORD order) {
  CVxPduWriter w(buffer, capacity);
  w.BuildHead(PDU_SERVICE_QUERY, WORD(e.ab_t_id), NET_CMD_QUERY_DATA, WORD(e.ab_id), e.ab_pwd, order);
  AppendDataQueryItems(w, e.ab_t_id, 1, e.ab_clock, -1);
  return w.Finish();
}

size_t BuildRatingQuery(BYTE* buffer, size_t capacity, const tagAmbrelInfo& e, WORD order) {
  CVxPduWriter w(buffer, capacity);
  w.BuildHead(PDU_SERVICE_QUERY, WORD(e.ab_t_id), NET_CMD_QUERY_RATING, WORD(e.ab_id), e.ab_pwd, order);
  AppendRatingQueryItem(w);
  return w.Finish();
}

size_t BuildControlCommand(BYTE* buffer, size_t capacity, const tagAmbrelInfo& e, const CVxkDataGroup& group,
                           std::string& why) {
  CVxPduWriter w(buffer, capacity);
  w.BuildHead(PDU_SERVICE_CONTROL, WORD(e.ab_t_id), NET_CMD_CONTROL, WORD(e.ab_id), e.ab_pwd, 0);
  for (int i = 0; i < group.GetSize(); ++i) {
    const CVxkData& d = group.GetAt(i);
    const WORD paraId = WORD(VxDataCode(d.GetID()));
    BYTE b[8];
    const void* bytes = b;
    size_t len = 0;
    BYTE type = d.GetType();
    switch (type) {
      case RD_char:
        b[0] = BYTE(d.Get_char());
        len = 1;
        break;
      case RD_BYTE:
        b[0] = d.Get_BYTE();
        len = 1;
        break;
      case RD_short:
      case RD_WORD:
        WriteLE16(b, d.Get_WORD());
        len = 2;
        break;
      case RD_int:
      case RD_UINT:
      case RD_long:
      case RD_DWORD:
        WriteLE32(b, d.Get_DWORD());
        len = 4;
        break;
      case RD_float:
        WriteLE32(b, std::bit_cast<DWORD>(d.Get_float()));
        len = 4;
        break;
      case RD_double: {
        const uint64_t raw = std::bit_cast<uint64_t>(d.Get_double());
        WriteLE32(b, DWORD(raw));
        WriteLE32(b + 4, DWORD(raw >> 32));
        len = 8;
        type = NET_TYPE_DOUBLE;
        break;
      }
      case RD_string:
        bytes = d.Get_string();
        len = d.GetLength();  // the text with its NUL
        type = NET_TYPE_STRING;
        break;
      case RD_Buffer:
        bytes = d.Get_string();
        len = d.GetLength();
        type = NET_TYPE_BUFFER;
        break;
      default:
        continue;  // no item type for it
    }
    if (len > 255) {
      why = "value " + VxFormatDataID(d.GetID()) + " of " + std::to_string(len) + " bytes";
      return 0;
    }
    if (!w.AppendItem(paraId, type, bytes, len)) {
      why = paraId == NET_PARA_END ? "value with the end marker's id" : "more than the send buffer";
      return 0;
    }
  }
  size_t n = w.Finish();
  if (!n) why = "more than the send buffer";
  return n;
}

std::vector<AnnounceAction> ReconcileAnnouncement(std::vector<tagAmbrelInfo>& table, const std::string& mac,
                                                  const std::string& ip) {
  std::vector<AnnounceAction> steps;
  auto lose = [&](tagAmbrelInfo& e) {
    steps.push_back({AnnounceStep::LoseAddress, e.ab_id, e.ab_mac, e.ab_ip});
    e.ab_ip.clear();
  };
  bool matched = false;
  for (tagAmbrelInfo& match : table) {
    if (match.ab_mac != mac) continue;
    matched = true;
    for (tagAmbrelInfo& other : table)
      if (&other != &match && other.ab_ip == ip && other.ab_mac != mac) lose(other);
    if (match.ab_ip != ip) {
      steps.push_back({AnnounceStep::TakeAddress, match.ab_id, mac, match.ab_ip});
      match.ab_ip = ip;
    } else {
      steps.push_back({AnnounceStep::SameAddress, match.ab_id, mac, match.ab_ip});
    }
  }
  if (matched) return steps;
  for (tagAmbrelInfo& e : table) {
    if (e.ab_ip != ip) continue;
    if (!e.ab_mac.empty()) {
      lose(e);
    } else {
      steps.push_back({AnnounceStep::LearnMac, e.ab_id, mac, e.ab_ip});
      e.ab_mac = mac;
    }
  }
  return steps;
}

CVxkDataGroup AnnouncementGroup(int device, const std::string& mac, const std::string& ip, int found) {
  CVxkDataGroup g;
  g.Add(mac.c_str(), VxMakeDataID(UINT(device), DATA_KIND_SYSTEM, MSGID_FOUND_MAC));
  g.Add(ip.c_str(), VxMakeDataID(UINT(device), DATA_KIND_SYSTEM, MSGID_FOUND_IP));
  g.Add(found, VxMakeDataID(UINT(device), DATA_KIND_SYSTEM, MSGID_DEV_FOUND));
  return g;
}

}  // namespace netcomm

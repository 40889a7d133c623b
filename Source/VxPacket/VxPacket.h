// The adapter datagram family: a head that starts with a four-byte mark, then typed
// parameter items ended by ParaId 0xFFFF. One codec for every sender and receiver of
// the suite: the service's adapter link (short head), the Linux agent, the network
// shutdown client and the client configuration library (head with a MAC field).
//
// Everything is packed little-endian and written field by field.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "VxPlatform/Archive.h"

// ---------------------------------------------------------------------------------
// Constants

using PduMark = std::array<BYTE, 4>;
// The mark of every datagram of the family.
inline constexpr PduMark NET_HEAD_MARK = {0xD7, 0x09, 0xD7, 0x09};
// The second mark the Linux agent tries and adopts from its adapter.
inline constexpr PduMark NET_HEAD_MARK_A5 = {0xD7, 0x09, 0xD7, 0xA5};

// PduHeadLen: the head's length after the mark.
enum NetHeadForm : WORD {
  NET_HEAD_SHORT = 31,  // ends after Password: 35 bytes
  NET_HEAD_MAC = 37,    // with the 6-byte Mac field: 41 bytes
};
inline constexpr size_t NET_HEAD_SHORT_SIZE = 35;
inline constexpr size_t NET_HEAD_MAC_SIZE = 41;
inline constexpr size_t NET_PASSWORD_SIZE = 16;
inline constexpr size_t NET_MAC_SIZE = 6;

// Head field offsets.
enum : size_t {
  NET_OFS_HEADLEN = 4,
  NET_OFS_DATALEN = 6,
  NET_OFS_ORDER = 8,
  NET_OFS_VERSION = 10,
  NET_OFS_CONTROL = 11,
  NET_OFS_COMMAND = 13,
  NET_OFS_SRCADDR = 15,
  NET_OFS_DESTADDR = 17,
  NET_OFS_PASSWORD = 19,
  NET_OFS_MAC = 35,
};

enum NetCommand : WORD {
  NET_CMD_QUERY_RATING = 1,
  NET_CMD_QUERY_DATA = 2,  // client protocol: a client's report
  NET_CMD_CLIENT_EXIT = 3,
  NET_CMD_CONTROL = 4,  // client protocol: configuration sent to a client
  NET_CMD_RATING_REPLY = 5,
  NET_CMD_DATA_REPLY = 6,
};

enum NetParaId : WORD {
  NET_PARA_END = 0xFFFF,
  NET_PARA_RATING_QUERY = 0xEFFF,
  NET_PARA_MAC = 0xF000,
};

enum NetParaType : BYTE {
  NET_TYPE_CHAR = 1,
  NET_TYPE_BYTE = 2,
  NET_TYPE_SHORT = 3,
  NET_TYPE_WORD = 4,
  NET_TYPE_INT = 5,
  NET_TYPE_UINT = 6,
  NET_TYPE_LONG = 7,
  NET_TYPE_DWORD = 8,
  NET_TYPE_FLOAT = 9,
  NET_TYPE_DOUBLE = 10,
  NET_TYPE_STRING = 11,
  NET_TYPE_BUFFER = 12,
};
// Natural width of a numeric type; 0 for STRING, BUFFER and unknown types.
size_t NetParaTypeWidth(BYTE type);
inline bool NetParaTypeKnown(BYTE type) { return type >= NET_TYPE_CHAR && type <= NET_TYPE_BUFFER; }

// ---------------------------------------------------------------------------------
// Length rules. Each sender of the suite fills PduDataLen and chooses the number of
// bytes it sends in its own way; peers rely on these exact sizes.

enum class PduDataLenRule {
  MarkerOffsetPlus4,  // offset of the end marker from the datagram's first byte, + 4
  ItemBytesPlus2,     // item bytes with the end marker
  ItemBytesMinus2,    // item bytes with the end marker, less 4
};
enum class PduSendLenRule {
  DataLenPlus35,
  DataLenPlus37,
  MarkerOffsetPlus4,
  MarkerEnd,  // nothing after the end marker, as adapters send their replies
};

// What one kind of sender puts into a head and how it sizes the datagram.
struct PduProfile {
  NetHeadForm form;
  BYTE version;
  size_t passwordChars;  // characters of the password copied; the rest is zero
  PduDataLenRule dataLen;
  PduSendLenRule sendLen;
};

// The service's rating and data queries to its adapters.
inline constexpr PduProfile PDU_SERVICE_QUERY = {NET_HEAD_SHORT, 10, 15, PduDataLenRule::MarkerOffsetPlus4,
                                                 PduSendLenRule::DataLenPlus35};
// The service's control commands to an adapter.
inline constexpr PduProfile PDU_SERVICE_CONTROL = {NET_HEAD_SHORT, 16, 15, PduDataLenRule::ItemBytesPlus2,
                                                   PduSendLenRule::DataLenPlus37};
// The Linux agent's queries and turn-off command.
inline constexpr PduProfile PDU_AGENT = {NET_HEAD_MAC, 10, 16, PduDataLenRule::MarkerOffsetPlus4,
                                         PduSendLenRule::DataLenPlus35};
// Reports, leave and configure datagrams between clients and the monitor.
inline constexpr PduProfile PDU_CLIENT = {NET_HEAD_MAC, 10, 15, PduDataLenRule::ItemBytesMinus2,
                                          PduSendLenRule::MarkerOffsetPlus4};
// The network shutdown client's status query to an adapter.
inline constexpr PduProfile PDU_CLIENT_ADAPTER_QUERY = {NET_HEAD_MAC, 1, 8, PduDataLenRule::ItemBytesPlus2,
                                                        PduSendLenRule::MarkerOffsetPlus4};

// An adapter's reply: PduDataLen is its item list with the end marker.
inline constexpr PduProfile PduAdapterReply(NetHeadForm form) {
  return {form, 10, 15, PduDataLenRule::ItemBytesPlus2, PduSendLenRule::MarkerEnd};
}

// ---------------------------------------------------------------------------------
// Writing

// Builds one datagram into a caller's buffer: BuildHead, AppendItem..., Finish.
// Any step that does not fit fails and makes Finish return 0, so an oversized item or
// datagram is refused instead of corrupting the buffer.
class CVxPduWriter {
 public:
  CVxPduWriter(BYTE* buffer, size_t capacity) : m_Out(CArchive::store, buffer, capacity) {}

  // Writes the head; Mac (MAC form) is six zero bytes. The password is taken up to
  // its first NUL and cut to the profile's character count.
  bool BuildHead(const PduProfile& profile, WORD control, WORD commandId, WORD srcAddr, std::string_view password,
                 WORD order, const PduMark& mark = NET_HEAD_MARK);

  // One item; at most 255 value bytes.
  bool AppendItem(WORD paraId, BYTE paraType, const void* data, size_t len);
  bool AppendLong(WORD paraId, int32_t v);
  bool AppendInt(WORD paraId, int32_t v);
  bool AppendShort(WORD paraId, int16_t v);
  // A text item with its terminating NUL counted in ParaLen.
  bool AppendString(WORD paraId, std::string_view text);

  // Writes the end marker, PduDataLen and the zero filler of the profile's rules.
  // Returns the number of bytes to send, 0 when the datagram does not fit.
  size_t Finish();

  size_t ItemCount() const { return m_nItems; }
  bool Good() const { return !m_Out.IsFailed() && m_bOk; }

 private:
  CArchive m_Out;
  PduProfile m_Profile{};
  bool m_bOk = false;  // a head was written and nothing has been refused since
  size_t m_nItemStart = 0;
  size_t m_nItems = 0;
};

// The one item of a rating query.
bool AppendRatingQueryItem(CVxPduWriter& w);
// The four LONG items 1 to 4 of a data query.
bool AppendDataQueryItems(CVxPduWriter& w, int32_t v1, int32_t v2, int32_t v3, int32_t v4);

// ---------------------------------------------------------------------------------
// Reading

struct NET_COMM_PDU_HEADEX {
  WORD SrcAddr = 0;
  WORD DestAddr = 0;
  BYTE Password[NET_PASSWORD_SIZE] = {};
  BYTE Mac[NET_MAC_SIZE] = {};  // zero when the head is the short form
};

struct NET_COMM_PDU_HEAD {
  PduMark PduHead = {};
  WORD PduHeadLen = 0;
  WORD PduDataLen = 0;
  WORD Order = 0;
  BYTE Version = 0;
  WORD Control = 0;
  WORD CommandId = 0;
  NET_COMM_PDU_HEADEX PduHeadEx;
};

// One item as found in a received datagram. ParaData points into the datagram; Avail
// is the number of bytes from ParaData to the datagram's end (at least ParaLen).
struct NET_PDU_DATA {
  WORD ParaId = 0;
  BYTE ParaType = 0;
  BYTE ParaLen = 0;
  const BYTE* ParaData = nullptr;
  size_t Avail = 0;
};

// Walks the items of a datagram. It stops at the end marker, when the byte budget is
// used up (each item costs ParaLen + 4) or before an item that would reach past the
// datagram; nothing outside the datagram is ever read.
class CVxPduItemWalk {
 public:
  static constexpr long NO_BUDGET = LONG_MAX;

  CVxPduItemWalk(const BYTE* data, size_t len, size_t start, long budget = NO_BUDGET)
      : m_pData(data), m_nLen(data ? len : 0), m_nPos(start), m_nBudget(budget) {}

  // Inline: a reply's decoding calls it once per parameter.
  bool Next(NET_PDU_DATA& item) {
    if (m_bDone) return false;
    m_bDone = true;
    if (m_nBudget <= 0 || m_nPos > m_nLen || m_nLen - m_nPos < 2) return false;
    const BYTE* p = m_pData + m_nPos;
    const WORD id = ReadLE16(p);
    if (id == NET_PARA_END) {
      m_bEndMarker = true;
      return false;
    }
    if (m_nLen - m_nPos < 4) return false;
    const BYTE len = p[3];
    if (m_nLen - m_nPos - 4 < len) return false;
    item.ParaId = id;
    item.ParaType = p[2];
    item.ParaLen = len;
    item.ParaData = p + 4;
    item.Avail = m_nLen - m_nPos - 4;
    m_nPos += 4 + size_t(len);
    m_nBudget -= 4 + long(len);
    m_bDone = false;
    return true;
  }
  // True once the walk stopped at the end marker.
  bool AtEndMarker() const { return m_bEndMarker; }
  size_t Pos() const { return m_nPos; }

 private:
  const BYTE* m_pData;
  size_t m_nLen;
  size_t m_nPos;
  long m_nBudget;
  bool m_bEndMarker = false;
  bool m_bDone = false;
};

// The head of a received datagram. A datagram shorter than the short head, or whose
// PduHeadLen is below 31, has no valid head.
class CVxPduReader {
 public:
  CVxPduReader(const BYTE* data, size_t len);

  bool HasMark(const PduMark& mark) const;
  // The first four bytes, 0 when there are fewer.
  DWORD MarkWord() const;
  bool HeadValid() const { return m_bValid; }
  const NET_COMM_PDU_HEAD& Head() const { return m_Head; }
  // SrcAddr read as a signed number: 0 or below marks an adapter's announcement.
  int16_t SignedSrcAddr() const { return int16_t(m_Head.PduHeadEx.SrcAddr); }
  size_t ItemOffset() const { return size_t(m_Head.PduHeadLen) + 4; }
  // The item walk from ItemOffset; no items when the head is not valid.
  CVxPduItemWalk Items(long budget = CVxPduItemWalk::NO_BUDGET) const;

  const BYTE* Data() const { return m_pData; }
  size_t Length() const { return m_nLen; }

 private:
  const BYTE* m_pData;
  size_t m_nLen;
  NET_COMM_PDU_HEAD m_Head;
  bool m_bValid = false;
};

// Numeric value of an item in the natural width of T, read from the first bytes of
// ParaData; false when that width reaches past the datagram.
template <typename T>
bool PduItemValue(const NET_PDU_DATA& item, T& out) {
  static_assert(std::is_arithmetic_v<T> && sizeof(T) <= 8);
  if (!item.ParaData || item.Avail < sizeof(T)) return false;
  uint64_t raw = 0;
  for (size_t i = 0; i < sizeof(T); ++i) raw |= uint64_t(item.ParaData[i]) << (8 * i);
  if constexpr (std::is_same_v<T, float>) {
    out = std::bit_cast<float>(DWORD(raw));
  } else if constexpr (std::is_same_v<T, double>) {
    out = std::bit_cast<double>(raw);
  } else if constexpr (sizeof(T) == 1) {
    out = std::bit_cast<T>(uint8_t(raw));
  } else if constexpr (sizeof(T) == 2) {
    out = std::bit_cast<T>(uint16_t(raw));
  } else if constexpr (sizeof(T) == 4) {
    out = std::bit_cast<T>(uint32_t(raw));
  } else {
    out = std::bit_cast<T>(raw);
  }
  return true;
}
// Text of an item: its ParaLen bytes up to the first NUL among them.
std::string PduItemText(const NET_PDU_DATA& item);

// ---------------------------------------------------------------------------------
// The client protocol (monitor's client configuration library and the network
// shutdown clients).

// The fixed text the client protocol carries in Password; no receiver examines it.
inline constexpr std::string_view NET_CLIENT_PASSWORD = "KESTRELPLOWMAZE";

// Report (NET_CMD_QUERY_DATA) and configure (NET_CMD_CONTROL) carry these eight LONG
// items in this order.
enum NetClientItem : WORD {
  CLIENT_ITEM_IS_AC_FAILED = 1,
  CLIENT_ITEM_AC_DELAY = 2,
  CLIENT_ITEM_BATLOW_DELAY = 3,
  CLIENT_ITEM_ACT_TYPE = 4,
  CLIENT_ITEM_IS_BATLOW = 5,
  CLIENT_ITEM_AUTOSAVE = 6,
  CLIENT_ITEM_IS_UPSOFF = 7,
  CLIENT_ITEM_UPSOFF_DELAY = 8,
};
inline constexpr size_t CLIENT_ITEM_COUNT = 8;
using ClientSettings = std::array<int32_t, CLIENT_ITEM_COUNT>;  // index = ParaId - 1
// A report or configure datagram is at least this long: the head and eight items.
inline constexpr size_t CLIENT_SETTINGS_MIN_LEN = NET_HEAD_MAC_SIZE + 8 * CLIENT_ITEM_COUNT;

// One client computer as the monitor side knows it. The field order is not the item
// order; ToClientSettings and FromClientSettings are the one mapping between them.
struct tagCLIENTCFG {
  std::string strIP;        // dotted IPv4 address of the client
  BYTE bIsAcFailed = 0;     // item 1: shut down on mains failure
  BYTE bIsBatLow = 0;       // item 5: shut down on low battery
  BYTE bIsUpsTurnoff = 0;   // item 7: shut down when the UPS turns off
  BYTE byActType = 0;       // item 4: 0 power off, 1 sleep
  UINT nACDelayTime = 0;    // item 2, seconds
  UINT nBatDelayTime = 0;   // item 3, seconds
  UINT nUpsOffDelayTime = 0;  // item 8, seconds
  BYTE bAutoSave = 0;       // item 6: save open documents first
};
// The eight items of a configure datagram; the BYTE fields travel as 32-bit values.
ClientSettings ToClientSettings(const tagCLIENTCFG& cfg);
// The record of a client at `ip`; the BYTE fields take the low byte of their items.
tagCLIENTCFG FromClientSettings(const ClientSettings& values, std::string ip = {});

// A report or configure datagram; the bytes to send, 0 when it does not fit.
size_t BuildClientSettingsPdu(BYTE* buffer, size_t capacity, WORD commandId, const ClientSettings& values,
                              std::string_view password = NET_CLIENT_PASSWORD);
// A leave datagram.
size_t BuildClientExitPdu(BYTE* buffer, size_t capacity, std::string_view password = NET_CLIENT_PASSWORD);
// Takes the eight values of a report or configure datagram by position, whatever the
// items' ids say. False when the mark is wrong or the datagram is too short.
bool ReadClientSettings(const BYTE* data, size_t len, ClientSettings& values);

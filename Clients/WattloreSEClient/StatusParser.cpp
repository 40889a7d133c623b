#include "StatusParser.h"

#include <cmath>

#include "VxPacket.h"

namespace {

BYTE EventBit(WORD id) {
  switch (id) {
    case 0x8007: case 0x8011: return UPS_EVENT_AC_FAIL;
    case 0x8006: case 0x8021: return UPS_EVENT_BAT_LOW;
    case 0x8016: case 0x8001: return UPS_EVENT_UPS_OFF;
    default: return 0;
  }
}

// The item's value by its type, taken as a 16-bit integer; nothing for other types or
// when the value's width reaches past the list.
bool StateWord(const NET_PDU_DATA& item, int16_t& out) {
  auto take = [&](auto v) {
    if (!PduItemValue(item, v)) return false;
    if constexpr (std::is_floating_point_v<decltype(v)>) {
      if (!std::isfinite(v)) return false;
      out = int16_t(int64_t(std::fmod(double(v), 65536.0)));
    } else {
      out = int16_t(v);
    }
    return true;
  };
  switch (item.ParaType & 0x0F) {
    case NET_TYPE_CHAR: return take(int8_t{});
    case NET_TYPE_BYTE: return take(uint8_t{});
    case NET_TYPE_SHORT: return take(int16_t{});
    case NET_TYPE_WORD: return take(uint16_t{});
    case NET_TYPE_INT: case NET_TYPE_LONG: return take(int32_t{});
    case NET_TYPE_UINT: case NET_TYPE_DWORD: return take(uint32_t{});
    case NET_TYPE_FLOAT: return take(float{});
    default: return false;
  }
}

}  // namespace

int ParseUpsStatus(const BYTE* data, size_t len, BYTE& flags) {
  flags = 0;
  CVxPduReader pdu(data, len);
  if (!pdu.HasMark(NET_HEAD_MARK) || len < NET_HEAD_MAC_SIZE) return 0;
  const NET_COMM_PDU_HEAD& head = pdu.Head();
  if (head.CommandId != NET_CMD_DATA_REPLY) return 0;
  if (head.PduDataLen <= 2) return 0;
  const size_t listLen = size_t(head.PduDataLen) - 2;
  const size_t end = NET_HEAD_MAC_SIZE + listLen;
  if (end > len) return 0;  // the list would reach past what was received

  CVxPduItemWalk walk(data, end, NET_HEAD_MAC_SIZE);
  bool seen = false;
  NET_PDU_DATA item;
  while (walk.Next(item)) {
    BYTE bit = EventBit(item.ParaId);
    int16_t state = 0;
    if (!bit || !StateWord(item, state)) continue;
    seen = true;
    if (state != 0) flags |= bit;
  }
  return seen && walk.Pos() == end ? 1 : 0;
}

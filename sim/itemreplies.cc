/*
 * Turns an item lookup into a reply: the refusal switches are consulted first, then the lookup,
 * and its outcome decides the status byte.
 */
#include "sim/itemreplies.h"

namespace sim {

Bytes textValue(const std::string &text) {
  Bytes bytes(text.begin(), text.end());
  bytes.push_back(0x00);
  return bytes;
}

bool isRefused(const Exchange &ex, uint8_t item) {
  return ex.state.refusedCommands.count(ex.request.command) > 0 || ex.state.refusedItems.count(item) > 0;
}

void answerItemRead(Exchange &ex, ItemLookup lookup) {
  const Bytes &request = ex.request.data;
  uint8_t id = request.empty() ? 0x00 : request[0];
  std::optional<Bytes> value;
  // An empty request names no item, so value stays unset and the reply is 0x00 0x01.
  if (!request.empty() && !isRefused(ex, id)) value = lookup(ex.state, id);
  if (!value) {
    ex.reply(Bytes{id, kStatusFailed});
    return;
  }
  Bytes data{id, kStatusOk};
  data.insert(data.end(), value->begin(), value->end());
  ex.reply(data);
}

}  // namespace sim

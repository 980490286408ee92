#pragma once
// The record of a node as a tree file carries it: ten items, each a signed 32-bit little-endian byte
// count and that many bytes: ID, Cap, LX, XID, Ver, ImgIn, mm, Size, ModifyTime, CreateTime.
// Texts are their UTF-8 bytes; integers are decimal text.
#include "trees/NoteNodeData.h"

#include <QByteArray>
#include <QByteArrayView>

namespace trees {

QByteArray encodeNodePayload(const NoteNodeData& record);
// The same bytes appended to stream.
void writeNodePayload(const NoteNodeData& record, QByteArray& stream);

// Reads the ten items into record, field by field. An item that does not fit the payload throws
// TreeStreamError (StreamBadRecord); an integer item that is not a whole number throws TreeStreamError
// (StreamBadInteger, naming the item). The fields read before the fault keep their new values.
// Bytes after the tenth item are ignored.
void decodeNodePayload(QByteArrayView payload, NoteNodeData& record);
// The same, with texts equal to those of previous (the record read before) sharing its storage.
void decodeNodePayload(QByteArrayView payload, NoteNodeData& record, const NoteNodeData& previous);

} // namespace trees

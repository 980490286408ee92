#pragma once
// The record carried by every node of the five trees. Texts are the system's ANSI (UTF-8) texts held as
// QString in memory; the tree files store them as UTF-8 bytes.
#include <QString>
#include <cstdint>

namespace trees {

struct NoteNodeData {
    QString Cap;        // title shown in the tree
    QString ID;         // note id (18 digits); in the tag tree a copy id "<note id>-<FileId>"
    QString XID;        // location record: field 1 the library id, optional field 2 the parent note's id
    std::int32_t LX = 0;    // 1 a note in its library, 100 a note in the recycle bin
    std::int32_t Ver = 0;
    std::int32_t ImgIn = 0; // above 50: an icon the user chose
    QString mm;
    std::int32_t Size = 0;
    QString ModifyTime;     // a NodeTimeStamp; in search rows the hit kind record
    QString CreateTime;

    bool operator==(const NoteNodeData&) const = default;
};

} // namespace trees

#pragma once
// The node information text shown for a middle click: ten labelled lines of the raw record.
#include "trees/NoteNodeData.h"

#include <QString>

namespace trees {

QString NodeInfoText(const NoteNodeData& record);

} // namespace trees
